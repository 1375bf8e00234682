#include "periph/interrupts.h"

#include <array>
#include <bit>
#include <cstring>

#include "core/cpu.h"
#include "memory/access.h"
#include "memory/memory.h"
#include "memory/registers.h"
#include "periph/sci.h"
#include "periph/timer.h"

INTERRUPT_FLAGS interrupt_flags = {};
HALT_STATES halt;
uint8_t timer_interrupts = 0;

// The frame is stored as one little-endian word.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr uint8_t MC68HC811E2 = 8;

enum Vector : uint16_t {
  V_SCI = 0xFFD6, V_SPI = 0xFFD8, V_PAII = 0xFFDA, V_PAOV = 0xFFDC, V_TOF = 0xFFDE, V_I4O5 = 0xFFE0,
  V_OC4 = 0xFFE2, V_OC3 = 0xFFE4, V_OC2 = 0xFFE6, V_OC1 = 0xFFE8, V_IC3 = 0xFFEA,
  V_IC2 = 0xFFEC, V_IC1 = 0xFFEE, V_RTI = 0xFFF0, V_IRQ = 0xFFF2, V_XIRQ = 0xFFF4,
  V_SWI = 0xFFF6, V_TRAP = 0xFFF8, V_RESET = 0xFFFE
};

// The sources of the priority table; the order is the fixed one.
enum Source : uint8_t {
  S_IRQ, S_RTI, S_IC1, S_IC2, S_IC3, S_OC1, S_OC2, S_OC3, S_OC4, S_I4O5, S_TOF, S_PAOV,
  S_PAII, S_SPI, S_SCI, S_COUNT
};

struct SourceInfo {
  uint16_t vector;
  uint8_t flag_reg, mask_reg, bit;  // pending when flag and mask bits are set (IRQ, SPI, SCI: not a register flag)
};
constexpr SourceInfo sources[S_COUNT] = {
    {V_IRQ, 0, 0, 0},           {V_RTI, TFLG2, TMSK2, 0x40}, {V_IC1, TFLG1, TMSK1, 0x04},
    {V_IC2, TFLG1, TMSK1, 0x02}, {V_IC3, TFLG1, TMSK1, 0x01}, {V_OC1, TFLG1, TMSK1, 0x80},
    {V_OC2, TFLG1, TMSK1, 0x40}, {V_OC3, TFLG1, TMSK1, 0x20}, {V_OC4, TFLG1, TMSK1, 0x10},
    {V_I4O5, TFLG1, TMSK1, 0x08}, {V_TOF, TFLG2, TMSK2, 0x80}, {V_PAOV, TFLG2, TMSK2, 0x20},
    {V_PAII, TFLG2, TMSK2, 0x10}, {V_SPI, 0, 0, 0},          {V_SCI, 0, 0, 0}};

// The source PSEL3..PSEL0 names as highest priority.
constexpr Source psel_source[16] = {S_TOF, S_PAOV, S_PAII, S_SPI, S_SCI, S_IRQ, S_IRQ, S_RTI,
                                    S_IC1, S_IC2,  S_IC3,  S_OC1, S_OC2,  S_OC3, S_OC4, S_I4O5};

// The sources of one flag register (TFLG1 with TMSK1, TFLG2 with TMSK2) whose
// bits are set in `bits`, as bits of the pending word: bit s for source s.
constexpr uint16_t sources_of(uint8_t flag_reg, unsigned bits) {
  uint16_t word = 0;
  for (unsigned s = 0; s < S_COUNT; ++s)
    if (sources[s].flag_reg == flag_reg && (bits & sources[s].bit)) word |= static_cast<uint16_t>(1u << s);
  return word;
}
// The pending word of every value of a flag register's bits (shifted
// down by `shift`).
template <unsigned N>
constexpr std::array<uint16_t, N> sources_by_bits(uint8_t flag_reg, unsigned shift) {
  std::array<uint16_t, N> table{};
  for (unsigned bits = 0; bits < N; ++bits) table[bits] = sources_of(flag_reg, bits << shift);
  return table;
}
// By TFLG1 & TMSK1, and by (TFLG2 & TMSK2) >> 4.
constexpr auto tflg1_sources = sources_by_bits<256>(TFLG1, 0);
constexpr auto tflg2_sources = sources_by_bits<16>(TFLG2, 4);
static_assert(tflg1_sources[0x40] == 1u << S_OC2 && tflg2_sources[0x4] == 1u << S_RTI);

// The maskable sources that are pending, flagged and enabled, bit s for
// source s: the fixed order from bit 0 up.
inline uint16_t pending_sources(uint16_t flags, const uint8_t* r) {
  const unsigned from_flags = ((flags & IRQ_INTERRUPT_BIT) ? 1u << S_IRQ : 0u) |
                              ((flags & SPI_INTERRUPT_BIT) ? 1u << S_SPI : 0u) |
                              ((flags & SCI_INTERRUPT_BIT) ? 1u << S_SCI : 0u);
  return static_cast<uint16_t>(from_flags | tflg1_sources[r[TFLG1] & r[TMSK1]] |
                               tflg2_sources[(r[TFLG2] & r[TMSK2]) >> 4]);
}

uint16_t vector_at(uint16_t vector, uint8_t hprio) { return peek_word(vector_address(vector, hprio)); }

void take_trap(uint16_t vector, uint8_t hprio) {
  stack_cpu_registers();
  event_details.interrupt_vector = vector;
  current.CCR.X = 1;
  current.CCR.I = 1;
  current.PC = vector_at(vector, hprio);
  halt.waiting_for_interrupt = 0;
}

void service(Source s, uint8_t hprio) {
  stack_cpu_registers();
  event_details.interrupt_vector = sources[s].vector;
  current.CCR.I = 1;
  current.PC = vector_at(sources[s].vector, hprio);
  halt.waiting_for_interrupt = 0;
  if (s == S_IRQ) {
    interrupt_flags.irq = 0;
    halt.stop_processing_flag = 0;
  } else if (s == S_SPI) {
    interrupt_flags.SPI_serial_transfer_complete = 0;
  }
}

}  // namespace

const char* interrupt_source_name(uint16_t vector) {
  static constexpr struct {
    uint16_t vector;
    const char* name;
  } names[] = {{V_SCI, "SCI"},   {V_SPI, "SPI"},   {V_PAII, "PAII"}, {V_PAOV, "PAOV"}, {V_TOF, "TOF"},
               {V_I4O5, "I4/O5"}, {V_OC4, "OC4"},  {V_OC3, "OC3"},   {V_OC2, "OC2"},   {V_OC1, "OC1"},
               {V_IC3, "IC3"},   {V_IC2, "IC2"},   {V_IC1, "IC1"},   {V_RTI, "RTI"},   {V_IRQ, "IRQ"},
               {V_XIRQ, "XIRQ"}, {V_SWI, "SWI"},   {V_TRAP, "illegal opcode trap"},   {V_RESET, "reset"}};
  for (const auto& n : names)
    if (n.vector == vector) return n.name;
  return "interrupt";
}

bool internal_source_can_end_wait() {
  if (current.CCR.I) return false;
  const uint8_t* r = register_block();
  return r[TMSK1] != 0 || (r[TMSK2] & TMSK2_FLAG_ENABLES) != 0 || sci_may_interrupt();
}

uint16_t vector_address(uint16_t vector, uint8_t hprio) {
  if (simulation.mode == MODE_BOOTSTRAP && (hprio & HPRIO_RBOOT)) return static_cast<uint16_t>(vector - 0x4000);
  return vector;
}

void interrupts_work() {
  ask_attention(ATTENTION_STEP);
  const uint16_t f = std::bit_cast<uint16_t>(interrupt_flags);
  // The common case first: nothing unmaskable pending and I set.
  const bool unmaskable = (f & UNMASKABLE_INTERRUPTS) != 0;
  if (!unmaskable && current.CCR.I) return;

  const uint8_t* r = register_block();
  const uint8_t hprio = r[HPRIO];  // chooses the vector table for the whole call

  if (unmaskable) [[unlikely]] {
    if (interrupt_flags.reset) {
      // The reset comes first. An SWI or a trap of the step it ends belongs
      // to the program it abandons, and goes with it.
      set_register_defaults();
      current.PC = vector_at(V_RESET, hprio);
      current.CCR.all = 0x50;
      interrupt_flags.reset = 0;
      interrupt_flags.software_interrupt = 0;
      interrupt_flags.illegal_opcode_trap = 0;
      halt.stop_processing_flag = 0;
      halt.waiting_for_interrupt = 0;
      return;
    }
    if (interrupt_flags.illegal_opcode_trap) {
      take_trap(V_TRAP, hprio);
      interrupt_flags.illegal_opcode_trap = 0;
      return;
    }
    if (interrupt_flags.software_interrupt) {
      take_trap(V_SWI, hprio);
      interrupt_flags.software_interrupt = 0;
      return;
    }
    if (interrupt_flags.xirq) {
      if (!current.CCR.X) {
        take_trap(V_XIRQ, hprio);
        interrupt_flags.xirq = 0;
        halt.stop_processing_flag = 0;
        return;
      }
      if (halt.stop_processing_flag) {
        // Masked XIRQ ends a STOP: execution goes on after it, nothing stacked.
        halt.stop_processing_flag = 0;
        interrupt_flags.xirq = 0;
        halt.waiting_for_interrupt = 0;
        return;
      }
    }
    if (current.CCR.I) return;
  }

  // The source PSEL names first, if it is pending; otherwise the first
  // pending one in the fixed order.
  const uint16_t waiting = pending_sources(f, r);
  if (waiting == 0) return;
  const Source first = psel_source[hprio & HPRIO_PSEL];
  service((waiting >> first) & 1 ? first : static_cast<Source>(std::countr_zero(waiting)), hprio);
}

void stack_cpu_registers() {
  events.interrupt_occurred = TRUE;
  // The common stack: nine bytes below SP without a wrap, each one whose
  // memwrite would store it and do nothing else (plain_write: RAM outside
  // the register block, unwatched, unlisted). The map bytes of SP - 8 to
  // SP - 1 are looked at as one word, and the frame below SP is stored as
  // one.
  const uint16_t sp = current.SP;
  if (sp >= 8) {
    constexpr uint64_t each_byte = 0x0101010101010101;
    uint64_t below;
    std::memcpy(&below, &map_ptr[sp - 8], sizeof below);
    if ((below & (each_byte * PLAIN_WRITE_BITS)) == each_byte * MAP_RAM1 && plain_write(sp)) {
      // From SP - 8 up: CCR, B, A, IX, IY, the high byte of PC; its low
      // byte at SP (the 16-bit registers high byte first).
      const uint64_t frame = uint64_t{current.CCR.all} | uint64_t{current.ACCB.all} << 8 |
                             uint64_t{current.ACCA.all} << 16 | uint64_t{__builtin_bswap16(current.INX)} << 24 |
                             uint64_t{__builtin_bswap16(current.INY)} << 40 | uint64_t{current.PC} >> 8 << 56;
      std::memcpy(emul_ptr + sp - 8, &frame, sizeof frame);
      emul_ptr[sp] = static_cast<uint8_t>(current.PC);
      current.SP = static_cast<uint16_t>(sp - 9);
      return;
    }
  }
  const uint8_t frame[9] = {
      static_cast<uint8_t>(current.PC),  static_cast<uint8_t>(current.PC >> 8),
      static_cast<uint8_t>(current.INY), static_cast<uint8_t>(current.INY >> 8),
      static_cast<uint8_t>(current.INX), static_cast<uint8_t>(current.INX >> 8),
      current.ACCA.all,                  current.ACCB.all,
      current.CCR.all};
  for (uint8_t byte : frame) {
    memwrite(current.SP, byte);
    current.SP = static_cast<uint16_t>(current.SP - 1);
  }
}

void set_register_defaults() {
  current.inithi = 0;
  current.initlo = REGISTER_BLOCK;
  current.PC = 0;
  current.CYCLES = 0;
  current.us = 0;
  timer_reset();

  uint8_t* r = register_block();
  r[PORTA] &= static_cast<uint8_t>(~0x70);
  r[PIOC] = static_cast<uint8_t>((r[PIOC] & 0x04) | 0x03);
  r[PORTB] = 0x00;
  r[DDRC] = 0x00;
  r[PORTD] &= 0x3F;
  r[DDRD] = 0x00;
  r[CFORC] = 0x00;
  r[OC1M] = 0x00;
  r[OC1D] = 0x00;
  r[TCNT] = 0x00;
  r[TCNT + 1] = 0x00;
  for (int a = TOC1; a <= TI4O5 + 1; ++a) r[a] = 0xFF;  // TOC1..TOC4, TI4/O5
  for (int a = TCTL1; a <= PACTL; ++a) r[a] = 0x00;
  r[SPCR] = static_cast<uint8_t>((r[SPCR] & 0x03) | 0x04);
  r[SPSR] = 0x00;
  r[BAUD] &= 0x07;
  r[SCCR1] &= 0xC0;
  r[SCCR2] = 0x00;
  r[SCSR] = 0xC0;
  sci_reset();
  r[ADCTL] = static_cast<uint8_t>((r[ADCTL] & 0x3F) | 0x80);
  r[BPROT] = 0x1F;
  r[EPROG] = 0x00;
  r[OPTION] = 0x10;
  r[COPRST] = 0x00;
  r[PPROG] = 0x00;
  r[INIT] = 0x01;
  r[TEST1] = 0x08;

  // A mode code outside 1..3 behaves as single chip, as in the memory map.
  const uint8_t mode = simulation.mode;
  r[HPRIO] = mode == MODE_BOOTSTRAP ? 0xC6 : mode == MODE_EXPANDED ? 0x76 : 0x06;
  if (simulation.chip == MC68HC811E2) {
    r[CONFIG] |= mode == MODE_EXPANDED ? 0xFA : 0xF3;
  } else {
    r[CONFIG] &= 0x0F;
    if (mode == MODE_EXPANDED) {
      r[CONFIG] |= 0x08;
    } else if (mode != MODE_BOOTSTRAP) {
      r[CONFIG] |= 0x02;
    }
  }
}

void clear_processor_states() {
  interrupt_flags = INTERRUPT_FLAGS{};
  halt = HALT_STATES{};
}

void interrupt_defaults() {
  clear_processor_states();
  const uint8_t porta = register_byte(PORTA);
  pacnt.oldb7 = porta >> 7;
  timer_state.porta_saved.all = porta;
  const uint64_t period = gated_period(simulation.crystal_freq);
  if (period != 0) pacnt.nextinc = period;
  timer_state.next_rti = 0;
  timer_state.write_to_cforc = 0;
}
