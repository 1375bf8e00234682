// The memory path outside and inside the register block: map classes, the
// watch event, the port pin rules, expanded mode, and when the "Verbose"
// hooks are reached.
#include "tests/memory/access_fixture.h"

namespace memtest {
namespace {

// ---- map classes ----

struct MapCase {
  uint8_t mode;
  uint16_t address;
  uint8_t read_result;  // with the image byte set to $5A
  int read_warning;
  bool write_stored;
  int write_warning;
};

TEST_F(AccessTest, MapClassesOnReadsAndWrites) {
  // Chip MC68HC711E9 (the default).
  const MapCase cases[] = {
      {MODE_SINGLE_CHIP, 0x0000, 0x5A, 0, true, 0},   // internal RAM
      {MODE_SINGLE_CHIP, 0x01FF, 0x5A, 0, true, 0},
      {MODE_SINGLE_CHIP, 0x0200, 0x00, 1, false, 2},  // nothing
      {MODE_SINGLE_CHIP, 0x0FFF, 0x00, 1, false, 2},
      {MODE_SINGLE_CHIP, 0x1040, 0x00, 1, false, 2},  // just past the register block
      {MODE_SINGLE_CHIP, 0xB600, 0x5A, 0, false, 2},  // EEPROM
      {MODE_SINGLE_CHIP, 0xB7FF, 0x5A, 0, false, 2},
      {MODE_SINGLE_CHIP, 0xD000, 0x5A, 0, false, 2},  // ROM
      {MODE_SINGLE_CHIP, 0xFFFE, 0x5A, 0, false, 2},  // vectors
      {MODE_SINGLE_CHIP, 0xBF00, 0x00, 1, false, 2},
      {MODE_BOOTSTRAP, 0xBF00, 0x5A, 0, false, 2},    // boot ROM
      {MODE_EXPANDED, 0x0200, 0x5A, 0, true, 0},      // external RAM
      {MODE_EXPANDED, 0x1040, 0x5A, 0, true, 0},
      {MODE_EXPANDED, 0xB600, 0x5A, 0, false, 2},     // EEPROM stays read-only
      {MODE_EXPANDED, 0xD000, 0x5A, 0, false, 2},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " $" << std::hex << c.address);
    simulation.mode = c.mode;
    set_memory_map();
    emul_ptr[c.address] = 0x5A;
    warnings.clear();
    EXPECT_EQ(memread(c.address), c.read_result);
    EXPECT_EQ(emul_ptr[c.address], 0x5A);
    EXPECT_EQ(warnings, c.read_warning ? std::vector<int>{c.read_warning} : std::vector<int>{});

    warnings.clear();
    memwrite(c.address, 0xC3);
    EXPECT_EQ(emul_ptr[c.address], c.write_stored ? 0xC3 : 0x5A);
    EXPECT_EQ(warnings, c.write_warning ? std::vector<int>{c.write_warning} : std::vector<int>{});
    EXPECT_EQ(events.watch_modified, FALSE);
  }
}

TEST_F(AccessTest, WatchEventComesFirstEvenWhenTheWriteIsRefused) {
  struct WatchCase {
    uint16_t address;
    bool watched;
    bool stored;
    std::vector<int> expected_warnings;
  };
  const WatchCase cases[] = {
      {0xE000, true, false, {2}},   // ROM
      {0xB600, true, false, {2}},   // EEPROM
      {0x0300, true, false, {2}},   // nothing
      {0x0040, true, true, {}},     // RAM
      {0x0041, false, true, {}},    // RAM, not watched
      {0x100A, true, false, {2}},   // PORTE, input only
      {0x1023, true, true, {}},     // TFLG1 (clears: stored value changes)
  };
  for (const WatchCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "$" << std::hex << c.address);
    map_ptr[c.address].watchpoint = c.watched;
    emul_ptr[c.address] = 0xFF;
    events.watch_modified = FALSE;
    warnings.clear();
    memwrite(c.address, 0x0F);
    EXPECT_EQ(events.watch_modified, c.watched ? TRUE : FALSE);
    EXPECT_EQ(emul_ptr[c.address], c.stored ? (c.address == 0x1023 ? 0xF0 : 0x0F) : 0xFF);
    EXPECT_EQ(warnings, c.expected_warnings);
  }
  // A read of a watched address is no event.
  events.watch_modified = FALSE;
  map_ptr[0x0050].watchpoint = 1;
  memread(0x0050);
  EXPECT_EQ(events.watch_modified, FALSE);
}

// ---- port A ----

struct PinCase {
  uint8_t control;  // PACTL, DDRC or DDRD
  uint8_t oc1m;
  uint8_t before;
  uint8_t value;    // written, or taken from the input
  uint8_t after;
};

TEST_F(AccessTest, PortaWriteReachesOnlyItsOutputPins) {
  const PinCase cases[] = {
      {0x00, 0x00, 0x00, 0xFF, 0x78},  // PA6-PA3; PA3 is OC5 while I4/O5 is 0
      {0x00, 0x00, 0xFF, 0x00, 0x87},
      {0x80, 0x00, 0x00, 0xFF, 0xF8},  // DDRA7: PA7 is an output
      {0x00, 0x80, 0x00, 0xFF, 0xF8},  // OC1 drives PA7
      {0x04, 0x00, 0x00, 0xFF, 0x70},  // I4/O5: PA3 is the input IC4
      {0x0C, 0x00, 0x00, 0xFF, 0x78},  // ... unless DDRA3 makes it an output
      {0x04, 0x08, 0x00, 0xFF, 0x78},  // ... or OC1 drives it
      {0x84, 0x00, 0xFF, 0x00, 0x0F},
  };
  for (const PinCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "PACTL $" << int(c.control) << " OC1M $" << int(c.oc1m)
                                    << " PORTA $" << int(c.before) << " v $" << int(c.value));
    register_byte(PACTL) = c.control;
    register_byte(OC1M) = c.oc1m;
    register_byte(PORTA) = c.before;
    memwrite(at(PORTA), c.value);
    EXPECT_EQ(register_byte(PORTA), c.after);
  }
  EXPECT_TRUE(warnings.empty());
}

TEST_F(AccessTest, PortaVerboseInputReachesOnlyItsInputPins) {
  link_fakes();
  const PinCase cases[] = {
      {0x00, 0x00, 0x00, 0xFF, 0x87},  // PA7 and PA2-PA0
      {0x04, 0x00, 0x00, 0xFF, 0x8F},  // I4/O5: PA3 too
      {0x0C, 0x00, 0x00, 0xFF, 0x87},  // not while DDRA3 makes it an output
      {0x04, 0x08, 0x00, 0xFF, 0x87},  // nor while OC1 drives it
      {0x84, 0x00, 0x00, 0xFF, 0x0F},  // DDRA7: PA7 is an output
      {0x00, 0x80, 0x00, 0xFF, 0x07},  // OC1 drives PA7
      {0x04, 0x00, 0xFF, 0x00, 0x70},  // PA6-PA4 are kept
  };
  for (const PinCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "PACTL $" << int(c.control) << " OC1M $" << int(c.oc1m)
                                    << " PORTA $" << int(c.before) << " in $" << int(c.value));
    register_byte(PACTL) = c.control;
    register_byte(OC1M) = c.oc1m;
    register_byte(PORTA) = c.before;
    timer_state.porta_saved.all = 0x33;
    fake_input_value = c.value;
    EXPECT_EQ(memread(at(PORTA)), c.after);
    EXPECT_EQ(register_byte(PORTA), c.after);
    EXPECT_EQ(timer_state.porta_saved.all, c.before);
  }
}

// ---- ports C and D ----

TEST_F(AccessTest, PortcAndPortdFollowTheirDirectionRegisters) {
  link_fakes();
  const PinCase c_writes[] = {
      {0x00, 0, 0x5A, 0xFF, 0x5A}, {0xFF, 0, 0x5A, 0x00, 0x00},
      {0x0F, 0, 0x00, 0xFF, 0x0F}, {0xF0, 0, 0xFF, 0x00, 0x0F},
  };
  const PinCase c_reads[] = {
      {0x0F, 0, 0x00, 0xFF, 0xF0}, {0x00, 0, 0x00, 0xA5, 0xA5}, {0xFF, 0, 0x12, 0xFF, 0x12},
  };
  const PinCase d_writes[] = {
      {0xFF, 0, 0x00, 0xFF, 0x3F},  // bits 7 and 6 are never written
      {0x3F, 0, 0xC0, 0x00, 0xC0},
      {0x05, 0, 0x00, 0xFF, 0x05},
  };
  const PinCase d_reads[] = {
      {0x00, 0, 0x00, 0xFF, 0x3F},  // nor taken from the input
      {0x30, 0, 0xC0, 0xFF, 0xCF},
      {0xFF, 0, 0x00, 0xFF, 0x00},
  };
  struct Group {
    const char* what;
    REGISTER_OFFSET port, ddr;
    bool write;
    const PinCase* cases;
    size_t count;
  };
  const Group groups[] = {
      {"PORTC write", PORTC, DDRC, true, c_writes, std::size(c_writes)},
      {"PORTC read", PORTC, DDRC, false, c_reads, std::size(c_reads)},
      {"PORTD write", PORTD, DDRD, true, d_writes, std::size(d_writes)},
      {"PORTD read", PORTD, DDRD, false, d_reads, std::size(d_reads)},
  };
  for (const Group& g : groups) {
    for (size_t i = 0; i < g.count; ++i) {
      const PinCase& c = g.cases[i];
      SCOPED_TRACE(testing::Message() << g.what << std::hex << " DDR $" << int(c.control) << " before $"
                                      << int(c.before) << " value $" << int(c.value));
      register_byte(g.ddr) = c.control;
      register_byte(g.port) = c.before;
      fake_input_value = c.value;
      if (g.write) {
        memwrite(at(g.port), c.value);
      } else {
        EXPECT_EQ(memread(at(g.port)), c.after);
      }
      EXPECT_EQ(register_byte(g.port), c.after);
    }
  }
  EXPECT_TRUE(warnings.empty());
}

// ---- expanded mode, port replacement unit, bootstrap mode ----

TEST_F(AccessTest, PortsBAndCInExpandedModeNeedTheReplacementUnit) {
  link_fakes();
  register_byte(DDRC) = 0xFF;
  struct ModeCase {
    uint8_t mode;
    uint8_t pru;
    bool accepted;
  };
  const ModeCase cases[] = {
      {MODE_EXPANDED, 0, false},
      {MODE_EXPANDED, 1, true},
      {MODE_SINGLE_CHIP, 0, true},
      {MODE_SINGLE_CHIP, 1, true},
      {MODE_BOOTSTRAP, 0, true},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " PRU " << int(c.pru));
    simulation.mode = c.mode;
    simulation.port_replacement_unit = c.pru;
    register_byte(PORTB) = 0x11;
    register_byte(PORTC) = 0x22;
    warnings.clear();
    calls.clear();
    memwrite(at(PORTB), 0xA5);
    memwrite(at(PORTC), 0x5A);
    if (c.accepted) {
      EXPECT_EQ(register_byte(PORTB), 0xA5);
      EXPECT_EQ(register_byte(PORTC), 0x5A);
      EXPECT_TRUE(warnings.empty());
      EXPECT_EQ(calls, (std::vector<HookCall>{{PORT_B, 'o', 0xA5}, {PORT_C, 'o', 0x5A}}));
    } else {
      EXPECT_EQ(register_byte(PORTB), 0x11);
      EXPECT_EQ(register_byte(PORTC), 0x22);
      EXPECT_EQ(warnings, (std::vector<int>{2, 2}));
      EXPECT_TRUE(calls.empty());  // a refused write makes no output line
    }
    // Reads are never refused.
    EXPECT_EQ(memread(at(PORTB)), register_byte(PORTB));
  }
}

TEST_F(AccessTest, TcntIsWritableOnlyInBootstrapMode) {
  const uint8_t modes[] = {MODE_SINGLE_CHIP, MODE_BOOTSTRAP, MODE_EXPANDED};
  for (uint8_t mode : modes) {
    SCOPED_TRACE(testing::Message() << "mode " << int(mode));
    simulation.mode = mode;
    register_byte(TCNT) = 0x12;
    register_byte(TCNT + 1) = 0x34;
    warnings.clear();
    memwrite(at(TCNT), 0xAB);
    memwrite(at(TCNT + 1), 0xCD);
    if (mode == MODE_BOOTSTRAP) {
      EXPECT_EQ(peek_word(at(TCNT)), 0xABCD);
      EXPECT_TRUE(warnings.empty());
    } else {
      EXPECT_EQ(peek_word(at(TCNT)), 0x1234);
      EXPECT_EQ(warnings, (std::vector<int>{2, 2}));
    }
  }
}

// ---- timer control registers ----

TEST_F(AccessTest, TimerFlagAndMaskWrites) {
  struct Case {
    REGISTER_OFFSET reg;
    uint8_t before, value, after;
    int warning;
  };
  const Case cases[] = {
      {TFLG1, 0xF8, 0xFF, 0x00, 0},   // $FF clears every flag
      {TFLG1, 0xF8, 0x00, 0xF8, 0},   // 0 changes nothing
      {TFLG1, 0xF8, 0x40, 0xB8, 0},   // $40 clears only OC2F
      {TFLG2, 0xC0, 0x80, 0x40, 0},   // TOF only
      {CFORC, 0x00, 0xFF, 0xF8, 0},
      {TMSK2, 0x00, 0xFF, 0xF3, 0},
      {OC1M, 0x00, 0xFF, 0xF8, 0},
      {OC1D, 0x00, 0x07, 0x00, 0},
      {HPRIO, 0xC6, 0x05, 0xC5, 13},  // PSEL3-PSEL0 only
      {HPRIO, 0x05, 0xF0, 0x00, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << register_name(c.reg) << std::hex << " $" << int(c.before) << " <- $"
                                    << int(c.value));
    register_byte(c.reg) = c.before;
    timer_state.write_to_cforc = 0;
    warnings.clear();
    memwrite(at(c.reg), c.value);
    EXPECT_EQ(register_byte(c.reg), c.after);
    EXPECT_EQ(warnings, c.warning ? std::vector<int>{c.warning} : std::vector<int>{});
    EXPECT_EQ(timer_state.write_to_cforc, c.reg == CFORC ? 1 : 0);
  }
}

// ---- when the "Verbose" hooks are reached ----

TEST_F(AccessTest, VerboseHooksOnlyForMethodZeroAndAnOpenStream) {
  link_fakes();
  fake_input_value = 0xFF;
  register_byte(DDRC) = 0x00;

  // Time and Random methods: the access does not transfer.
  for (uint8_t method : {uint8_t{1}, uint8_t{2}}) {
    portc_info.input_method = method;
    portb_info.output_method = method;
    register_byte(PORTC) = 0x00;
    calls.clear();
    EXPECT_EQ(memread(at(PORTC)), 0x00);
    memwrite(at(PORTB), 0x12);
    EXPECT_TRUE(calls.empty()) << "method " << int(method);
  }

  // Method 0 with no stream open: no transfer either.
  portc_info.input_method = 0;
  portb_info.output_method = 0;
  std::fclose(portc_info.input);
  portc_info.input = nullptr;
  std::fclose(portb_info.output);
  portb_info.output = nullptr;
  calls.clear();
  EXPECT_EQ(memread(at(PORTC)), 0x00);
  memwrite(at(PORTB), 0x34);
  EXPECT_TRUE(calls.empty());

  // Each port uses its own hook: one input per read, one output per write.
  calls.clear();
  memread(at(PORTE));
  memread(at(PORTE));
  memread(at(PORTA));
  memread(at(PORTD));
  memwrite(at(PORTD), 0x00);
  memwrite(at(PORTA), 0x00);
  EXPECT_EQ(calls, (std::vector<HookCall>{{PORT_E, 'i', 0xFF},
                                          {PORT_E, 'i', 0xFF},
                                          {PORT_A, 'i', 0xFF},
                                          {PORT_D, 'i', 0xFF},
                                          {PORT_D, 'o', 0x3F},
                                          {PORT_A, 'o', 0x87}}));
}

TEST_F(AccessTest, NoValueFromTheInputLeavesEverythingAsItWas) {
  link_fakes();
  fake_input_ok = false;
  fake_input_value = 0xFF;
  register_byte(PACTL) = 0x04;
  register_byte(DDRC) = 0x00;
  register_byte(DDRD) = 0x00;
  const REGISTER_OFFSET ports[] = {PORTA, PORTC, PORTD, PORTE};
  for (REGISTER_OFFSET p : ports) register_byte(p) = 0x42;
  timer_state.porta_saved.all = 0x99;
  for (REGISTER_OFFSET p : ports) EXPECT_EQ(memread(at(p)), 0x42) << register_name(p);
  EXPECT_EQ(timer_state.porta_saved.all, 0x99);
  EXPECT_EQ(calls.size(), 4u);
  EXPECT_TRUE(warnings.empty());
}

}  // namespace
}  // namespace memtest
