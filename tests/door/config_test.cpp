/*
 * Follows the door's configuration file through reading, correcting and writing. Twelve value
 * lines are turned into a ConfigRecord, with bad numbers replaced and long texts cut, and
 * WriteConfig puts them back followed by a fixed trailer. The record remembers the file it came
 * from, which is why ReadConfig must run before WriteConfig. Most tests write a file as text, read
 * it through ReadConfig and look at the record or at the bytes written back. The failure cases
 * make sure an existing file survives whatever goes wrong.
 */
#include "door/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "platform/runtime/runtime.h"
#include "tests/door/doorfiles_support.h"
#include "tests/support/test_support.h"

namespace kade {
namespace {

using test::DoorFixture;
using test::FolderNames;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Twelve value lines as a sysop might have them, CR LF ended, then a short trailer.
std::vector<std::string> SampleLines() {
  // clang-format off
  return {"7",  "My BBS", "Jane Sysop", "12", "d:\\bbs\\msg\\", "dsz.com CON port 2 sz", "1", "3",
          "d:\\bbs\\",  "d:\\bbs\\kade\\", "d:\\bbs\\net\\", "d:\\bbs\\log\\bbs.log"};
  // clang-format on
}

// The last line gets its line end too, so more text can be appended directly after the values.
std::string Join(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string text;
  for (const auto& line : lines) text += line + end;
  return text;
}

// Tests use the bare name KADE.CFG, so each one moves into its own empty folder first.
class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_.ChangeInto(); }
  // The EXPECT_TRUE holds the rule that ReadConfig returns true for a file that was already there.
  // The returned record is tied to KADE.CFG, so a test can pass it straight to WriteConfig.
  ConfigRecord ReadText(const std::string& text) {
    WriteFile(dir_.File("KADE.CFG"), text);
    ConfigRecord config;
    EXPECT_TRUE(ReadConfig("KADE.CFG", config));
    return config;
  }
  TempDir dir_;
};

TEST_F(ConfigFileTest, MissingFileIsCreatedWithDefaults) {
  ConfigRecord config;
  // A value from earlier use must not survive: a missing file resets the record to the defaults as
  // well as writing them.
  config.bbsName = "left over";
  // False means that the file was missing and has just been created, not that reading failed;
  // failures are thrown as RunError.
  EXPECT_FALSE(ReadConfig("KADE.CFG", config));
  EXPECT_EQ(ReadFile(dir_.File("KADE.CFG")), DoorFixture("kade_cfg_defaults.txt"));
  EXPECT_EQ(config.bbsName, "The Kade-Door BBS");
  EXPECT_EQ(config.bbsType, 2);
  EXPECT_EQ(config.fileName, "KADE.CFG");
  // Reading the new file back gives the same record.
  ConfigRecord again;
  EXPECT_TRUE(ReadConfig("KADE.CFG", again));
  EXPECT_EQ(FormatConfig(again), FormatConfig(config));
}

TEST_F(ConfigFileTest, NewFileNameIsUpperCase) {
  ConfigRecord config;
  EXPECT_FALSE(ReadConfig("kade.cfg", config));
  // The file was asked for in lower case, and only the upper-case name may appear.
  EXPECT_EQ(FolderNames(dir_.path()), std::vector<std::string>{"KADE.CFG"});
}

TEST_F(ConfigFileTest, ReadsEveryValue) {
  // The dashes follow the twelfth value and must not disturb the log file name before them.
  ConfigRecord c = ReadText(Join(SampleLines()) + "-----\r\n");
  EXPECT_EQ(c.firmAreaBoard, 7);
  EXPECT_EQ(c.bbsName, "My BBS");
  EXPECT_EQ(c.sysopName, "Jane Sysop");
  EXPECT_EQ(c.bbsAreaBoard, 12);
  EXPECT_EQ(c.messageBasePath, "d:\\bbs\\msg\\");
  EXPECT_EQ(c.downloadCommand, "dsz.com CON port 2 sz");
  EXPECT_EQ(c.fax, 1);
  EXPECT_EQ(c.bbsType, 3);
  EXPECT_EQ(c.bbsPath, "d:\\bbs\\");
  EXPECT_EQ(c.txtPath, "d:\\bbs\\kade\\");
  EXPECT_EQ(c.netmailPath, "d:\\bbs\\net\\");
  EXPECT_EQ(c.logFile, "d:\\bbs\\log\\bbs.log");
}

// One line of the sample replaced, and what the record must then hold.
struct LineCase {
  const char* name;
  int line;  // 1-based
  std::string text;
  std::function<void(const ConfigRecord&)> check;
};

TEST_F(ConfigFileTest, LineCases) {
  const std::string longPath(100, 'p');
  // A board is a number reduced to a byte: 300 - 256 gives 44 and -1 gives 255, while text that is
  // no number gives 0. The type falls back to 2 when it is out of range or unreadable; "3 " fails
  // because a trailing blank spoils the number, whereas a leading one is skipped. Fax is compared
  // as text, so "01" and "1 " are not on. Paths are cut at 80 characters and the command at 40,
  // but blanks in names are kept.
  const LineCase cases[] = {
      {"type 5", 8, "5", [](auto& c) { EXPECT_EQ(c.bbsType, 2); }},
      {"type 0", 8, "0", [](auto& c) { EXPECT_EQ(c.bbsType, 2); }},
      {"type word", 8, "two", [](auto& c) { EXPECT_EQ(c.bbsType, 2); }},
      {"type trailing blank", 8, "3 ", [](auto& c) { EXPECT_EQ(c.bbsType, 2); }},
      {"type leading blank", 8, " 3", [](auto& c) { EXPECT_EQ(c.bbsType, 3); }},
      {"type 4", 8, "4", [](auto& c) { EXPECT_EQ(c.bbsType, 4); }},
      {"board 300", 1, "300", [](auto& c) { EXPECT_EQ(c.firmAreaBoard, 44); }},
      {"board -1", 1, "-1", [](auto& c) { EXPECT_EQ(c.firmAreaBoard, 255); }},
      {"board empty", 4, "", [](auto& c) { EXPECT_EQ(c.bbsAreaBoard, 0); }},
      {"board letters", 4, "1a", [](auto& c) { EXPECT_EQ(c.bbsAreaBoard, 0); }},
      {"board of 255 digits and more", 1, std::string(300, '1'), [](auto& c) { EXPECT_EQ(c.firmAreaBoard, 0); }},
      {"long path cut", 9, longPath, [&](auto& c) { EXPECT_EQ(c.bbsPath, std::string(80, 'p')); }},
      {"long command cut", 6, std::string(50, 'd'),
       [](auto& c) { EXPECT_EQ(c.downloadCommand, std::string(40, 'd')); }},
      {"fax with blank", 7, "1 ", [](auto& c) { EXPECT_EQ(c.fax, 0); }},
      {"fax 01", 7, "01", [](auto& c) { EXPECT_EQ(c.fax, 0); }},
      {"fax word", 7, "yes", [](auto& c) { EXPECT_EQ(c.fax, 0); }},
      {"blanks kept in texts", 2, "  Spaced BBS  ", [](auto& c) { EXPECT_EQ(c.bbsName, "  Spaced BBS  "); }},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    auto lines = SampleLines();
    // The table counts lines from 1 as the file does, the vector from 0. The lines are built anew
    // for each case, so one change does not carry over to the next.
    lines[tc.line - 1] = tc.text;
    tc.check(ReadText(Join(lines)));
  }
}

TEST_F(ConfigFileTest, ShortFileReadsEmptyLinesAndWritesAllTwentyEight) {
  auto lines = SampleLines();
  // Keeps the values up to the message base path. The missing seven read as empty lines and so
  // follow the rules for empty values: fax 0 and type 2.
  lines.resize(5);
  ConfigRecord c = ReadText(Join(lines));
  EXPECT_EQ(c.messageBasePath, "d:\\bbs\\msg\\");
  EXPECT_EQ(c.downloadCommand, "");
  EXPECT_EQ(c.fax, 0);
  EXPECT_EQ(c.bbsType, 2);
  EXPECT_EQ(c.logFile, "");
  WriteConfig(c);
  std::string written = ReadFile(dir_.File("KADE.CFG"));
  std::string expected = Join({"7", "My BBS", "Jane Sysop", "12", "d:\\bbs\\msg\\", "", "0", "2", "", "", "", ""});
  std::string defaults = DoorFixture("kade_cfg_defaults.txt");
  // The trailer is the one of the defaults file: everything from line 13 on.
  std::size_t trailer = 0;
  for (int i = 0; i < 12; ++i) trailer = defaults.find("\r\n", trailer) + 2;
  EXPECT_EQ(written, expected + defaults.substr(trailer));
}

TEST_F(ConfigFileTest, WriteReplacesExtraCommentLinesByTheTrailer) {
  ConfigRecord c = ReadText(Join(SampleLines()) + "my own note\r\nanother\r\n\x1a");
  WriteConfig(c);
  ConfigRecord defaults;
  // A fresh record formatted in memory supplies the standard trailer, which starts at the first
  // run of dashes.
  std::string standard = FormatConfig(defaults);
  std::string written = ReadFile(dir_.File("KADE.CFG"));
  EXPECT_EQ(written, Join(SampleLines()) + standard.substr(standard.find("-----")));
  EXPECT_EQ(written.find("my own note"), std::string::npos);
}

TEST_F(ConfigFileTest, UnixLineEndsAndEndOfFileMarkAreRead) {
  ConfigRecord c = ReadText(Join(SampleLines(), "\n"));
  EXPECT_EQ(c.bbsName, "My BBS");
  EXPECT_EQ(c.logFile, "d:\\bbs\\log\\bbs.log");
  // The 0x1A byte ends the text as it does under DOS, so the line after it is not taken as the
  // third value and the sysop name stays empty.
  c = ReadText(
      "5\r\nBBS\r\n\x1a"
      "ignored\r\n");
  EXPECT_EQ(c.firmAreaBoard, 5);
  EXPECT_EQ(c.sysopName, "");
}

TEST_F(ConfigFileTest, UnreadableFileIsAnErrorAndNotReplaced) {
  // A folder where the file should be: it exists, so it must not be written over.
  ASSERT_EQ(mkdir(dir_.File("KADE.CFG").c_str(), 0755), 0);
  ConfigRecord c;
  // The error is caught by hand rather than with EXPECT_THROW because its code matters too.
  try {
    ReadConfig("KADE.CFG", c);
    FAIL() << "no run-time error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 5);
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("KADE.CFG")));
}

TEST_F(ConfigFileTest, FailedWriteKeepsTheOldFile) {
  const std::string old = Join(SampleLines());
  ConfigRecord c = ReadText(old);
  c.downloadCommand = "changed";
  {
    // The disk is full: nothing past 10 bytes can be written.
    test::FileSizeLimit full(10);
    EXPECT_THROW(WriteConfig(c), RunError);
  }
  EXPECT_EQ(ReadFile(dir_.File("KADE.CFG")), old);
  // A failed write must not leave a half-written helper file beside the old one.
  EXPECT_EQ(FolderNames(dir_.path()), std::vector<std::string>{"KADE.CFG"});

  // A read-only file is refused, as DOS refuses it, whoever runs the program.
  chmod(dir_.File("KADE.CFG").c_str(), 0444);
  EXPECT_THROW(WriteConfig(c), RunError);
  EXPECT_EQ(ReadFile(dir_.File("KADE.CFG")), old);

  // A read-only folder (not a barrier for root, whom nothing stops there).
  chmod(dir_.File("KADE.CFG").c_str(), 0644);
  if (geteuid() != 0) {
    chmod(dir_.path().c_str(), 0555);
    EXPECT_THROW(WriteConfig(c), RunError);
    // The folder has to be writable again, or the temporary folder could not be emptied at the
    // end.
    chmod(dir_.path().c_str(), 0755);
    EXPECT_EQ(ReadFile(dir_.File("KADE.CFG")), old);
  }
  EXPECT_EQ(FolderNames(dir_.path()), std::vector<std::string>{"KADE.CFG"});
}

TEST_F(ConfigFileTest, WriteKeepsTheSpellingOfAnExistingFile) {
  // The file exists in lower case and is asked for in upper case. Writing must go back to that
  // same file, or the folder would end up with two configurations.
  WriteFile(dir_.File("kade.cfg"), Join(SampleLines()));
  ConfigRecord c;
  EXPECT_TRUE(ReadConfig("KADE.CFG", c));
  c.fax = 0;
  WriteConfig(c);
  EXPECT_EQ(FolderNames(dir_.path()), std::vector<std::string>{"kade.cfg"});
  EXPECT_NE(ReadFile(dir_.File("kade.cfg")).find("\r\n0\r\n3\r\n"), std::string::npos);
}

// Leading blanks and a sign are allowed, but trailing characters, hexadecimal and anything outside
// 32 bits are not.
TEST(ConfigTextToInteger, Conversions) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      // clang-format off
      {"0", true, 0},       {"  42", true, 42},   {"+5", true, 5},           {"-7", true, -7},
      {"", false, 0},       {"   ", false, 0},    {"-", false, 0},           {"4 ", false, 0},
      {"1 2", false, 0},    {"0x10", false, 0},   {"2147483647", true, 2147483647},
      {"2147483648", false, 0}, {"-2147483648", true, INT32_MIN}, {"99999999999999999999", false, 0},
      // clang-format on
  };
  for (const auto& c : cases) {
    // Starting from 123 shows that a failed conversion sets the value to 0 instead of leaving it
    // as it was.
    int32_t value = 123;
    EXPECT_EQ(ConfigTextToInteger(c.text, value), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
  // 256 is a valid number whose low byte happens to be 0, while "ab" gives 0 because the
  // conversion fails. The caller can't tell the two apart.
  EXPECT_EQ(ConfigTextToByte("256"), 0);
  EXPECT_EQ(ConfigTextToByte("300"), 44);
  EXPECT_EQ(ConfigTextToByte("ab"), 0);
}

}  // namespace
}  // namespace kade
