/*
 * Pins down the small helpers the rest of the program leans on: tones, file lookup, path
 * characters, bit tests, XOR scrambling, trimming and number texts. The tone tests swap the global
 * speaker for a recording one and compare the event list it collects, so they make no sound and
 * depend on the fixture to put both the speaker and the SoundOn switch back. The file test works
 * on real files in a temporary folder, while the remaining tests compare return values, several of
 * them from tables of inputs and results.
 */
#include "common/utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>

#include "platform/screen/speaker.h"
#include "tests/support/test_support.h"

namespace kade {
namespace {

using Event = screen::RecordingSpeaker::Event;

// SetSpeaker receives the address of a member, so TearDown must unhook it before the fixture and
// its recorder are destroyed. SoundOn is a global too and is set back to 0, so that a test which
// turns it on doesn't affect the next one.
class BeepTest : public ::testing::Test {
 protected:
  void SetUp() override { screen::SetSpeaker(&speaker_); }
  void TearDown() override {
    screen::SetSpeaker(nullptr);
    SoundOn = 0;
  }
  // The expected record of a plain tone is the same kSound event 100 times over, closed by one
  // kNoSound.
  std::vector<Event> Signal(unsigned hz) {
    std::vector<Event> events(100, Event{Event::kSound, hz});
    events.push_back({Event::kNoSound, 0});
    return events;
  }
  screen::RecordingSpeaker speaker_;
};

TEST_F(BeepTest, SilentUnlessSoundOnIsExactlyOne) {
  // The switch is a byte compared with 1, not a truth value: 2 and 255 must stay as silent as 0.
  // The kinds cover the two plain tones as well as the sweep.
  for (uint8_t on : {0, 2, 255}) {
    SoundOn = on;
    for (uint16_t kind : {10, 11, 100, 0}) Beep(kind);
  }
  EXPECT_TRUE(speaker_.events.empty());
}

TEST_F(BeepTest, Kinds) {
  SoundOn = 1;
  Beep(kBeepOk);
  EXPECT_EQ(speaker_.events, Signal(1000));
  speaker_.events.clear();
  Beep(kBeepCancel);
  EXPECT_EQ(speaker_.events, Signal(440));
  // Kinds other than the two plain tones share one sweep, so 0 and 12 must give the same events as
  // AlertKind.
  for (uint16_t kind : {AlertKind, uint16_t{0}, uint16_t{12}}) {
    speaker_.events.clear();
    Beep(kind);
    // The sweep runs from 100 to 2000 Hz in steps of 1, which is 1901 sounds, and the closing
    // kNoSound makes 1902. This is an ASSERT because the loop below indexes the events and would
    // run past the end of a shorter list.
    ASSERT_EQ(speaker_.events.size(), 1902u) << kind;
    for (unsigned i = 0; i <= 1900; ++i) ASSERT_EQ(speaker_.events[i], (Event{Event::kSound, 100 + i}));
    EXPECT_EQ(speaker_.events.back().kind, Event::kNoSound);
  }
}

TEST_F(BeepTest, RefusalToneIgnoresTheSwitch) {
  // The refusal tone must be heard even with the switch off, unlike the tones of Beep.
  SoundOn = 0;
  RefusalTone();
  EXPECT_EQ(speaker_.events, (std::vector<Event>{{Event::kSound, 220}, {Event::kDelay, 200}, {Event::kNoSound, 0}}));
}

TEST(Utils, AlertKindStartsAtTheSweep) { EXPECT_EQ(AlertKind, 100); }

TEST(Utils, FileTests) {
  test::TempDir dir;
  // The names in the table are relative, so the lookups only work from inside the folder.
  dir.ChangeInto();
  test::WriteFile(dir.File("KADE.CFG"), "x");
  test::WriteFile(dir.File("dbf001.dbf"), "x");
  // A folder whose name looks like a data file: it must count neither as found nor as something
  // that opens.
  mkdir(dir.File("DBF003.DBF").c_str(), 0755);
  mkdir(dir.File("SUB").c_str(), 0755);
  test::WriteFile(dir.File("SUB/LOGO_LST.TXT"), "x");
  struct Row {
    const char* name;
    bool found, opens;
  } rows[] = {
      {"KADE.CFG", true, true},
      {"kade.cfg", true, true},
      {"DBF001.DBF", true, true},
      {"DBF???.DBF", true, false},
      {"DBF003.DBF", false, false},
      {"SUB", false, false},
      {"sub\\logo_lst.txt", true, true},
      {"SUB/LOGO_LST.TXT", true, true},
      {"MISSING.TXT", false, false},
      {"NOSUCH\\KADE.CFG", false, false},
      {"", false, false},
      {"SUB\\", false, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(FileFound(r.name), r.found) << r.name;
    EXPECT_EQ(FileOpens(r.name), r.opens) << r.name;
  }
}

TEST(Utils, ValidPathChars) {
  EXPECT_TRUE(ValidPathChars(""));
  EXPECT_TRUE(ValidPathChars("c:\\ra\\msgbase\\"));
  EXPECT_TRUE(ValidPathChars("AZaz09!#$%&()-.:@\\^_`{}~"));
  // Each bad character stands between two good ones, so a check of only the first or last
  // character would not pass.
  for (char bad : std::string(" /*?'+,;=[]\"<>|\t")) EXPECT_FALSE(ValidPathChars(std::string("A") + bad + "B")) << bad;
  // The counter is an int because a char could not count up to 256. Where char is signed these
  // values are negative, and they must be refused all the same.
  for (int c = 128; c < 256; ++c) EXPECT_FALSE(ValidPathChars(std::string(1, static_cast<char>(c)))) << c;
  // The explicit length of 2 keeps the NUL inside the view; without it the text would end after
  // the A and be valid.
  EXPECT_FALSE(ValidPathChars(std::string_view("A\0", 2)));
}

TEST(Utils, BitIsSet) {
  EXPECT_TRUE(BitIsSet(0x01, 0));
  EXPECT_FALSE(BitIsSet(0x01, 1));
  EXPECT_TRUE(BitIsSet(0x40, 6));
  EXPECT_TRUE(BitIsSet(0x80, 7));
  EXPECT_FALSE(BitIsSet(0x7F, 7));
  // Bit numbers outside 0 to 7 give false even when the whole byte is set.
  EXPECT_FALSE(BitIsSet(0xFF, 8));
  EXPECT_FALSE(BitIsSet(0xFF, -1));
}

TEST(Utils, XorWithKey) {
  EXPECT_EQ(XorWithKey("", "key"), "");
  EXPECT_EQ(XorWithKey("text", ""), "text");
  // The 4th byte uses the key's 1st again.
  EXPECT_EQ(XorWithKey(std::string("\0\0\0\0\0", 5), "abc"), "abcab");
  // A character equal to its key character becomes a 0 byte, so scrambled text can hold NULs and
  // must be handled by length, not as a C string.
  EXPECT_EQ(XorWithKey("A", "A"), std::string(1, '\0'));
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // XOR with the same key twice restores the text. The keys include one longer than the short
  // texts and one with bytes above 127, and one text holds all 256 byte values.
  for (std::string_view key : {"K", "abc", "\x01\xFF\x80", "a long key longer than the text"}) {
    for (const std::string& text : {std::string("Hello, sysop"), all, std::string("x")}) {
      std::string scrambled = XorWithKey(text, key);
      EXPECT_EQ(scrambled.size(), text.size());
      EXPECT_EQ(XorWithKey(scrambled, key), text);
    }
  }
}

TEST(Utils, Trim) {
  struct Row {
    const char* text;
    const char* left;
    const char* right;
    const char* both;
  } rows[] = {
      {"", "", "", ""},
      {"    ", "", "", ""},
      {"  a b  ", "a b  ", "  a b", "a b"},
      {"x", "x", "x", "x"},
      {"\ta \t", "\ta \t", "\ta \t", "\ta \t"},  // only blanks go
      {" \t ", "\t ", " \t", "\t"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(TrimLeft(r.text), r.left) << '[' << r.text << ']';
    EXPECT_EQ(TrimRight(r.text), r.right) << '[' << r.text << ']';
    EXPECT_EQ(TrimBoth(r.text), r.both) << '[' << r.text << ']';
  }
}

// PadNumber5 right-aligns in five columns, which the largest 16-bit value, 65535, fills exactly.
// NumberText must also manage INT32_MIN, whose positive counterpart does not fit in 32 bits.
TEST(Utils, Numbers) {
  EXPECT_EQ(PadNumber5(0), "    0");
  EXPECT_EQ(PadNumber5(7), "    7");
  EXPECT_EQ(PadNumber5(1234), " 1234");
  EXPECT_EQ(PadNumber5(65535), "65535");
  EXPECT_EQ(NumberText(0), "0");
  EXPECT_EQ(NumberText(-42), "-42");
  EXPECT_EQ(NumberText(INT32_MAX), "2147483647");
  EXPECT_EQ(NumberText(INT32_MIN), "-2147483648");
}

}  // namespace
}  // namespace kade
