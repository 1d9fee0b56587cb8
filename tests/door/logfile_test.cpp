// The log file as the viewer reads it: line ends, Ctrl-Z, long lines, blocks, the count in
// slices, lines by position, following the file as the BBS writes it, and finding text.
#include "door/logfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace {

using kade::LogFile;
using kade::test::ReadFile;
using kade::test::TempDir;
using kade::test::WriteFile;

std::vector<std::string> AllLines(LogFile& log) {
  log.CountAll();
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
      {"one\ntwo", {"one", "two"}},                    // a last line without its end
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
  // A file cut after opening shows empty lines instead of failing, until Refresh sees it.
  WriteFile(dir.File("BBS.LOG"), "a\r\nb\r\n");
  ASSERT_EQ(log.Open(dir.File("BBS.LOG")), 0);
  WriteFile(dir.File("BBS.LOG"), "");
  EXPECT_EQ(log.LineCount(), 2u);
  EXPECT_EQ(log.Line(1), "");
  EXPECT_EQ(log.Refresh(), LogFile::Change::kRestarted);
  EXPECT_EQ(log.LineCount(), 0u);
}

// Every line found by walking the positions, back from the end and forward from the
// start, is the line the count found, with its number and its text.
TEST(LogFile, LinesByPositionAreTheCountedLines) {
  const std::string tenMegabytes(10u << 20, 'L');
  const std::string cases[] = {
      "",
      "one",
      "one\r\ntwo\r\n",
      "a\rb\n\nc\r\n\r\n",
      "\r\r\n\n\r",
      "x\r\ny\x1Agarbage\r\nmore",
      std::string("nul \0 byte\r\n\xB0\xB1\xB2\xDB graphics\r\n", 28),
      "short\r\n" + tenMegabytes + "\r\nafter\r\n",
      "before\n" + tenMegabytes,  // the last line without its end
  };
  for (const std::string& bytes : cases) {
    TempDir dir;
    WriteFile(dir.File("BBS.LOG"), bytes);
    LogFile log;
    ASSERT_EQ(log.Open(dir.File("BBS.LOG")), 0);
    log.CountAll();
    std::vector<uint32_t> starts;
    for (uint32_t i = 0; i < log.LineCount(); ++i) starts.push_back(log.LineStart(i));
    const std::string what = bytes.substr(0, 24);
    std::vector<uint32_t> back;
    for (uint32_t p = log.TextEnd(); log.LineBefore(p, p);) back.insert(back.begin(), p);
    EXPECT_EQ(back, starts) << what;
    std::vector<uint32_t> forth;
    if (!starts.empty())
      for (uint32_t p = 0;;) {
        forth.push_back(p);
        if (!log.LineAfter(p, p)) break;
      }
    EXPECT_EQ(forth, starts) << what;
    for (uint32_t i = 0; i < starts.size(); ++i) {
      EXPECT_EQ(log.LineAt(starts[i]), log.Line(i)) << what << " line " << i;
      EXPECT_EQ(log.LineNumberAt(starts[i]), i) << what;
    }
    if (bytes.size() > tenMegabytes.size()) {
      EXPECT_EQ(log.LongestLine(), kade::kMaxLogLine);
    }
  }
}

// A log larger than the first stretch: opening counts only that much, the last lines are
// there by position at once (a DOS end mark after them ends the text), and counting the
// rest in slices of any size gives what one count gives, a CR LF cut by a slice included.
TEST(LogFile, CountsOnInSlicesAndReachesTheEndByPosition) {
  std::string bytes;
  for (int i = 0; bytes.size() < LogFile::kFirstStretch - 40; ++i)
    bytes += "> NODE " + std::to_string(i % 9) + " entry " + std::to_string(i) + "\r\n";
  bytes += std::string(LogFile::kFirstStretch - 1 - bytes.size(), '-') + "\r\n";  // CR last, LF first of the rest
  for (int i = 0; i < 500; ++i) bytes += (i % 2 ? "tail " : "TAIL ") + std::to_string(i) + (i % 3 ? "\r\n" : "\n");
  TempDir dir;
  WriteFile(dir.File("BBS.LOG"), bytes + "\x1A");
  LogFile whole;
  ASSERT_EQ(whole.Open(dir.File("BBS.LOG")), 0);
  whole.CountAll();
  ASSERT_TRUE(whole.Counted());
  EXPECT_EQ(whole.TextEnd(), bytes.size());
  for (uint32_t slice : {1u, 7u, 4096u}) {
    LogFile log;
    ASSERT_EQ(log.Open(dir.File("BBS.LOG")), 0);
    EXPECT_FALSE(log.Counted());
    EXPECT_LE(log.CountedBytes(), LogFile::kFirstStretch);
    // The last line before the count is there.
    uint32_t last = 0;
    ASSERT_TRUE(log.LineBefore(log.TextEnd(), last));
    EXPECT_EQ(log.LineAt(last), "tail 499");
    while (log.CountSome(slice)) {
    }
    EXPECT_EQ(log.LineCount(), whole.LineCount()) << slice;
    EXPECT_EQ(log.LongestLine(), whole.LongestLine()) << slice;
    EXPECT_EQ(log.LineNumberAt(last), whole.LineCount() - 1) << slice;
    for (uint32_t i = whole.LineCount() - 600; i < whole.LineCount(); ++i) ASSERT_EQ(log.Line(i), whole.Line(i)) << i;
  }
}

// What the BBS does to its log while the viewer has it open, step by step.
TEST(LogFile, FollowsTheFileAsTheBbsWritesIt) {
  using Change = LogFile::Change;
  TempDir dir;
  const std::string name = dir.File("BBS.LOG");
  auto append = [&](const std::string& more) { WriteFile(name, ReadFile(name) + more); };
  WriteFile(name, "one\r\ntwo\r");
  LogFile log;
  ASSERT_EQ(log.Open(name), 0);
  struct Step {
    const char* what;
    std::function<void()> act;
    Change change;
    std::vector<std::string> lines;
  } steps[] = {
      {"nothing", [] {}, Change::kNone, {"one", "two"}},
      {"the LF of a CR LF comes later", [&] { append("\nthree"); }, Change::kGrew, {"one", "two", "three"}},
      {"the last line grows", [&] { append(" and more\r\n"); }, Change::kGrew, {"one", "two", "three and more"}},
      {"cut and written anew (copytruncate)", [&] { WriteFile(name, "new\r\n"); }, Change::kRestarted, {"new"}},
      {"rewritten, as long as before", [&] { WriteFile(name, "NEW\r\n"); }, Change::kRestarted, {"NEW"}},
      {"removed: what was read stays", [&] { std::filesystem::remove(name); }, Change::kNone, {"NEW"}},
      {"a new file at the name", [&] { WriteFile(name, "fresh\r\nlog\r\n"); }, Change::kRestarted, {"fresh", "log"}},
      {"replaced by a rename",
       [&] {
         WriteFile(dir.File("NEW.LOG"), "renamed\r\n");
         std::filesystem::rename(dir.File("NEW.LOG"), name);
       },
       Change::kRestarted,
       {"renamed"}},
      {"a folder at the name: said once",
       [&] {
         std::filesystem::remove(name);
         std::filesystem::create_directory(name);
       },
       Change::kUnreadable,
       {"renamed"}},
      {"still a folder", [] {}, Change::kNone, {"renamed"}},
      {"a file again",
       [&] {
         std::filesystem::remove(name);
         WriteFile(name, "back\r\n");
       },
       Change::kRestarted,
       {"back"}},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(log.Refresh(), s.change) << s.what;
    EXPECT_EQ(AllLines(log), s.lines) << s.what;
  }
}

TEST(LogFile, FindsTextCaseBlindForwardAndBackward) {
  std::string bytes =
      "> 01 Dec NODE 1 Connect\r\n"                                        // line 0
      "> 01 Dec node 2 User logged in: Jan\r\n"                            // line 1
      "\r\n"                                                               // line 2
      "> 01 Dec NODE 3 \x8E\x99\x9A m\x84rchen\r\n"                        // line 3: ÄÖÜ märchen
      + std::string(kade::kMaxLogLine, ' ') + "hidden beyond the cut\r\n"  // line 4
      + "> 01 Dec Node 2 Logged off\r\n";                                  // line 5
  TempDir dir;
  WriteFile(dir.File("BBS.LOG"), bytes);
  LogFile log;
  ASSERT_EQ(log.Open(dir.File("BBS.LOG")), 0);
  log.CountAll();
  struct Case {
    const char* text;
    uint32_t fromLine;
    bool forward;
    int line;  // -1: not found
    uint32_t column;
  } cases[] = {
      {"NODE 2", 0, true, 1, 9},    {"node 2", 2, true, 5, 9},                    // from a later line on
      {"node 2", 5, true, 5, 9},                                                  // the line it starts from counts
      {"node 2", 5, false, 1, 9},                                                 // backward: the lines before it
      {"node 2", 1, false, -1, 0},  {"\x84\x94\x81 M\x8ERCHEN", 0, true, 3, 16},  // äöü MÄRCHEN: code page 437 letters
      {"hidden", 0, true, -1, 0},                                                 // beyond what the line shows
      {"connect", 5, false, 0, 16}, {"nowhere", 0, true, -1, 0},
  };
  for (const Case& c : cases) {
    uint32_t start = 0, column = 0;
    const LogFile::Found f = log.Find(c.text, log.LineStart(c.fromLine), c.forward, nullptr, start, column);
    if (c.line < 0) {
      EXPECT_EQ(f, LogFile::Found::kNo) << c.text;
      continue;
    }
    ASSERT_EQ(f, LogFile::Found::kYes) << c.text;
    EXPECT_EQ(log.LineNumberAt(start), static_cast<uint32_t>(c.line)) << c.text;
    EXPECT_EQ(column, c.column) << c.text;
  }
  uint32_t start = 0, column = 0;
  EXPECT_EQ(log.Find(
                "node", 0, true, [] { return true; }, start, column),
            LogFile::Found::kStopped);
}

// A text cut by the stretches a search reads at once is found, both ways.
TEST(LogFile, FindsTextAcrossTheStretchesOfASearch) {
  std::string bytes(3u << 20, 'x');
  for (size_t i = 80; i < bytes.size(); i += 81) bytes[i] = '\n';
  const size_t at = (1u << 20) - 3;  // "needle" from 3 bytes before a stretch's end
  bytes.replace(at, 6, "needle");
  bytes[at - 1] = bytes[at + 6] = '\n';
  TempDir dir;
  WriteFile(dir.File("BBS.LOG"), bytes);
  LogFile log;
  ASSERT_EQ(log.Open(dir.File("BBS.LOG")), 0);
  uint32_t start = 0, column = 0;
  ASSERT_EQ(log.Find("NEEDLE", 0, true, nullptr, start, column), LogFile::Found::kYes);
  EXPECT_EQ(start, at);
  ASSERT_EQ(log.Find("needle", log.TextEnd(), false, nullptr, start, column), LogFile::Found::kYes);
  EXPECT_EQ(start, at);
}

}  // namespace
