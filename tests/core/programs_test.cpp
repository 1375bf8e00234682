// Real HC11 programs (tests/core/programs/*.s, assembled with m68hc11-as;
// the S19 beside each source is checked in) run from $2000 in execute mode
// until they reach their final branch to themselves.
#include <gtest/gtest.h>

#include "tests/core/core_machine.h"

namespace {

using namespace core_test;

class ProgramTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // An E9 in expanded mode: internal RAM at $0000, external RAM at $2000.
    simulation.mode = MODE_EXPANDED;
    set_memory_map();
  }

  // Loads the program, runs it from $2000 until PC sits on a BRA to itself;
  // returns the number of instructions executed.
  long run_program(const char* name, long limit = 200000) {
    const long bytes = load_s1_records(source_path(std::string("tests/core/programs/") + name));
    EXPECT_GT(bytes, 0) << name << " did not load";
    current.PC = 0x2000;
    long n = 0;
    while (!(emul_ptr[current.PC] == 0x20 && emul_ptr[static_cast<uint16_t>(current.PC + 1)] == 0xFE) && n < limit) {
      step();
      ++n;
    }
    EXPECT_LT(n, limit) << name << " did not reach its end";
    EXPECT_TRUE(warnings_seen().empty()) << name << " raised " << warnings_seen().size() << " warnings";
    return n;
  }
};

TEST_F(ProgramTest, BcdCounterWithDaa) {
  run_program("bcd_counter.s19");
  EXPECT_EQ(peek16(0x0040), 0x1357);  // 1357 events
  EXPECT_EQ(peek16(0x0042), 0x0005);  // 9990 + 15 rolls over
  EXPECT_EQ(emul_ptr[0x0044], 1);     // one roll-over past 9999
  EXPECT_EQ(current.ACCA.all, 0x00);
  EXPECT_EQ(current.ACCB.all, 0x00);
  EXPECT_EQ(current.INX, 0x0000);
  EXPECT_EQ(current.SP, 0x01FF);
}

TEST_F(ProgramTest, SixteenBySixteenMultiplyFromMul) {
  run_program("mul16.s19");
  const uint32_t expected[] = {0xFFFE0001, 0x06260060, 0x0000FFFF, 0x00010000,
                               0x00000000, 0x0000FFFF, 0xA0650ECD, 0x0000FE01};
  // The pairs table is at the label PAIRS, the results follow it.
  const uint16_t pairs = current.INX - 32, results = current.INX;
  EXPECT_EQ(peek16(pairs), 0xFFFF);
  for (int i = 0; i < 8; ++i) {
    const uint32_t a = peek16(static_cast<uint16_t>(pairs + 4 * i)), b = peek16(static_cast<uint16_t>(pairs + 4 * i + 2));
    const uint32_t got = static_cast<uint32_t>(peek16(static_cast<uint16_t>(results + 4 * i))) << 16 |
                         peek16(static_cast<uint16_t>(results + 4 * i + 2));
    EXPECT_EQ(got, expected[i]) << "pair " << i;
    EXPECT_EQ(got, a * b) << "pair " << i;
  }
  EXPECT_EQ(current.INY, results + 32);
  EXPECT_EQ(current.SP, 0x01FF);
}

TEST_F(ProgramTest, DivisionTableWithIdivAndFdiv) {
  run_program("divtab.s19");
  const uint16_t end = current.INY, table = static_cast<uint16_t>(end - 10 * 16);
  ASSERT_EQ(peek16(table), 100);
  for (int i = 0; i < 10; ++i) {
    const uint16_t r = static_cast<uint16_t>(table + 16 * i);
    const uint32_t n = peek16(r), den = peek16(static_cast<uint16_t>(r + 2));
    const bool neg = den & 0x8000;  // N comes from loading the denominator
    SCOPED_TRACE(testing::Message() << "record " << i << ": " << n << " / " << den);
    // IDIV
    uint32_t q = 0xFFFF, rem = n;
    uint8_t ccr = static_cast<uint8_t>(neg << 3 | 0x04 | 0x01);  // by zero: C, Z kept from the load (1)
    if (den) q = n / den, rem = n % den, ccr = static_cast<uint8_t>(neg << 3 | (q == 0) << 2);
    EXPECT_EQ(peek16(static_cast<uint16_t>(r + 4)), q);
    EXPECT_EQ(peek16(static_cast<uint16_t>(r + 6)), rem);
    EXPECT_EQ(emul_ptr[static_cast<uint16_t>(r + 8)], ccr);
    // FDIV
    q = 0xFFFF, rem = n;
    if (den == 0) {
      ccr = static_cast<uint8_t>(neg << 3 | 0x04 | 0x02 | 0x01);
    } else if (den <= n) {
      ccr = static_cast<uint8_t>(neg << 3 | 0x02);
    } else {
      q = (n << 16) / den, rem = (n << 16) % den;
      ccr = static_cast<uint8_t>(neg << 3 | (q == 0) << 2);
    }
    EXPECT_EQ(peek16(static_cast<uint16_t>(r + 10)), q);
    EXPECT_EQ(peek16(static_cast<uint16_t>(r + 12)), rem);
    EXPECT_EQ(emul_ptr[static_cast<uint16_t>(r + 14)], ccr);
  }
  // Spot checks of the records as the source lists them.
  EXPECT_EQ(peek16(table + 4), 14);                 // 100 / 7
  EXPECT_EQ(peek16(table + 6), 2);
  EXPECT_EQ(peek16(table + 16 + 4), 0xFFFF);        // $1234 / 0
  EXPECT_EQ(peek16(table + 16 + 6), 0x1234);
  EXPECT_EQ(peek16(table + 5 * 16 + 10), 0x8000);   // FDIV $4000 / $8000 = 0.5
  EXPECT_EQ(peek16(table + 7 * 16 + 10), 0x5555);   // FDIV 1 / 3
}

TEST_F(ProgramTest, ChecksumWithIndexedY) {
  run_program("checksum.s19");
  EXPECT_EQ(peek16(0x0040), 0x1D18);
  EXPECT_EQ(emul_ptr[0x0042], 0x26);
  EXPECT_EQ(emul_ptr[0x0043], 28);
  EXPECT_EQ(emul_ptr[0x0044], 14);
  // The same sums formed here from the table bytes in memory.
  const uint16_t end = current.INY, table = static_cast<uint16_t>(end - 64);
  unsigned sum = 0, parity = 0, negs = 0, highs = 0;
  for (uint16_t a = table; a != end; ++a) {
    sum += emul_ptr[a], parity ^= emul_ptr[a];
    negs += emul_ptr[a] >= 0x80, highs += (emul_ptr[a] & 0xC0) == 0xC0;
  }
  EXPECT_EQ(peek16(0x0040), sum & 0xFFFF);
  EXPECT_EQ(emul_ptr[0x0042], parity);
  EXPECT_EQ(emul_ptr[0x0043], negs);
  EXPECT_EQ(emul_ptr[0x0044], highs);
}

TEST_F(ProgramTest, RecursiveFibonacciOnTheStack) {
  run_program("fib_recursive.s19");
  EXPECT_EQ(peek16(0x0040), 144);     // fib(12)
  EXPECT_EQ(d(), 144);
  EXPECT_EQ(peek16(0x0042), 465);     // 2 fib(13) - 1 calls
  // The deepest entry: fib(0) called from fib(2), ten three-byte frames
  // (return address and n) below the first entry at $01FD, then five more.
  EXPECT_EQ(peek16(0x0044), 0x01FD - 10 * 3 - 5);
  EXPECT_EQ(current.SP, 0x01FF);
}

TEST_F(ProgramTest, MalformedRecordsAreRefusedByTheTestReader) {
  // Guards the reader the tests above rely on: a bad checksum is not loaded.
  const std::string path = testing::TempDir() + "bad.s19";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("S1052000AABB00\n", f);
  std::fclose(f);
  EXPECT_EQ(load_s1_records(path), -1);
  EXPECT_EQ(load_s1_records(path + ".missing"), -1);
}

}  // namespace
