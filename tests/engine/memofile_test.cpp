// The memo file in both layouts: the bytes a save writes, block allocation and reuse,
// word wrap and line ends on loading, memos of other writers and damaged memo files.
#include "engine/memofile.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "engine/engine_errors.h"
#include "tests/engine/dbf_fixtures.h"

namespace kade {
namespace {

using test::ErrorReport;
using test::Le32;
using test::Le32At;
using test::ReadFile;
using test::RunErrorOf;
using test::WriteFile;

// The start of a second-layout memo block.
const std::string kMark("\xFF\xFF\x08\x00", 4);

std::string Block(std::string content) {
  content.resize(512, '\0');
  return content;
}

// A memo object that records its errors.
struct RecordingMemo {
  RecordingMemo(const std::string& name, uint8_t version)
      : memo(name, version, [this](uint16_t code, uint16_t context) { errors.emplace_back(code, context); }) {
    memo.Open();
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (int i = 0; i < memo.LineCount(); ++i) out.push_back(memo.GetLine(i));
    return out;
  }
  std::vector<ErrorReport> errors;
  MemoFile memo;
};

class MemoFileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.ChangeInto(); }
  std::string Bytes() { return ReadFile(dir.File("M.DBT")); }
  // A first-layout file as DbfCreator writes it.
  void NewFirstLayout() { WriteFile(dir.File("M.DBT"), Block(Le32(1) + std::string(4, '\0') + "M") + "\x1A"); }
  // A second-layout file with an empty free list (it points at the end of the file).
  void NewSecondLayout() { WriteFile(dir.File("M.DBT"), Block(Le32(1))); }
  test::TempDir dir;
};

// ---- First layout ------------------------------------------------------------------------

TEST_F(MemoFileTest, SavingTwoLinesIntoANewFile) {
  NewFirstLayout();
  MemoFile memo("M", 0x83);
  memo.Open();
  memo.PutLine(-1, "ABC");
  memo.PutLine(-1, "DEF");
  EXPECT_EQ(memo.Save(0), 1);
  EXPECT_EQ(memo.BlockCount(), 1);
  std::string m = Bytes();
  ASSERT_EQ(m.size(), 1024u);
  EXPECT_EQ(Le32At(m, 0), 2u);
  EXPECT_EQ(m.substr(8, 8), std::string("M\0\0\0\0\0\0\0", 8));
  EXPECT_EQ(m.substr(512), Block("ABC\x0D\x0A"
                                 "DEF\x0D\x0A\x1A\x1A"));
}

TEST_F(MemoFileTest, SavingAnEmptyListWritesNothing) {
  NewFirstLayout();
  std::string before = Bytes();
  MemoFile memo("M", 0x83);
  memo.Open();
  EXPECT_EQ(memo.Save(0), 0);
  EXPECT_EQ(memo.Save(1), 0);
  EXPECT_EQ(Bytes(), before);
}

TEST_F(MemoFileTest, EndMarksAtTheBlockBoundary) {
  // Texts of 510, 511 and 512 bytes (two lines with their end bytes).
  struct Case {
    size_t first, second;
    int blocks;
    std::string tail;  // the bytes of the last block from the end of the text on
  } cases[] = {{253, 253, 1, "\x1A\x1A"}, {253, 254, 1, "\x1A"}, {254, 254, 2, "\x1A\x1A"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + c.second + 4);
    NewFirstLayout();
    MemoFile memo("M", 0x83);
    memo.Open();
    memo.PutLine(-1, std::string(c.first, 'x'));
    memo.PutLine(-1, std::string(c.second, 'x'));
    EXPECT_EQ(memo.Save(0), 1);
    EXPECT_EQ(memo.BlockCount(), c.blocks);
    std::string m = Bytes();
    ASSERT_EQ(m.size(), 512u * (1 + c.blocks));
    EXPECT_EQ(Le32At(m, 0), 1u + c.blocks);
    std::string text = std::string(c.first, 'x') + "\x0D\x0A" + std::string(c.second, 'x') + "\x0D\x0A" + c.tail;
    EXPECT_EQ(m.substr(512, text.size()), text);
    EXPECT_EQ(m.find_first_not_of('\0', 512 + text.size()), std::string::npos);
    memo.Load(1);
    EXPECT_EQ(memo.LineCount(), 8);  // each line wraps at 70 into four
  }
}

TEST_F(MemoFileTest, LongerMemoMovesShorterStaysInPlace) {
  NewFirstLayout();
  MemoFile memo("M", 0x83);
  memo.Open();
  memo.PutLine(-1, "short");
  ASSERT_EQ(memo.Save(0), 1);
  memo.ClearLines();
  memo.PutLine(-1, std::string(250, 'y'));
  memo.PutLine(-1, std::string(250, 'z'));
  memo.PutLine(-1, std::string(250, 'w'));
  EXPECT_EQ(memo.Save(1), 2);  // needs 2 blocks, had 1: to the next free block
  EXPECT_EQ(Le32At(Bytes(), 0), 4u);
  memo.ClearLines();
  memo.PutLine(-1, "tiny");
  EXPECT_EQ(memo.Save(2), 2);  // fits into the 2 blocks it has
  EXPECT_EQ(Le32At(Bytes(), 0), 4u);
  memo.Load(2);
  EXPECT_EQ(memo.LineCount(), 1);
  EXPECT_EQ(memo.GetLine(0), "tiny");
  memo.Load(1);
  EXPECT_EQ(memo.GetLine(0), "short");  // replaced memos are never reused
}

// ---- Loading -----------------------------------------------------------------------------

TEST_F(MemoFileTest, WordWrapAndLineEnds) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
    std::vector<uint8_t> tags;
  } cases[] = {
      {"100 characters without a space",
       std::string(100, 'a') + "\x0D\x0A\x1A\x1A",
       {std::string(70, 'a'), std::string(30, 'a')},
       {0x8D, 0x0D}},
      {"wrap at the last space",
       std::string(60, 'b') + " " + std::string(20, 'c') + "\x0D\x0A\x1A",
       {std::string(60, 'b') + " ", std::string(20, 'c')},
       {0x8D, 0x0D}},
      {"wrap after a hyphen",
       std::string(65, 'd') + "-" + std::string(10, 'e') + "\x1A",
       {std::string(65, 'd') + "-", std::string(10, 'e')},
       {0x8D, 0x0D}},
      {"soft line end joins with a space", "two\x8D\x0Awords\x0D\x0A\x1A", {"two words"}, {0x0D}},
      {"soft line end after a hyphen", "half-\x8D\x0Aword\x0D\x0A\x1A", {"half-word"}, {0x0D}},
      {"soft line end after a space",
       "a \x8D\x0A"
       "b\x1A",
       {"a b"},
       {0x0D}},
      {"empty lines stay", "x\x0D\x0A\x0D\x0Ay\x0D\x0A\x1A", {"x", "", "y"}, {0x0D, 0x0D, 0x0D}},
      {"text ending at the mark", "last\x1A", {"last"}, {0x0D}},
      {"empty text of another writer", "\x1A\x1A", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir.File("M.DBT"), Block(Le32(2)) + Block(c.bytes));
    RecordingMemo m("M", 0x83);
    m.memo.Load(1);
    EXPECT_EQ(m.Lines(), c.lines);
    for (size_t i = 0; i < c.tags.size() && i < c.lines.size(); ++i) {
      m.memo.GetLine(int(i));
      EXPECT_EQ(m.memo.LastTag(), c.tags[i]) << "line " << i;
    }
    EXPECT_TRUE(m.errors.empty());
  }
}

// ---- Loading by the byte rules -------------------------------------------------------------

// The lines that the loading rules give for a memo whose first block starts `file` at
// `first` (byte by byte, as written up for Load), and how many blocks it took.
struct Expected {
  std::vector<std::pair<uint8_t, std::string>> lines;
  int blocks = 0;
};

Expected ByTheRules(const std::string& file, size_t first, bool second, int width) {
  Expected out;
  size_t at = first * 512;
  uint32_t length = 0, counted = 0;
  bool end = false;
  if (second) {
    length = Le32At(file, at + 4);
    at += 8;
    counted = 8;
    end = length == 8;
  }
  std::string line;
  // A line item holds at most 255 characters.
  auto add = [&](uint8_t tag, const std::string& text) { out.lines.emplace_back(tag, text.substr(0, 255)); };
  for (; at < file.size() && !end; ++at) {
    out.blocks = int(at / 512 - first) + 1;
    auto b = uint8_t(file[at]);
    if (b == 0x1A) {
      end = true;
      if (!line.empty()) add(0x0D, line);
      line.clear();
    } else if (b == 0x8D) {
      if (!line.empty() && line.back() != ' ' && line.back() != '-') line += ' ';
    } else if (b == 0x0D) {
      add(0x0D, line);
      line.clear();
    } else if (b != 0x0A) {
      line += char(b);
    }
    if (line.size() > size_t(width)) {
      size_t cut = line.find_last_of(" -");
      size_t keep = cut == std::string::npos ? size_t(width) : cut + 1;
      add(0x8D, line.substr(0, keep));
      line.erase(0, keep);
    }
    if (second && ++counted == length) {
      end = true;
      if (!line.empty()) add(0x0D, line);
      line.clear();
    }
  }
  return out;
}

// Random memo texts: words, blanks, hyphens, long runs without a blank, and every byte
// that ends or joins lines; the second layout may also hold a 0x1A inside its length.
std::string RandomText(std::mt19937& rng, bool second) {
  std::string text;
  size_t size = std::uniform_int_distribution<size_t>(0, 1400)(rng);
  // clang-format off
  const std::string pieces[] = {"word", " ", "-", "\x0D\x0A", "\x8D\x0A", "\x8D", "\x0D", "\x0A",
                                std::string(90, 'x'), "a b-c", std::string("\0\x7F\xFF", 3)};
  // clang-format on
  while (text.size() < size) {
    size_t pick = std::uniform_int_distribution<size_t>(0, std::size(pieces) + 2)(rng);
    text += pick < std::size(pieces) ? pieces[pick] : std::string("lorem");
    if (second && pick == 0 && rng() % 40 == 0) text += '\x1A';
  }
  return text;
}

TEST_F(MemoFileTest, LoadFollowsTheByteRulesWithAndWithoutTheReadAhead) {
  std::mt19937 rng(7);
  for (bool second : {false, true}) {
    SCOPED_TRACE(second ? "second layout" : "first layout");
    // 150 memos one after the other, over several read-ahead windows.
    std::string file = Block(Le32(1));
    std::vector<size_t> firsts;
    for (int i = 0; i < 150; ++i) {
      firsts.push_back(file.size() / 512);
      std::string text = RandomText(rng, second);
      std::string memo = second ? kMark + Le32(uint32_t(text.size() + 8)) + text : text + "\x1A\x1A";
      memo.resize((memo.size() + 511) / 512 * 512, '\0');
      file += memo;
    }
    WriteFile(dir.File("M.DBT"), file);
    RecordingMemo m("M", second ? 0x8B : 0x83);
    for (int width : {70, 1, 9, 255}) {
      m.memo.SetLineWidth(width);
      std::vector<size_t> order = firsts;
      for (int pass = 0; pass < 3; ++pass) {
        m.memo.SetReadAhead(pass < 2);
        if (pass == 1) std::reverse(order.begin(), order.end());
        if (pass == 2) std::shuffle(order.begin(), order.end(), rng);
        for (size_t first : order) {
          Expected expected = ByTheRules(file, first, second, width);
          m.memo.Load(int32_t(first));
          std::vector<std::pair<uint8_t, std::string>> got;
          for (int i = 0; i < m.memo.LineCount(); ++i) {
            std::string text = m.memo.GetLine(i);
            got.emplace_back(m.memo.LastTag(), text);
          }
          ASSERT_EQ(got, expected.lines) << "memo at " << first << ", width " << width << ", pass " << pass;
          ASSERT_EQ(m.memo.BlockCount(), expected.blocks) << "memo at " << first;
        }
      }
    }
    EXPECT_TRUE(m.errors.empty());
  }
}

// Memos of 1 to 20 blocks over more than two read-ahead stretches, loaded in file order, in
// file order with jumps to memos far away (a table whose edited memos went to the end), in
// reverse and shuffled: with the read-ahead every load gives what it gives without.
TEST_F(MemoFileTest, ReadAheadGivesTheSameMemosInAnyOrder) {
  std::mt19937 rng(11);
  std::string file = Block(Le32(1) + std::string(4, '\0') + "M");
  std::vector<int32_t> firsts;
  while (file.size() / 512 < 3 * MemoFile::kReadAheadBlocks) {
    firsts.push_back(int32_t(file.size() / 512));
    const size_t blocks = rng() % 10 == 0 ? 20 : 1 + rng() % 2;
    std::string text;
    while (text.size() + 2 < blocks * 512 - 40) text += rng() % 8 == 0 ? "\x0D\x0A" : "word ";
    std::string memo = text + "\x1A\x1A";
    memo.resize(blocks * 512, '\0');
    file += memo;
  }
  WriteFile(dir.File("M.DBT"), file);
  RecordingMemo m("M", 0x83);
  auto load = [&](int32_t first) {
    m.memo.Load(first);
    return std::make_pair(m.Lines(), m.memo.BlockCount());
  };
  std::map<int32_t, std::pair<std::vector<std::string>, int>> expected;
  for (int32_t first : firsts) expected[first] = load(first);

  std::vector<int32_t> jumps = firsts;
  for (size_t i = 5; i < jumps.size(); i += 10) jumps[i] = firsts[firsts.size() - 1 - i / 10];
  std::vector<int32_t> reversed(firsts.rbegin(), firsts.rend());
  std::vector<int32_t> shuffled = firsts;
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  const std::pair<const char*, const std::vector<int32_t>*> orders[] = {
      {"in order", &firsts}, {"with jumps", &jumps}, {"reversed", &reversed}, {"shuffled", &shuffled}};
  for (const auto& [name, order] : orders) {
    m.memo.SetReadAhead(false);
    m.memo.SetReadAhead(true);
    for (int32_t first : *order) ASSERT_EQ(load(first), expected[first]) << name << ", memo at " << first;
  }
  EXPECT_TRUE(m.errors.empty());
}

TEST_F(MemoFileTest, ReadAheadSeesTheMemoFilesOwnWritesAndItsEnd) {
  NewFirstLayout();
  RecordingMemo m("M", 0x83);
  m.memo.SetReadAhead(true);
  for (const char* text : {"one", "two", "three"}) {
    m.memo.ClearLines();
    m.memo.PutLine(-1, text);
    m.memo.Save(0);
  }
  m.memo.Load(2);
  EXPECT_EQ(m.Lines(), std::vector<std::string>{"two"});
  // Rewritten in place, and a memo added after the read-ahead was filled.
  m.memo.ClearLines();
  m.memo.PutLine(-1, "TWO");
  EXPECT_EQ(m.memo.Save(2), 2);
  m.memo.ClearLines();
  m.memo.PutLine(-1, "four");
  EXPECT_EQ(m.memo.Save(0), 4);
  m.memo.Load(2);
  EXPECT_EQ(m.Lines(), std::vector<std::string>{"TWO"});
  m.memo.Load(4);
  EXPECT_EQ(m.Lines(), std::vector<std::string>{"four"});
  // Past the end: the same reports as without the read-ahead.
  m.memo.Load(5);
  EXPECT_EQ(m.errors, (std::vector<ErrorReport>{{kErrMemoBlockRange, kCtxMemoLoad}}));
}

TEST_F(MemoFileTest, MemoSpanningBlocksAndUnpaddedLastBlock) {
  // A memo running over a block boundary, written by a program that does not pad the last
  // block.
  std::string text = std::string(300, 'p') + "\x0D\x0A" + std::string(250, 'q') + "\x0D\x0A" + "end\x1A\x1A";
  WriteFile(dir.File("M.DBT"), Block(Le32(3)) + text);
  RecordingMemo m("M", 0x83);
  m.memo.Load(1);
  EXPECT_EQ(m.memo.BlockCount(), 2);
  EXPECT_EQ(m.memo.LineCount(), 5 + 4 + 1);
  EXPECT_EQ(m.memo.GetLine(m.memo.LineCount() - 1), "end");
  EXPECT_EQ(m.memo.CountBlocks(1), 2);
  EXPECT_TRUE(m.errors.empty());
  // Saving a new memo appends at the header's next free block.
  m.memo.ClearLines();
  m.memo.PutLine(-1, "new");
  EXPECT_EQ(m.memo.Save(0), 3);
}

TEST_F(MemoFileTest, LineListOperations) {
  NewFirstLayout();
  MemoFile memo("M", 0x83);
  memo.PutLine(-1, "b");
  memo.PutLine(0, "a");  // inserted before line 0
  memo.PutLine(2, "x");  // beyond the lines: nothing
  memo.PutLine(-1, "c");
  ASSERT_EQ(memo.LineCount(), 3);
  EXPECT_EQ(memo.GetLine(0), "a");
  EXPECT_EQ(memo.GetLine(2), "c");
  EXPECT_EQ(memo.Lines().TotalSize(), 9u);
  EXPECT_EQ(RunErrorOf([&] { memo.GetLine(3); }).first, 213);
  memo.ClearLines();
  EXPECT_EQ(memo.LineCount(), 0);
}

TEST_F(MemoFileTest, MissingFileAndCaseOfTheName) {
  EXPECT_EQ(RunErrorOf([] { MemoFile memo("NONE", 0x83); }), ErrorReport(dos::kFileNotFound, kCtxMemoMissing));
  WriteFile(dir.File("lower.dbt"), Block(Le32(2)) + Block("found\x1A\x1A"));
  RecordingMemo m("LOWER", 0x83);
  m.memo.Load(1);
  EXPECT_EQ(m.Lines(), std::vector<std::string>{"found"});
}

// ---- Second layout -----------------------------------------------------------------------

TEST_F(MemoFileTest, SecondLayoutSaveWritesTheMemoHeader) {
  NewSecondLayout();
  MemoFile memo("M", 0x8B);
  memo.Open();
  memo.PutLine(-1, "ABC");
  EXPECT_EQ(memo.Save(0), 1);
  std::string m = Bytes();
  ASSERT_EQ(m.size(), 1024u);
  EXPECT_EQ(Le32At(m, 0), 2u);  // the free list points at the new end
  EXPECT_EQ(Le32At(m, 4), 0u);
  EXPECT_EQ(m.substr(512), Block(kMark + Le32(13) + "ABC\x0D\x0A"));
  memo.Load(1);
  EXPECT_EQ(memo.LineCount(), 1);
  EXPECT_EQ(memo.GetLine(0), "ABC");
}

TEST_F(MemoFileTest, SecondLayoutReleasesAndReusesRuns) {
  NewSecondLayout();
  MemoFile memo("M", 0x8B);
  memo.Open();
  memo.PutLine(-1, std::string(200, 'a'));
  memo.PutLine(-1, std::string(200, 'a'));
  memo.PutLine(-1, std::string(200, 'a'));
  ASSERT_EQ(memo.Save(0), 1);  // 8 + 606 bytes: blocks 1 and 2
  EXPECT_EQ(memo.BlockCount(), 2);
  memo.ClearLines();
  memo.PutLine(-1, "b");
  ASSERT_EQ(memo.Save(0), 3);  // block 3
  EXPECT_EQ(Le32At(Bytes(), 0), 4u);

  // Rewriting the first memo with a longer text frees blocks 1-2 and takes a run at the end.
  memo.ClearLines();
  for (int i = 0; i < 6; ++i) memo.PutLine(-1, std::string(200, 'c'));
  ASSERT_EQ(memo.Save(1), 4);
  EXPECT_EQ(memo.BlockCount(), 3);
  std::string m = Bytes();
  EXPECT_EQ(Le32At(m, 0), 1u);        // head of the free list: the released run
  EXPECT_EQ(Le32At(m, 512), 7u);      // its next: the end of the file
  EXPECT_EQ(Le32At(m, 512 + 4), 2u);  // its length

  // A one-block memo takes the run's first block and leaves the rest as a node.
  memo.ClearLines();
  memo.PutLine(-1, "d");
  ASSERT_EQ(memo.Save(0), 1);
  m = Bytes();
  EXPECT_EQ(Le32At(m, 0), 2u);
  EXPECT_EQ(Le32At(m, 1024), 7u);
  EXPECT_EQ(Le32At(m, 1024 + 4), 1u);
  memo.Load(4);
  EXPECT_EQ(memo.LineCount(), 18);
  memo.Load(1);
  EXPECT_EQ(memo.GetLine(0), "d");
}

TEST_F(MemoFileTest, SecondLayoutTextFillingItsBlocksGetsAZeroBlock) {
  NewSecondLayout();
  MemoFile memo("M", 0x8B);
  memo.Open();
  memo.PutLine(-1, std::string(250, 'f'));  // 8 + 2 x 252 = 512 bytes
  memo.PutLine(-1, std::string(250, 'f'));
  ASSERT_EQ(memo.Save(0), 1);
  EXPECT_EQ(memo.BlockCount(), 2);
  std::string m = Bytes();
  ASSERT_EQ(m.size(), 512u * 3);
  EXPECT_EQ(Le32At(m, 512 + 4), 512u);
  EXPECT_EQ(m.substr(1024), std::string(512, '\0'));
  EXPECT_EQ(memo.CountBlocks(1), 2);
  memo.Load(1);
  EXPECT_EQ(memo.LineCount(), 8);
}

TEST_F(MemoFileTest, SecondLayoutMemosOfOtherWriters) {
  // Exactly filling its block, then the extra zero block; and one without that block at the
  // very end of the file; and an empty memo (length 8).
  std::string full = kMark + Le32(512) + std::string(502, 'g') + "\x0D\x0A";
  std::string empty = Block(kMark + Le32(8));
  std::string last = kMark + Le32(512) + std::string(504, 'h');
  WriteFile(dir.File("M.DBT"), Block(Le32(6)) + full + Block("") + empty + std::string(512, '\0') + last);
  RecordingMemo m("M", 0x8B);
  m.memo.Load(1);
  EXPECT_EQ(m.memo.LineCount(), 8);
  EXPECT_EQ(m.memo.GetLine(7), std::string(502 - 7 * 70, 'g'));
  m.memo.Load(3);
  EXPECT_EQ(m.memo.LineCount(), 0);
  m.memo.Load(5);
  EXPECT_EQ(m.memo.LineCount(), 8);
  EXPECT_TRUE(m.errors.empty());
}

// ---- Damaged memo files ------------------------------------------------------------------

TEST_F(MemoFileTest, DamagedMemosAreReportedAndKeepWhatWasRead) {
  struct Case {
    const char* what;
    uint8_t version;
    std::string bytes;
    int32_t block;
    ErrorReport error;
    std::vector<std::string> lines;
  } cases[] = {
      {"block beyond the file", 0x83, Block(Le32(2)) + Block("x\x1A"), 9, {kErrMemoBlockRange, kCtxMemoLoad}, {}},
      {"negative block", 0x83, Block(Le32(2)) + Block("x\x1A"), -3, {kErrMemoBlockRange, kCtxMemoLoad}, {}},
      {"huge block", 0x83, Block(Le32(2)), 0x7FFFFFFF, {kErrMemoBlockRange, kCtxMemoLoad}, {}},
      {"no end mark", 0x83, Block(Le32(2)) + "one\x0D\x0Atwo", 1, {kErrMemoUnterminated, kCtxMemoLoad}, {"one", "two"}},
      {"no 0xFFFF", 0x8B, Block(Le32(2)) + Block("abc"), 1, {kErrBadMemoBlock, kCtxMemoHeader}, {}},
      {"length beyond the file",
       0x8B,
       Block(Le32(2)) + Block(kMark + Le32(5000) + "abc"),
       1,
       {kErrMemoLength, kCtxMemoLoad},
       {}},
      {"length below 8", 0x8B, Block(Le32(2)) + Block(kMark + Le32(3)), 1, {kErrMemoLength, kCtxMemoLoad}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir.File("M.DBT"), c.bytes);
    RecordingMemo m("M", c.version);
    m.memo.Load(c.block);
    EXPECT_EQ(m.errors, std::vector<ErrorReport>{c.error});
    EXPECT_EQ(m.Lines(), c.lines);
  }
  EXPECT_EQ(RunErrorOf([] {
              MemoFile memo("M", 0x8B);
              memo.Open();
              memo.Load(1);
            }),
            ErrorReport(kErrMemoLength, kCtxMemoLoad));
}

TEST_F(MemoFileTest, DamagedFreeListsAndHeadersDoNotLoseMemos) {
  // A free list that loops back on itself: the walk gives up and the memo goes at the end.
  std::string loop = Block(Le32(1)) + Block(Le32(1) + Le32(1)) + Block(kMark + Le32(12) + "live");
  WriteFile(dir.File("M.DBT"), loop);
  {
    RecordingMemo m("M", 0x8B);
    m.memo.PutLine(-1, std::string(255, 'z'));
    m.memo.PutLine(-1, std::string(255, 'z'));
    m.memo.PutLine(-1, std::string(255, 'z'));
    EXPECT_EQ(m.memo.Save(0), 3);
    m.memo.Load(2);
    EXPECT_EQ(m.Lines(), std::vector<std::string>{"live"});
  }
  // A first-layout header whose next free block is 0 must not be overwritten.
  WriteFile(dir.File("M.DBT"), Block("") + Block("old\x1A\x1A"));
  {
    RecordingMemo m("M", 0x83);
    m.memo.PutLine(-1, "new");
    EXPECT_EQ(m.memo.Save(0), 2);
    m.memo.Load(1);
    EXPECT_EQ(m.Lines(), std::vector<std::string>{"old"});
  }
  // A next free block beyond what 32-bit positions reach is refused.
  WriteFile(dir.File("M.DBT"), Block(Le32(0xFFFFFFF0)));
  {
    RecordingMemo m("M", 0x83);
    m.memo.PutLine(-1, "x");
    EXPECT_EQ(m.memo.Save(0), 0);
    EXPECT_EQ(m.errors, (std::vector<ErrorReport>{{kErrMemoBlockRange, kCtxMemoSave}}));
  }
}

TEST_F(MemoFileTest, SaveWithTheByteZeroLockHeldElsewhereReportsAndGoesOn) {
  NewFirstLayout();
  int other = 0;
  ASSERT_EQ(dos::Open(dir.File("M.DBT"), 66, other), 0);
  ASSERT_EQ(dos::LockRegion(other, 0, 1), 0);
  RecordingMemo m("M", 0x83);
  m.memo.PutLine(-1, "text");
  EXPECT_EQ(m.memo.Save(0), 1);
  EXPECT_EQ(m.errors, (std::vector<ErrorReport>{{dos::kAccessDenied, kCtxMemoLock}}));
  dos::Close(other);
}

}  // namespace
}  // namespace kade
