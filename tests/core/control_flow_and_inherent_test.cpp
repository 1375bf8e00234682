// Branches, calls and the stack, the bit instructions, multiply and divide,
// the CCR transfers, the hand-over instructions (SWI, WAI, STOP), address
// wrap-around, the operand read order and the disassembly texts.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/instructions.h"
#include "machine/code_buffer.h"
#include "tests/core/core_machine.h"

namespace {

using namespace core_test;

class ControlTest : public CoreTest {};

// ---- texts ------------------------------------------------------------------

TEST_F(ControlTest, DisassemblyTexts) {
  struct Case {
    std::vector<uint8_t> bytes;
    const char* text;
  } cases[] = {
      {{0x8B, 0xFE}, "ADDA #$FE (254)"},
      {{0x84, 0xFE}, "ANDA #$FE"},
      {{0x18, 0xA6, 0x05}, "LDAA $05,Y"},
      {{0xB6, 0x12, 0x34}, "LDAA $1234"},
      {{0x83, 0xFE, 0x81}, "SUBD #$FE81 (-383)"},
      {{0xC3, 0x00, 0x05}, "ADDD #$0005 (5)"},
      {{0xCE, 0xFE, 0x81}, "LDX #$FE81"},
      {{0x1A, 0xEE, 0x05}, "LDY $05,X"},
      {{0xCD, 0xEE, 0x05}, "LDX $05,Y"},
      {{0x18, 0x6C, 0x05}, "INC $05,Y"},
      {{0x24, 0xFE}, "BCC $FFFE (-2)"},
      {{0x24, 0x12}, "BCC $12 (18)"},
      {{0x20, 0x80}, "BRA $FF80 (-128)"},
      {{0x20, 0x7F}, "BRA $7F (127)"},
      {{0x8D, 0x12}, "BSR $12 ($2014)"},
      {{0x8D, 0xFE}, "BSR $FFFE ($2000)"},
      {{0x12, 0x12, 0x34, 0x56}, "BRSET $12 %00110100 $56"},
      {{0x18, 0x1F, 0xFF, 0x81, 0x80}, "BRCLR $FF,Y %10000001 $80"},
      {{0x1D, 0x00, 0x00}, "BCLR $00,X %00000000"},
      {{0x7E, 0xFF, 0xFF}, "JMP $FFFF"},
      {{0x18, 0x3C}, "PSHY"},
      {{0xCF}, "STOP"},
  };
  for (const auto& c : cases) {
    fresh_machine();
    for (size_t i = 0; i < c.bytes.size(); ++i) emul_ptr[0x2000 + i] = c.bytes[i];
    EXPECT_EQ(text_at(0x2000), c.text);
  }
}

TEST_F(ControlTest, DisassemblyChangesNothingAndOtherModeValuesDoNothing) {
  poke(0x2000, {0x18, 0x1C, 0x10, 0xFF});  // BSET $10,Y %11111111
  current.INY = 0x0100;
  current.CCR.all = 0x00;
  text_at(0x2000);
  EXPECT_EQ(emul_ptr[0x0110], 0x00);
  EXPECT_EQ(current.CCR.all, 0x00);
  EXPECT_EQ(current.PC, 0x2000);
  EXPECT_EQ(current.CYCLES, 0u);
  // A handler called with a mode value other than 0 and 1 does nothing.
  std::strcpy(code_buffer.code_array[0], "UNTOUCHED");
  dispatch.instruct_flag = 2;
  dispatch.instruct_mem = 0x2001;
  dispatch.instruct_text = code_buffer.code_array[0];
  instructions_18[0x1C]();
  instructions[0x20]();
  EXPECT_EQ(emul_ptr[0x0110], 0x00);
  EXPECT_EQ(current.PC, 0x2000);
  EXPECT_EQ(current.CYCLES, 0u);
  EXPECT_STREQ(code_buffer.code_array[0], "UNTOUCHED");
}

TEST_F(ControlTest, ALineIndexOutsideTheCodeBufferGetsNoText) {
  poke(0x2000, {0x18, 0x1E, 0x12, 0x34, 0x56});
  poke(0x2100, {0x18, 0x00});  // no instruction on page $18
  current.PC = 0x2000;
  const char* const buffer = reinterpret_cast<const char*>(code_buffer.code_array);
  const std::vector<char> before(buffer, buffer + CODE_LINES * CODE_LINE_SIZE);
  for (int line : {CODE_LINES, 0xFFFF, -1}) {
    disassemble_into(0x2000, line);  // must not write past the buffer
    disassemble_into(0x2100, line);  // nor the unknown opcode's text
  }
  EXPECT_EQ(std::memcmp(before.data(), buffer, before.size()), 0);
  dispatch.instruct_flag = DISASSEMBLE;
  dispatch.instruct_mem = 0x2001;  // past the prefix, as the dispatcher leaves it
  dispatch.instruct_text = code_buffer.code_array[CODE_LINES - 1];
  instructions_18[0x1E]();
  EXPECT_STREQ(code_buffer.code_array[CODE_LINES - 1], "BRSET $12,Y %00110100 $56");
}

// ---- branches ---------------------------------------------------------------

TEST_F(ControlTest, ConditionalBranchesFollowTheirConditions) {
  // opcode, condition over (C, V, Z, N)
  struct Branch {
    uint8_t opcode;
    bool (*taken)(bool c, bool v, bool z, bool n);
  } branches[] = {
      {0x20, [](bool, bool, bool, bool) { return true; }},
      {0x21, [](bool, bool, bool, bool) { return false; }},
      {0x22, [](bool c, bool, bool z, bool) { return !c && !z; }},
      {0x23, [](bool c, bool, bool z, bool) { return c || z; }},
      {0x24, [](bool c, bool, bool, bool) { return !c; }},
      {0x25, [](bool c, bool, bool, bool) { return c; }},
      {0x26, [](bool, bool, bool z, bool) { return !z; }},
      {0x27, [](bool, bool, bool z, bool) { return z; }},
      {0x28, [](bool, bool v, bool, bool) { return !v; }},
      {0x29, [](bool, bool v, bool, bool) { return v; }},
      {0x2A, [](bool, bool, bool, bool n) { return !n; }},
      {0x2B, [](bool, bool, bool, bool n) { return n; }},
      {0x2C, [](bool, bool v, bool, bool n) { return n == v; }},
      {0x2D, [](bool, bool v, bool, bool n) { return n != v; }},
      {0x2E, [](bool, bool v, bool z, bool n) { return !z && n == v; }},
      {0x2F, [](bool, bool v, bool z, bool n) { return z || n != v; }},
  };
  for (const auto& b : branches)
    for (int flags = 0; flags < 16; ++flags) {
      current.CCR.all = static_cast<uint8_t>(flags | 0xD0);  // C V Z N in bits 0..3
      current.CYCLES = 0;
      run(0x2000, {b.opcode, 0x10});
      const bool taken = b.taken(flags & 1, flags & 2, flags & 4, flags & 8);
      EXPECT_EQ(current.PC, taken ? 0x2012 : 0x2002) << std::hex << int(b.opcode) << " flags " << flags;
      EXPECT_EQ(current.CYCLES, 3u);
      EXPECT_EQ(current.CCR.all, flags | 0xD0);
    }
}

TEST_F(ControlTest, BranchOffsetsAreSignedAndWrap) {
  current.CCR.all = 0;
  run(0x2000, {0x26, 0xFE});  // BNE to itself
  EXPECT_EQ(current.PC, 0x2000);
  run(0x2000, {0x20, 0x80});
  EXPECT_EQ(current.PC, 0x1F82);
  run(0xFFF0, {0x20, 0x7F});
  EXPECT_EQ(current.PC, 0x0071);
  current.CCR.all = 0x08 | 0x02;  // N = 1, V = 1, Z = 0: BGT branches
  run(0x2000, {0x2E, 0x10});
  EXPECT_EQ(current.PC, 0x2012);
  current.CCR.all = 0x08;  // N = 1, V = 0: BLE branches
  run(0x2000, {0x2F, 0x10});
  EXPECT_EQ(current.PC, 0x2012);
}

// A step executes the instruction at instruct_mem (the current code line),
// which need not be at PC (a settings file with only_s19 = 0 lets them part):
// a branch then takes its offset from that instruction, as every other
// instruction takes its operands, and adds it to PC.
TEST_F(ControlTest, BranchesReadTheirOffsetFromTheInstructionOfTheStep) {
  poke(0x2000, {0x20, 0x04});  // BRA +4, the instruction of the step
  poke(0x3000, {0x20, 0x10});  // what lies at PC
  current.PC = 0x3000;
  dispatch.instruct_flag = EXECUTE;
  dispatch.instruct_mem = 0x2000;
  call_instruction();
  EXPECT_EQ(current.PC, 0x3006);

  current.PC = 0x3000;
  disassemble_into(0x2000, 7);
  EXPECT_STREQ(code_buffer.code_array[7], "BRA $04 (4)");
}

// ---- calls and the stack ----------------------------------------------------

TEST_F(ControlTest, JsrPushesTheReturnAddressLowByteFirstAndRtsReturns) {
  current.SP = 0x00FF;
  run(0x2000, {0xBD, 0x12, 0x34});
  EXPECT_EQ(emul_ptr[0x00FF], 0x03);
  EXPECT_EQ(emul_ptr[0x00FE], 0x20);
  EXPECT_EQ(current.SP, 0x00FD);
  EXPECT_EQ(current.PC, 0x1234);
  run(0x1234, {0x39});
  EXPECT_EQ(current.PC, 0x2003);
  EXPECT_EQ(current.SP, 0x00FF);
  EXPECT_EQ(current.CYCLES, 6u + 5u);
}

TEST_F(ControlTest, EveryJsrAndJmpFormReachesItsTarget) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint16_t target, ret;  // ret 0: no push (JMP)
  } cases[] = {
      {{0x9D, 0x80}, 0x0080, 0x2002},       {{0xAD, 0xFF}, 0x01FE, 0x2002},
      {{0x18, 0xAD, 0x10}, 0x8010, 0x2003}, {{0x7E, 0xAB, 0xCD}, 0xABCD, 0},
      {{0x6E, 0x01}, 0x0100, 0},            {{0x18, 0x6E, 0xF0}, 0x80F0, 0},
  };
  for (const auto& c : cases) {
    fresh_machine();
    current.INX = 0x00FF;
    current.INY = 0x8000;
    current.SP = 0x0050;
    for (size_t i = 0; i < c.bytes.size(); ++i) emul_ptr[0x2000 + i] = c.bytes[i];
    current.PC = 0x2000;
    step();
    EXPECT_EQ(current.PC, c.target) << std::hex << int(c.bytes[0]) << int(c.bytes[1]);
    if (c.ret) {
      EXPECT_EQ(current.SP, 0x004E);
      EXPECT_EQ(peek16(0x004F), c.ret);
    } else {
      EXPECT_EQ(current.SP, 0x0050);
    }
  }
}

TEST_F(ControlTest, ACallWithTheStackInMissingMemoryStillJumps) {
  map_ptr[0x8000].ram1 = 0;
  map_ptr[0x7FFF].ram1 = 0;
  current.SP = 0x8000;
  run(0x2000, {0xBD, 0x12, 0x34});  // JSR $1234
  EXPECT_EQ(warnings_seen(), (std::vector<int>{2, 2}));  // both pushes refused
  EXPECT_EQ(current.SP, 0x7FFE);
  EXPECT_EQ(current.PC, 0x1234);
}

TEST_F(ControlTest, BsrPushesTheAddressAfterItAndBranches) {
  current.SP = 0x00FF;
  run(0x2000, {0x8D, 0x20});
  EXPECT_EQ(peek16(0x00FE), 0x2002);
  EXPECT_EQ(current.SP, 0x00FD);
  EXPECT_EQ(current.PC, 0x2022);
  run(0x3000, {0x8D, 0xFE});  // to itself
  EXPECT_EQ(current.PC, 0x3000);
  EXPECT_EQ(peek16(0x00FC), 0x3002);
}

TEST_F(ControlTest, PushesAndPullsKeepTheStackDiscipline) {
  current.SP = 0x00FF;
  current.INX = 0x1234;
  run(0x2000, {0x3C});  // PSHX
  EXPECT_EQ(emul_ptr[0x00FF], 0x34);
  EXPECT_EQ(emul_ptr[0x00FE], 0x12);
  EXPECT_EQ(current.SP, 0x00FD);
  current.INX = 0;
  run(0x2000, {0x38});  // PULX
  EXPECT_EQ(current.INX, 0x1234);
  EXPECT_EQ(current.SP, 0x00FF);

  current.INY = 0xBEEF;
  run(0x2000, {0x18, 0x3C});  // PSHY
  EXPECT_EQ(peek16(0x00FE), 0xBEEF);
  current.ACCA.all = 0xA1;
  current.ACCB.all = 0xB2;
  run(0x2000, {0x36});  // PSHA
  run(0x2000, {0x37});  // PSHB
  EXPECT_EQ(emul_ptr[0x00FD], 0xA1);
  EXPECT_EQ(emul_ptr[0x00FC], 0xB2);
  EXPECT_EQ(current.SP, 0x00FB);
  run(0x2000, {0x32});  // PULA takes the last pushed (B's value)
  run(0x2000, {0x33});  // PULB
  EXPECT_EQ(current.ACCA.all, 0xB2);
  EXPECT_EQ(current.ACCB.all, 0xA1);
  current.INY = 0;
  run(0x2000, {0x18, 0x38});  // PULY
  EXPECT_EQ(current.INY, 0xBEEF);
  EXPECT_EQ(current.SP, 0x00FF);

  current.SP = 0x00FD;
  run(0x2000, {0x30});  // TSX
  EXPECT_EQ(current.INX, 0x00FE);
  run(0x2000, {0x35});  // TXS
  EXPECT_EQ(current.SP, 0x00FD);
  run(0x2000, {0x18, 0x30});  // TSY
  EXPECT_EQ(current.INY, 0x00FE);
  current.INY = 0x0000;
  run(0x2000, {0x18, 0x35});  // TYS wraps
  EXPECT_EQ(current.SP, 0xFFFF);
  run(0x2000, {0x31});  // INS
  EXPECT_EQ(current.SP, 0x0000);
  run(0x2000, {0x34});  // DES
  EXPECT_EQ(current.SP, 0xFFFF);
}

TEST_F(ControlTest, StackWrapsAtZeroAndAtTheTop) {
  current.SP = 0x0000;
  current.INX = 0xABCD;
  run(0x2000, {0x3C});  // PSHX at SP = 0
  EXPECT_EQ(emul_ptr[0x0000], 0xCD);
  EXPECT_EQ(emul_ptr[0xFFFF], 0xAB);
  EXPECT_EQ(current.SP, 0xFFFE);
  current.INX = 0;
  run(0x2000, {0x38});  // PULX across the top
  EXPECT_EQ(current.INX, 0xABCD);
  EXPECT_EQ(current.SP, 0x0000);
  current.SP = 0x0000;
  current.ACCA.all = 0x77;
  run(0x2000, {0x36});
  EXPECT_EQ(emul_ptr[0x0000], 0x77);
  EXPECT_EQ(current.SP, 0xFFFF);
  run(0x2000, {0x33});  // PULB from SP = $FFFF reads $0000
  EXPECT_EQ(current.ACCB.all, 0x77);
}

// The nine-byte frame: CCR at the lowest address, then B, A, X, Y, PC.
TEST_F(ControlTest, RtiPullsTheNineByteFrameInOrder) {
  current.SP = 0x00F6;
  poke(0x00F7, {0xC5, 0xBB, 0xAA, 0x11, 0x22, 0x33, 0x44, 0x56, 0x78});
  current.CCR.all = 0x40;  // X set: the pulled X bit is taken
  run(0x2000, {0x3B});
  EXPECT_EQ(current.CCR.all, 0xC5);
  EXPECT_EQ(current.ACCB.all, 0xBB);
  EXPECT_EQ(current.ACCA.all, 0xAA);
  EXPECT_EQ(current.INX, 0x1122);
  EXPECT_EQ(current.INY, 0x3344);
  EXPECT_EQ(current.PC, 0x5678);
  EXPECT_EQ(current.SP, 0x00FF);
  EXPECT_EQ(current.CYCLES, 12u);
}

TEST_F(ControlTest, RtiFromMissingMemoryAndAcrossTheTopOfMemory) {
  // Missing memory: every byte of the frame reads 0, with warning 1 each.
  for (uint16_t a = 0x8001; a <= 0x8009; ++a) {
    map_ptr[a].ram1 = 0;
    map_ptr[a].ram2 = 0;
    emul_ptr[a] = 0xEE;
  }
  current.SP = 0x8000;
  current.CCR.all = 0x40;
  warnings_seen().clear();
  run(0x2000, {0x3B});
  EXPECT_EQ(warnings_seen(), std::vector<int>(9, 1));
  EXPECT_EQ(current.CCR.all, 0x00);
  EXPECT_EQ(current.ACCA.all, 0x00);
  EXPECT_EQ(current.INY, 0x0000);
  EXPECT_EQ(current.PC, 0x0000);
  EXPECT_EQ(current.SP, 0x8009);

  // From $FFF9 round to $0001: Y in $FFFE-$FFFF, PC in $0000-$0001.
  current.SP = 0xFFF8;
  current.CCR.all = 0x40;
  poke(0xFFF9, {0xC5, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
  poke(0x0000, {0x12, 0x34});
  warnings_seen().clear();
  run(0x2000, {0x3B});
  EXPECT_TRUE(warnings_seen().empty());
  EXPECT_EQ(current.CCR.all, 0xC5);
  EXPECT_EQ(current.ACCB.all, 0x01);
  EXPECT_EQ(current.ACCA.all, 0x02);
  EXPECT_EQ(current.INX, 0x0304);
  EXPECT_EQ(current.INY, 0x0506);
  EXPECT_EQ(current.PC, 0x1234);
  EXPECT_EQ(current.SP, 0x0001);
}

TEST_F(ControlTest, RtiAndTapClearXButNeverSetIt) {
  struct Case {
    uint8_t before, value, after;
  } cases[] = {
      {0x00, 0xFF, 0xBF},  // X clear: stays clear, everything else taken
      {0x40, 0xFF, 0xFF},  // X set: taken
      {0x40, 0x00, 0x00},  // X set: cleared
      {0x00, 0x40, 0x00},
  };
  for (const auto& c : cases) {
    current.CCR.all = c.before;
    current.SP = 0x00F6;
    poke(0x00F7, {c.value, 0, 0, 0, 0, 0, 0, 0x20, 0x00});
    run(0x3000, {0x3B});
    EXPECT_EQ(current.CCR.all, c.after) << "RTI " << int(c.before) << " " << int(c.value);
    current.CCR.all = c.before;
    current.ACCA.all = c.value;
    run(0x2000, {0x06});
    EXPECT_EQ(current.CCR.all, c.after) << "TAP " << int(c.before) << " " << int(c.value);
    EXPECT_EQ(current.PC, 0x2001);
  }
  current.CCR.all = 0xD5;
  run(0x2000, {0x07});  // TPA
  EXPECT_EQ(current.ACCA.all, 0xD5);
}

// ---- bit instructions -------------------------------------------------------

TEST_F(ControlTest, BitSetClearAndBranchForms) {
  emul_ptr[0x0010] = 0x80;
  run(0x2000, {0x14, 0x10, 0x01});  // BSET $10 %00000001
  EXPECT_EQ(emul_ptr[0x0010], 0x81);
  EXPECT_EQ(current.CCR.N, 1);
  emul_ptr[0x3005] = 0xFF;
  current.INX = 0x3000;
  run(0x2000, {0x1D, 0x05, 0xFF});  // BCLR $05,X %11111111
  EXPECT_EQ(emul_ptr[0x3005], 0x00);
  EXPECT_EQ(current.CCR.Z, 1);
  current.INY = 0x30FF;
  emul_ptr[0x3104] = 0x0F;
  run(0x2000, {0x18, 0x1C, 0x05, 0xF0});  // BSET $05,Y %11110000
  EXPECT_EQ(emul_ptr[0x3104], 0xFF);

  // BRSET $10 %10000001 $05 at $2000: on $81 it branches to $2009, on $80 not.
  emul_ptr[0x0010] = 0x81;
  run(0x2000, {0x12, 0x10, 0x81, 0x05});
  EXPECT_EQ(current.PC, 0x2009);
  emul_ptr[0x0010] = 0x80;
  run(0x2000, {0x12, 0x10, 0x81, 0x05});
  EXPECT_EQ(current.PC, 0x2004);
  // BRCLR $05,Y with the byte's mask bits clear: branches backwards.
  emul_ptr[0x3104] = 0x7E;
  run(0x2000, {0x18, 0x1F, 0x05, 0x81, 0xFB});
  EXPECT_EQ(current.PC, 0x2000);
  emul_ptr[0x3104] = 0x01;
  run(0x2000, {0x18, 0x1F, 0x05, 0x81, 0xFB});
  EXPECT_EQ(current.PC, 0x2005);
  // Neither writes the byte nor changes a flag.
  current.CCR.all = 0xAA;
  emul_ptr[0x3005] = 0x5A;
  run(0x2000, {0x1E, 0x05, 0x5A, 0x10});  // BRSET $05,X %01011010
  EXPECT_EQ(current.PC, 0x2014);
  EXPECT_EQ(emul_ptr[0x3005], 0x5A);
  EXPECT_EQ(current.CCR.all, 0xAA);
}

TEST_F(ControlTest, MaskZeroAlwaysBranches) {
  for (uint8_t byte : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x5A}}) {
    emul_ptr[0x0020] = byte;
    run(0x2000, {0x12, 0x20, 0x00, 0x10});  // BRSET
    EXPECT_EQ(current.PC, 0x2014);
    run(0x2000, {0x13, 0x20, 0x00, 0x10});  // BRCLR
    EXPECT_EQ(current.PC, 0x2014);
  }
}

// ---- multiply and divide ----------------------------------------------------

TEST_F(ControlTest, MulGivesTheProductAndCarryFromBitSeven) {
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      current.ACCA.all = static_cast<uint8_t>(a);
      current.ACCB.all = static_cast<uint8_t>(b);
      current.CCR.all = 0xEE;
      run(0x2000, {0x3D});
      ASSERT_EQ(d(), a * b) << a << "*" << b;
      ASSERT_EQ(current.CCR.all, 0xEE | ((a * b) >> 7 & 1)) << a << "*" << b;
    }
  EXPECT_EQ(current.CYCLES, 65536u * 10u);
}

TEST_F(ControlTest, IdivAndFdivAgainstPlainDivision) {
  std::mt19937 rng(5);
  std::vector<std::pair<int, int>> pairs = {{100, 7}, {0, 1}, {0xFFFF, 1}, {1, 0xFFFF}, {0x1234, 0x1234},
                                           {0x4000, 0x8000}, {0x7FFF, 0x8000}, {0xFFFE, 0xFFFF}};
  for (int i = 0; i < 3000; ++i) pairs.push_back({static_cast<int>(rng() & 0xFFFF), static_cast<int>(rng() % 0xFFFF + 1)});
  for (auto [dd, x] : pairs) {
    // IDIV: X = D / X, D = remainder; Z from the quotient; V and C clear.
    set_d(static_cast<uint16_t>(dd));
    current.INX = static_cast<uint16_t>(x);
    current.CCR.all = 0xFF;  // N (and H, I, X, S) must be left alone
    run(0x2000, {0x02});
    EXPECT_EQ(current.INX, dd / x);
    EXPECT_EQ(d(), dd % x);
    EXPECT_EQ(current.CCR.all, 0xF8 | (dd / x == 0) << 2) << dd << "/" << x;
    // FDIV: only for X > D; the quotient is D * 65536 / X.
    set_d(static_cast<uint16_t>(dd));
    current.INX = static_cast<uint16_t>(x);
    current.CCR.all = 0x03;
    run(0x2000, {0x03});
    if (x > dd) {
      const long long n = static_cast<long long>(dd) << 16;
      EXPECT_EQ(current.INX, n / x) << dd << "/" << x;
      EXPECT_EQ(d(), n % x);
      EXPECT_EQ(current.CCR.all, (n / x == 0) << 2) << dd << "/" << x;
    } else {  // overflow
      EXPECT_EQ(current.INX, 0xFFFF) << dd << "/" << x;
      EXPECT_EQ(d(), dd);
      EXPECT_EQ(current.CCR.all, 0x02) << dd << "/" << x;
    }
  }
}

TEST_F(ControlTest, DivisionEdgeCases) {
  set_d(100);
  current.INX = 7;
  run(0x2000, {0x02});
  EXPECT_EQ(current.INX, 14);
  EXPECT_EQ(d(), 2);
  EXPECT_EQ(current.CYCLES, 41u);
  // IDIV by zero: C set, X = $FFFF, D and Z kept.
  for (uint8_t z : {uint8_t{0}, uint8_t{1}}) {
    set_d(0x1234);
    current.INX = 0;
    current.CCR.all = static_cast<uint8_t>(0x02 | z << 2);
    run(0x2000, {0x02});
    EXPECT_EQ(current.INX, 0xFFFF);
    EXPECT_EQ(d(), 0x1234);
    EXPECT_EQ(current.CCR.all, 0x01 | z << 2);
  }
  // IDIV Z comes from the quotient, not the remainder.
  set_d(5);
  current.INX = 10;
  run(0x2000, {0x02});
  EXPECT_EQ(current.INX, 0);
  EXPECT_EQ(d(), 5);
  EXPECT_EQ(current.CCR.Z, 1);
  set_d(10);
  current.INX = 5;
  run(0x2000, {0x02});
  EXPECT_EQ(d(), 0);
  EXPECT_EQ(current.CCR.Z, 0);
  // FDIV
  set_d(0x4000);
  current.INX = 0x8000;
  run(0x2000, {0x03});
  EXPECT_EQ(current.INX, 0x8000);
  EXPECT_EQ(d(), 0);
  EXPECT_EQ(current.CCR.V | current.CCR.C | current.CCR.Z, 0);
  set_d(0x8000);
  current.INX = 0x8000;
  run(0x2000, {0x03});
  EXPECT_EQ(current.INX, 0xFFFF);
  EXPECT_EQ(current.CCR.V, 1);
  EXPECT_EQ(current.CCR.C, 0);
  for (uint8_t z : {uint8_t{0}, uint8_t{1}}) {
    set_d(0x1234);
    current.INX = 0;
    current.CCR.all = static_cast<uint8_t>(z << 2);
    run(0x2000, {0x03});
    EXPECT_EQ(current.INX, 0xFFFF);
    EXPECT_EQ(d(), 0x1234);
    EXPECT_EQ(current.CCR.all, 0x03 | z << 2);
  }
}

// ---- other inherent instructions ---------------------------------------------

TEST_F(ControlTest, DoubleShiftsExchangesAndIndexArithmetic) {
  set_d(0x8001);
  run(0x2000, {0x04});  // LSRD
  EXPECT_EQ(d(), 0x4000);
  EXPECT_EQ(current.CCR.C, 1);
  EXPECT_EQ(current.CCR.N, 0);
  EXPECT_EQ(current.CCR.V, 1);
  set_d(0x0001);
  run(0x2000, {0x04});
  EXPECT_EQ(d(), 0);
  EXPECT_EQ(current.CCR.Z, 1);
  set_d(0xC000);
  run(0x2000, {0x05});  // ASLD
  EXPECT_EQ(d(), 0x8000);
  EXPECT_EQ(current.CCR.C, 1);
  EXPECT_EQ(current.CCR.N, 1);
  EXPECT_EQ(current.CCR.V, 0);
  set_d(0x4000);
  run(0x2000, {0x05});
  EXPECT_EQ(current.CCR.V, 1);

  set_d(0x1234);
  current.INX = 0xABCD;
  run(0x2000, {0x8F});  // XGDX
  EXPECT_EQ(d(), 0xABCD);
  EXPECT_EQ(current.INX, 0x1234);
  current.INY = 0x5555;
  run(0x2000, {0x18, 0x8F});  // XGDY
  EXPECT_EQ(d(), 0x5555);
  EXPECT_EQ(current.INY, 0xABCD);

  current.INX = 0xFFF0;
  current.ACCB.all = 0xFF;
  current.CCR.all = 0;
  run(0x2000, {0x3A});  // ABX wraps, unsigned B, no flags
  EXPECT_EQ(current.INX, 0x00EF);
  current.INY = 0x0001;
  run(0x2000, {0x18, 0x3A});  // ABY
  EXPECT_EQ(current.INY, 0x0100);
  EXPECT_EQ(current.CCR.all, 0);

  current.INX = 0xFFFF;
  current.CCR.all = 0x0B;
  run(0x2000, {0x08});  // INX: only Z changes
  EXPECT_EQ(current.INX, 0);
  EXPECT_EQ(current.CCR.all, 0x0F);
  run(0x2000, {0x09});  // DEX
  EXPECT_EQ(current.INX, 0xFFFF);
  EXPECT_EQ(current.CCR.all, 0x0B);
  current.INY = 1;
  run(0x2000, {0x18, 0x09});  // DEY
  EXPECT_EQ(current.INY, 0);
  EXPECT_EQ(current.CCR.Z, 1);
  run(0x2000, {0x18, 0x08});  // INY
  EXPECT_EQ(current.INY, 1);
  EXPECT_EQ(current.CCR.Z, 0);

  // TAB/TBA: N, Z from the value, V cleared, C kept.
  current.ACCA.all = 0x80;
  current.CCR.all = 0x03;
  run(0x2000, {0x16});
  EXPECT_EQ(current.ACCB.all, 0x80);
  EXPECT_EQ(current.CCR.all, 0x09);
  current.ACCB.all = 0x00;
  run(0x2000, {0x17});
  EXPECT_EQ(current.ACCA.all, 0x00);
  EXPECT_EQ(current.CCR.all, 0x05);

  // Flag set and clear.
  const struct {
    uint8_t opcode, before, after;
  } ccr_ops[] = {{0x0A, 0xFF, 0xFD}, {0x0B, 0x00, 0x02}, {0x0C, 0xFF, 0xFE},
                 {0x0D, 0x00, 0x01}, {0x0E, 0xFF, 0xEF}, {0x0F, 0x00, 0x10}};
  for (const auto& c : ccr_ops) {
    current.CCR.all = c.before;
    run(0x2000, {c.opcode});
    EXPECT_EQ(current.CCR.all, c.after) << std::hex << int(c.opcode);
  }
}

TEST_F(ControlTest, DaaAfterAddition) {
  current.ACCA.all = 0x19;
  current.ACCB.all = 0x28;
  run(0x2000, {0x1B});  // ABA: $41, H = 1
  run(0x2001, {0x19});  // DAA
  EXPECT_EQ(current.ACCA.all, 0x47);
  EXPECT_EQ(current.CCR.C, 0);
  current.ACCA.all = 0x91;
  run(0x2000, {0x8B, 0x92});  // ADDA #$92: $23, C = 1, H = 0
  run(0x2002, {0x19});
  EXPECT_EQ(current.ACCA.all, 0x83);
  EXPECT_EQ(current.CCR.C, 1);
}

TEST_F(ControlTest, SwiWaiAndStopHandOverToTheInterruptSystem) {
  current.SP = 0x00FF;
  emul_ptr[0xFFF6] = 0x30;  // SWI vector $3000
  emul_ptr[0xFFF7] = 0x00;
  run(0x2000, {0x3F});  // SWI: taken at the end of its own step
  EXPECT_EQ(interrupt_flags.software_interrupt, 0);
  EXPECT_EQ(current.PC, 0x3000);
  EXPECT_EQ(current.CYCLES, 14u);  // interrupt entry adds nothing
  EXPECT_EQ(current.SP, 0x00F6);
  EXPECT_EQ(peek_word(0x00FE), 0x2001);  // the stacked PC addresses the next instruction
  EXPECT_EQ(current.CCR.I, 1);
  EXPECT_EQ(current.CCR.X, 1);

  fresh_machine();
  run(0x2000, {0x3E});  // WAI
  EXPECT_EQ(halt.waiting_for_interrupt, 1);
  EXPECT_EQ(current.PC, 0x2001);
  EXPECT_EQ(current.CYCLES, 14u);
  step();  // waiting: no handler runs, the clock goes on one cycle a step
  EXPECT_EQ(current.PC, 0x2001);
  EXPECT_EQ(current.CYCLES, 15u);

  fresh_machine();
  current.CCR.S = 0;
  run(0x2000, {0xCF});  // STOP with S clear
  EXPECT_EQ(halt.stop_processing_flag, 1);
  EXPECT_EQ(current.PC, 0x2001);
  EXPECT_EQ(current.CYCLES, 2u);

  fresh_machine();
  current.CCR.all = 0x80;
  run(0x2000, {0xCF});  // STOP with S set: a 2-cycle no-operation
  EXPECT_EQ(halt.stop_processing_flag, 0);
  EXPECT_EQ(current.PC, 0x2001);
  EXPECT_EQ(current.CYCLES, 2u);
  EXPECT_EQ(current.CCR.all, 0x80);
}

// ---- wrap-around -------------------------------------------------------------

TEST_F(ControlTest, SixteenBitAccessesWrapAtTheTopOfMemory) {
  emul_ptr[0xFFFF] = 0x12;
  emul_ptr[0x0000] = 0x34;
  run(0x2000, {0xFC, 0xFF, 0xFF});  // LDD $FFFF
  EXPECT_EQ(d(), 0x1234);
  current.INX = 0xFF00;
  run(0x2000, {0xEE, 0xFF});  // LDX $FF,X: $FFFF and $0000
  EXPECT_EQ(current.INX, 0x1234);
  current.INY = 0xFFFF;
  run(0x2000, {0x18, 0xEC, 0x00});  // LDD $00,Y
  EXPECT_EQ(d(), 0x1234);
  current.INX = 0xFF80;
  emul_ptr[0x007F] = 0x99;
  run(0x2000, {0xA6, 0xFF});  // LDAA $FF,X reads $007F
  EXPECT_EQ(current.ACCA.all, 0x99);

  set_d(0xABCD);
  run(0x2000, {0xFD, 0xFF, 0xFF});  // STD $FFFF
  EXPECT_EQ(emul_ptr[0xFFFF], 0xAB);
  EXPECT_EQ(emul_ptr[0x0000], 0xCD);
  current.INY = 0xFFF0;
  current.SP = 0x5678;
  run(0x2000, {0x18, 0xAF, 0x0F});  // STS $0F,Y
  EXPECT_EQ(emul_ptr[0xFFFF], 0x56);
  EXPECT_EQ(emul_ptr[0x0000], 0x78);
  // Direct mode does not wrap to $0000: $FF is followed by $0100.
  emul_ptr[0x00FF] = 0x0A;
  emul_ptr[0x0100] = 0x0B;
  run(0x2000, {0xDC, 0xFF});  // LDD $FF
  EXPECT_EQ(d(), 0x0A0B);
  current.INX = 0x7788;
  run(0x2000, {0xDF, 0xFF});  // STX $FF
  EXPECT_EQ(emul_ptr[0x00FF], 0x77);
  EXPECT_EQ(emul_ptr[0x0100], 0x88);
  // ADDD/CPX on an operand across the top.
  set_d(0x0001);
  run(0x2000, {0xF3, 0xFF, 0xFF});  // ADDD $FFFF: the word $5678 stored by STS above
  EXPECT_EQ(d(), 0x5679);
  current.INX = 0x5678;
  run(0x2000, {0xBC, 0xFF, 0xFF});  // CPX $FFFF
  EXPECT_EQ(current.CCR.Z, 1);
}

TEST_F(ControlTest, AnInstructionAcrossTheTopOfMemory) {
  poke(0xFFFE, {0xCE, 0x12});  // LDX #$1234 with its last byte at $0000
  emul_ptr[0x0000] = 0x34;
  EXPECT_EQ(text_at(0xFFFE), "LDX #$1234");
  current.PC = 0xFFFE;
  step();
  EXPECT_EQ(current.INX, 0x1234);
  EXPECT_EQ(current.PC, 0x0001);
  poke(0xFFFF, {0x18});  // prefix at $FFFF, opcode at $0000
  poke(0x0000, {0x08});  // INY
  current.INY = 0x00FF;
  current.PC = 0xFFFF;
  step();
  EXPECT_EQ(current.INY, 0x0100);
  EXPECT_EQ(current.PC, 0x0001);
  poke(0xFFF0, {0x8D, 0x7F});
  EXPECT_EQ(text_at(0xFFF0), "BSR $7F ($0071)");
}

// ---- operand reads ------------------------------------------------------------
//
// With the instruction in missing memory every operand read through memread
// raises a read warning (code 1) and reads 0; the opcode fetch raises none.
// The number of warnings is the number of operand reads.

class OperandReadTest : public CoreTest {};

TEST_F(OperandReadTest, EachFormReadsItsOperandBytesAsOftenAsItShould) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int disassemble, execute;
  } cases[] = {
      {"ADDA # prints the byte twice", {0x8B}, 2, 1},
      {"ANDA # prints it once", {0x84}, 1, 1},
      {"LDAA ext", {0xB6}, 2, 2},
      {"LDAA dir", {0x96}, 1, 1},
      {"LDAA ,X", {0xA6}, 1, 1},
      {"LDD # reads the word before the mode", {0xCC}, 2, 2},
      {"ADDD # prints the word twice from one read", {0xC3}, 2, 2},
      {"LDD dir reads the address before each byte", {0xDC}, 1, 2},
      {"STD dir", {0xDD}, 1, 2},
      {"LDD ,X computes the address once", {0xEC}, 1, 1},
      {"NEG ext", {0x70}, 2, 2},
      {"BSET dir re-reads the address for the write", {0x14}, 2, 3},
      {"BSET ,X", {0x1C}, 2, 2},
      {"BRSET dir", {0x12}, 3, 3},
      {"BRSET ,Y", {0x18, 0x1E}, 3, 3},
      {"BNE", {0x26}, 1, 1},
      {"BSR", {0x8D}, 1, 1},
      {"JSR ext", {0xBD}, 2, 2},
      {"JSR dir", {0x9D}, 1, 1},
      {"NOP", {0x01}, 0, 0},
  };
  for (const auto& c : cases) {
    fresh_machine();
    const auto go = [&](uint8_t mode) {
      for (uint32_t a = 0x8000; a < 0x8010; ++a) map_ptr[a].ram1 = 0, map_ptr[a].ram2 = 0;
      for (size_t i = 0; i < c.bytes.size(); ++i) emul_ptr[0x8000 + i] = c.bytes[i];
      current.PC = 0x8000;
      current.SP = 0x0100;
      warnings_seen().clear();
      if (mode == DISASSEMBLE) text_at(0x8000);
      else step();
      int n = 0;
      for (int w : warnings_seen()) n += w == 1;
      return n;
    };
    EXPECT_EQ(go(DISASSEMBLE), c.disassemble) << c.what << " (disassemble)";
    EXPECT_EQ(go(EXECUTE), c.execute) << c.what << " (execute)";
  }
}

TEST_F(OperandReadTest, ClearWritesWithoutReadingAndTestReadsWithoutWriting) {
  map_ptr[0x1234].ram1 = 0;  // missing memory: a read raises 1, a write 2
  warnings_seen().clear();
  run(0x2000, {0x7F, 0x12, 0x34});  // CLR $1234
  EXPECT_EQ(warnings_seen(), std::vector<int>{2});
  warnings_seen().clear();
  run(0x2000, {0x7D, 0x12, 0x34});  // TST $1234
  EXPECT_EQ(warnings_seen(), std::vector<int>{1});
  warnings_seen().clear();
  run(0x2000, {0x7C, 0x12, 0x34});  // INC $1234: read, then the refused write
  EXPECT_EQ(warnings_seen(), (std::vector<int>{1, 2}));
}

}  // namespace
