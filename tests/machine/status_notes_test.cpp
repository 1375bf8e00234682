// What a load tells the user goes out through the status notes: to whoever
// installed them (the screen in zorbu), otherwise to standard error.
#include "machine/status_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/s19_loader.h"
#include "tests/support/machine.h"
#include "tests/support/temp_dir.h"

namespace {

class RecordingNotes final : public StatusNotes {
 public:
  void note(const char* text) override { said.push_back(std::string("note: ") + text); }
  void message(const char* text) override { said.push_back(std::string("message: ") + text); }
  void clear_message() override { said.push_back("clear"); }
  std::vector<std::string> said;
};

class StatusNotesTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    reset_for_load();
  }
  void TearDown() override { set_status_notes(nullptr); }
  TempDir dir;
};

TEST_F(StatusNotesTest, ALoadSaysWhatWentWrongToTheInstalledNotes) {
  RecordingNotes notes;
  set_status_notes(&notes);
  S19Load load;

  EXPECT_FALSE(load_s19_noted("missing.s19", load));
  ASSERT_EQ(notes.said.size(), 1u);
  EXPECT_EQ(notes.said[0], "message: missing.s19: cannot open: No such file or directory");

  TempDir::write("text.s19", "hello\n");
  EXPECT_TRUE(load_s19_noted("text.s19", load)) << "read, though nothing was loaded";
  ASSERT_EQ(notes.said.size(), 2u);
  EXPECT_EQ(notes.said[1], "message: text.s19: not an S-record file; nothing loaded");

  // A record with a wrong checksum is loaded all the same, and said.
  TempDir::write("bad.s19", "S1050100AABB00\nS9030000FC\n");
  EXPECT_TRUE(load_s19_noted("bad.s19", load));
  ASSERT_EQ(notes.said.size(), 3u);
  EXPECT_EQ(notes.said[2], "message: Bad checksum on line 1");

  // A clean load says nothing.
  TempDir::write("good.s19", "S1050100AABB94\nS9030000FC\n");
  EXPECT_TRUE(load_s19_noted("good.s19", load));
  EXPECT_EQ(notes.said.size(), 3u);
}

TEST_F(StatusNotesTest, WithoutInstalledNotesTheyGoToStandardError) {
  set_status_notes(nullptr);
  S19Load load;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(load_s19_noted("missing.s19", load));
  status_notes().note("SCI: /dev/pts/9");
  status_notes().note("");  // removing the note says nothing
  status_notes().clear_message();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "missing.s19: cannot open: No such file or directory\nSCI: /dev/pts/9\n");
}

}  // namespace
