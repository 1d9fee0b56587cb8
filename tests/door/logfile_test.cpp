// The log file as the viewer reads it: line ends, Ctrl-Z, long lines, blocks.
#include "door/logfile.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

using kade::LogFile;
using kade::test::TempDir;
using kade::test::WriteFile;

std::vector<std::string> AllLines(LogFile& log) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < log.LineCount(); ++i) out.push_back(log.Line(i));
  return out;
}

TEST(LogFile, LineEndsAndTheEndOfTheText) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo", {"one", "two"}},                  // a last line without its end
      {"a\rb\n\nc\r\n\r\n", {"a", "b", "", "c", ""}},  // CR alone, empty lines
      {"x\r\ny\x1Agarbage\r\nmore", {"x", "y"}},       // Ctrl-Z ends the text
      {"\x1B[2J\x07\r\n", {"\x1B[2J\x07"}},            // control bytes are kept as text
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir.File("BBS.LOG"), c.bytes);
    LogFile log;
    ASSERT_EQ(log.Open(dir.File("BBS.LOG")), 0);
    EXPECT_EQ(AllLines(log), c.lines) << c.bytes;
    EXPECT_EQ(log.Line(log.LineCount()), "");
  }
}

// The line ends and the Ctrl-Z are found at every place of the sixteen bytes the scan
// compares at once: lines of 0 to 40 characters with every kind of end, a Ctrl-Z last.
TEST(LogFile, LineEndsAtEveryPlaceOfTheScansBlocks) {
  const char* const ends[] = {"\r\n", "\n", "\r"};
  for (int zAt = 0; zAt < 3; ++zAt) {
    std::string bytes;
    std::vector<std::string> lines;
    for (int length = 0; length <= 40; ++length) {
      std::string line;
      for (int k = 0; k < length; ++k) line += static_cast<char>('a' + (k + length) % 26);
      bytes += line + ends[length % 3];
      lines.push_back(line);
    }
    bytes += std::string(static_cast<size_t>(zAt), 'z') + "\x1A" + "never shown\r\n";
    if (zAt > 0) lines.push_back(std::string(static_cast<size_t>(zAt), 'z'));
    TempDir dir;
    WriteFile(dir.File("BBS.LOG"), bytes);
    LogFile log;
    ASSERT_EQ(log.Open(dir.File("BBS.LOG")), 0);
    EXPECT_EQ(AllLines(log), lines) << "Ctrl-Z after " << zAt << " characters";
    EXPECT_EQ(log.LongestLine(), 40u);
  }
}

TEST(LogFile, LongestLineAndCutLines) {
  TempDir dir;
  std::string wide(kade::kMaxLogLine + 100, 'w');
  WriteFile(dir.File("BBS.LOG"), "short\r\n" + std::string(90, 'x') + "\r\n" + wide + "\r\nend");
  LogFile log;
  ASSERT_EQ(log.Open(dir.File("BBS.LOG")), 0);
  EXPECT_EQ(log.LineCount(), 4u);
  EXPECT_EQ(log.LongestLine(), kade::kMaxLogLine);
  EXPECT_EQ(log.Line(2), wide.substr(0, kade::kMaxLogLine));
  EXPECT_EQ(log.Line(3), "end");
}

TEST(LogFile, ManyBlocksReadInAnyOrder) {
  TempDir dir;
  std::string text;
  const uint32_t n = LogFile::kLinesPerBlock * (LogFile::kCachedBlocks + 3) + 7;
  for (uint32_t i = 0; i < n; ++i) text += "line " + std::to_string(i) + (i % 3 == 0 ? "\n" : "\r\n");
  WriteFile(dir.File("BBS.LOG"), text);
  LogFile log;
  ASSERT_EQ(log.Open(dir.File("BBS.LOG")), 0);
  ASSERT_EQ(log.LineCount(), n);
  for (uint32_t i : {n - 1, 0u, 64u, 63u, 65u, n / 2, 1u, n - 64, 700u, 128u})
    EXPECT_EQ(log.Line(i), "line " + std::to_string(i)) << i;
}

TEST(LogFile, MissingFileAndLaterChanges) {
  TempDir dir;
  LogFile log;
  EXPECT_EQ(log.Open(dir.File("NONE.LOG")), 2);
  EXPECT_FALSE(log.IsOpen());
  EXPECT_EQ(log.LineCount(), 0u);
  // Lines appended after opening are not shown; a file cut after opening shows empty lines
  // instead of failing.
  WriteFile(dir.File("BBS.LOG"), "a\r\nb\r\n");
  ASSERT_EQ(log.Open(dir.File("BBS.LOG")), 0);
  WriteFile(dir.File("BBS.LOG"), "");
  EXPECT_EQ(log.LineCount(), 2u);
  EXPECT_EQ(log.Line(1), "");
}

}  // namespace
