// The saved port set: five 86-byte records written and read back, the
// timing fields zeroed and the links reopened on load, and short, damaged and
// missing files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "memory/port_hooks.h"
#include "periph/port_files.h"
#include "periph/ports.h"
#include "machine/port_set.h"
#include "tests/support/machine.h"
#include "tests/support/temp_dir.h"

namespace {

class PortSetTest : public MachineTest {
 protected:
  void TearDown() override { close_all_port_files(); }
  static void write_file(const char* name, const std::string& bytes) { TempDir::write(name, bytes); }
  static std::string read_file(const char* name) {
    bool exists = false;
    const std::vector<uint8_t> b = TempDir::read(name, &exists);
    return exists ? std::string(b.begin(), b.end()) : "<missing>";
  }
  // A record's worth of distinct settings for port i, links by name.
  static void configure(PORT_INFO& p, int i, const char* in, const char* out) {
    link_port_input(p, in);
    link_port_output(p, out);
    p.input_method = static_cast<uint8_t>(i % 3);
    p.output_method = static_cast<uint8_t>((i + 1) % 3);
    p.input_interval = 0.5f * static_cast<float>(i + 1);
    p.input_range[0] = 0.25f * static_cast<float>(i + 1);
    p.input_range[1] = 2.0f * static_cast<float>(i + 1);
    p.output_interval = 3.0f + static_cast<float>(i);
    p.output_range[0] = 0.125f + static_cast<float>(i);
    p.output_range[1] = 8.0f + static_cast<float>(i);
    p.next_ininterval_time = 1.5f;
    p.next_outinterval_time = 2.5f;
    p.next_randin = 3.5f;
    p.next_randout = 4.5f;
    update_timed_port_links();
  }
  TempDir dir_;
};

TEST_F(PortSetTest, FiveRecordsRoundTripWithTimesZeroedAndLinksReopened) {
  write_file("a.in", "01 02");
  write_file("c.in", "03");
  write_file("b.out", "stale\n");
  const char* ins[5] = {"a.in", "none", "c.in", "NONE", "missing.in"};
  const char* outs[5] = {"none", "b.out", "c.out", "d.out", "none"};
  for (int i = 0; i < 5; ++i) configure(*all_port_records[i], i, ins[i], outs[i]);
  EXPECT_EQ(porte_info.input, nullptr) << "missing.in could not be opened";
  std::strcpy(porte_info.input_filename, "missing.in");  // as a record from elsewhere would hold it
  // Lines written before the save, so the load's reopening is seen to empty.
  current.us = 9;
  portb_info.output_method = PORT_VERBOSE;
  default_port_output(portb_info, 0x55);
  portb_info.output_method = 2;

  ASSERT_TRUE(save_port_set("ports.set"));
  const std::string bytes = read_file("ports.set");
  ASSERT_EQ(bytes.size(), 430u);
  // Port B's record starts at 86: its address, then "b.out" as its output name.
  EXPECT_EQ(bytes[86], 0x04);
  EXPECT_EQ(bytes[87], 0x00);
  EXPECT_EQ(bytes.substr(86 + 32, 6), std::string("b.out\0", 6));
  EXPECT_EQ(bytes[4 * 86 + 0], 0x0A) << "port E's address";

  // Change everything, then load.
  port_defaults();
  write_file("b.out", "stale again\n");
  ASSERT_TRUE(load_port_set("ports.set"));
  const uint16_t addresses[5] = {0x00, 0x04, 0x03, 0x08, 0x0A};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const PORT_INFO& p = *all_port_records[i];
    EXPECT_EQ(p.address, addresses[i]);
    EXPECT_EQ(p.input_method, i % 3);
    EXPECT_EQ(p.output_method, (i + 1) % 3);
    EXPECT_EQ(p.input_interval, 0.5f * static_cast<float>(i + 1));
    EXPECT_EQ(p.input_range[0], 0.25f * static_cast<float>(i + 1));
    EXPECT_EQ(p.input_range[1], 2.0f * static_cast<float>(i + 1));
    EXPECT_EQ(p.output_interval, 3.0f + static_cast<float>(i));
    EXPECT_EQ(p.output_range[0], 0.125f + static_cast<float>(i));
    EXPECT_EQ(p.output_range[1], 8.0f + static_cast<float>(i));
    for (float t : {p.next_inrandom_time, p.next_ininterval_time, p.next_outrandom_time, p.next_outinterval_time,
                    p.next_randout, p.next_randin})
      EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(p.ininterval_ns + p.randin_ns + p.outinterval_ns + p.randout_ns, 0u);
  }
  // The links: open where a file was named and could be opened.
  EXPECT_NE(porta_info.input, nullptr);
  EXPECT_STREQ(porta_info.input_filename, "a.in");
  EXPECT_EQ(porta_info.output, nullptr);
  EXPECT_EQ(portb_info.input, nullptr);
  EXPECT_NE(portb_info.output, nullptr);
  EXPECT_NE(portc_info.input, nullptr);
  EXPECT_NE(portc_info.output, nullptr);
  EXPECT_EQ(portd_info.input, nullptr);
  EXPECT_STREQ(portd_info.input_filename, "NONE");
  EXPECT_NE(portd_info.output, nullptr);
  EXPECT_EQ(porte_info.input, nullptr);
  EXPECT_STREQ(porte_info.input_filename, "none") << "a file that cannot be opened: no link";
  EXPECT_EQ(read_file("b.out"), "") << "an output link empties its file";
  EXPECT_TRUE(timed_port_links_active);
  uint8_t v = 0;
  ASSERT_TRUE(read_port_value(porta_info.input, &v));
  EXPECT_EQ(v, 0x01) << "input from its beginning";
}

TEST_F(PortSetTest, LoadingClosesTheOldLinksWithTheirLinesWritten) {
  ASSERT_TRUE(link_port_output(portb_info, "old.out"));
  current.us = 3;
  default_port_output(portb_info, 0x81);
  ASSERT_TRUE(save_port_set("empty.set"));  // links nothing else
  ASSERT_TRUE(link_port_output(portc_info, "c.out"));
  default_port_output(portc_info, 0x7E);
  std::remove("old.out");  // so the reload creates it afresh
  ASSERT_TRUE(load_port_set("empty.set"));
  EXPECT_EQ(read_file("c.out"), "3 us 01111110\n");
  EXPECT_EQ(portc_info.output, nullptr);
  EXPECT_NE(portb_info.output, nullptr);
}

TEST_F(PortSetTest, AFileThatCannotBeOpenedOrReadChangesNothing) {
  ASSERT_TRUE(link_port_output(portb_info, "keep.out"));
  portb_info.output_method = 1;
  current.us = 7;
  default_port_output(portb_info, 0x01);
  std::fflush(portb_info.output);
  FILE* const stream = portb_info.output;
  EXPECT_FALSE(load_port_set("no-such.set"));
  // A directory opens, but cannot be read: the links are not reopened (the
  // output file would be emptied).
  ASSERT_EQ(mkdir("a.set", 0700), 0);
  EXPECT_FALSE(load_port_set("a.set"));
  EXPECT_EQ(portb_info.output, stream);
  EXPECT_EQ(portb_info.output_method, 1);
  EXPECT_EQ(read_file("keep.out"), "7 us 00000001\n");
  EXPECT_FALSE(save_port_set("no/such/dir.set"));
}

TEST_F(PortSetTest, ShortAndDamagedFilesAreReadWithinTheirBytes) {
  // A file of 100 bytes: port A's record whole, 14 bytes of port B's.
  std::string bytes(100, '\0');
  bytes[0] = 0x55;                         // a wrong address: each port keeps its own
  std::memcpy(&bytes[2], "a.in", 4);
  bytes[19] = 7;                           // an unknown method reads as "Verbose"
  std::memset(&bytes[32], 'z', 13);        // output name with no terminator
  bytes[49] = 1;
  std::memset(&bytes[86 + 2], 'q', 12);    // port B's input name: cut off by the end of the file
  write_file("a.in", "FF");
  write_file("short.set", bytes);
  portc_info.input_interval = 0.75f;
  ASSERT_TRUE(link_port_output(portd_info, "d.out"));

  ASSERT_TRUE(load_port_set("short.set"));
  EXPECT_EQ(porta_info.address, 0x00);
  EXPECT_STREQ(porta_info.input_filename, "a.in");
  EXPECT_NE(porta_info.input, nullptr);
  EXPECT_EQ(porta_info.input_method, PORT_VERBOSE);
  EXPECT_STREQ(porta_info.output_filename, "none");
  EXPECT_EQ(porta_info.output, nullptr);
  EXPECT_EQ(porta_info.output_method, 1);
  EXPECT_EQ(portb_info.address, 0x04);
  EXPECT_STREQ(portb_info.input_filename, "none") << "a cut-off name names no file that opens";
  // Past the end of the file the records keep what they held.
  EXPECT_EQ(portc_info.input_interval, 0.75f);
  EXPECT_STREQ(portd_info.output_filename, "d.out");
  EXPECT_NE(portd_info.output, nullptr) << "reopened under its own name";
  for (const PORT_INFO* p : all_port_records) {
    EXPECT_EQ(p->next_ininterval_time, 0.0f);
    EXPECT_EQ(p->outinterval_ns, 0u);
  }

  // An empty file, and one longer than five records.
  write_file("empty.set", "");
  EXPECT_TRUE(load_port_set("empty.set"));
  write_file("long.set", std::string(2000, '\x01'));
  EXPECT_TRUE(load_port_set("long.set"));
  for (const PORT_INFO* p : all_port_records) {
    EXPECT_STREQ(p->input_filename, "none");  // 13 bytes of 1, no terminator
    EXPECT_EQ(p->input_method, 1);
  }
}

TEST_F(PortSetTest, ANameCutByTheEndOfTheFileIsNoneAndNoFileIsCreated) {
  // A full set whose names are longer than the cut, then the file cut inside
  // a name: the part of it in the file joined to the old name ("pb" +
  // "ne" of "none") must open nothing.
  write_file("pa_input", "01");
  ASSERT_TRUE(link_port_input(porta_info, "pa_input"));
  ASSERT_TRUE(link_port_output(portb_info, "pbout.txt"));
  ASSERT_TRUE(save_port_set("full.set"));
  const std::string full = read_file("full.set");
  ASSERT_EQ(full.size(), 430u);
  struct Case {
    size_t size;
    const PORT_INFO* port;
    bool input;
    const char* stray;  // the file a joined name would have created
  };
  const Case cases[] = {
      {120, &portb_info, false, "pbne"},   // two bytes into port B's output name
      {4, &porta_info, true, "pane"},      // two bytes into port A's input name
      {86 + 32 + 1, &portb_info, false, "pone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    close_all_port_files();
    port_defaults();
    std::remove("pbout.txt");
    write_file("cut.set", full.substr(0, c.size));
    ASSERT_TRUE(load_port_set("cut.set"));
    EXPECT_STREQ(c.input ? c.port->input_filename : c.port->output_filename, "none");
    EXPECT_EQ(c.input ? c.port->input : c.port->output, nullptr);
    EXPECT_EQ(read_file(c.stray), "<missing>");
    EXPECT_EQ(read_file("pbout.txt"), "<missing>") << "a name not in the file is the old one, none";
  }
  // A name whose terminator is the file's last byte is whole.
  close_all_port_files();
  port_defaults();
  write_file("cut.set", full.substr(0, 86 + 32 + std::strlen("pbout.txt") + 1));
  ASSERT_TRUE(load_port_set("cut.set"));
  EXPECT_STREQ(portb_info.output_filename, "pbout.txt");
  EXPECT_NE(portb_info.output, nullptr);
}

TEST_F(PortSetTest, AtIsMethodThreeOfAnInputOnly) {
  write_file("stim.txt", "10 01\n");
  ASSERT_TRUE(link_port_input(porta_info, "stim.txt"));
  porta_info.input_method = PORT_AT;
  portc_info.output_method = PORT_AT;  // no method of an output
  update_timed_port_links();
  ASSERT_TRUE(save_port_set("at.set"));
  const std::string bytes = read_file("at.set");
  ASSERT_EQ(bytes.size(), 430u);
  EXPECT_EQ(bytes[19], 3) << "saved as method 3";
  EXPECT_EQ(bytes[2 * 86 + 49], 3);
  port_defaults();
  ASSERT_TRUE(load_port_set("at.set"));
  EXPECT_EQ(porta_info.input_method, PORT_AT);
  EXPECT_NE(porta_info.input, nullptr);
  EXPECT_EQ(portc_info.output_method, PORT_VERBOSE) << "an unknown method is Verbose";
}

}  // namespace
