// The Hudson message-base reader on message bases built byte by byte in the tests.
#include "door/msgbase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/refusal.h"
#include "platform/runtime/runtime.h"
#include "tests/support/test_support.h"
#include "tools/hudson_writer.h"

namespace kade {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class MsgBaseTest : public ::testing::Test {
 protected:
  // The open base is state shared by the reader's free functions, not an object of the test, so
  // each test has to leave it closed. This hook runs after failed assertions too, and before dir_
  // removes the files.
  void TearDown() override { CloseMessageBase(); }

  void Open(const hudson::Writer& base) {
    base.Save(dir_.path());
    OpenMessageBase(dir_.path());
  }

  // Number 0 leaves the numbering to the writer; a negative number makes a deleted slot.
  hudson::Message Msg(uint8_t board, std::string text = {}, int16_t number = 0) {
    hudson::Message m;
    m.board = board;
    m.number = number;
    m.text = std::move(text);
    return m;
  }

  TempDir dir_;
};

// ForEachTextLine hands out one line at a time and stops on true, so the callback returns false to
// collect them all.
std::vector<std::string> Lines(const MessageText& text, int width, bool withKludges) {
  std::vector<std::string> lines;
  ForEachTextLine(
      text,
      [&](const std::string& line) {
        lines.push_back(line);
        return false;
      },
      width, withKludges);
  return lines;
}

MessageText Pieces(std::vector<std::string> pieces) { return MessageText{std::move(pieces)}; }

// ---- Opening -----------------------------------------------------------------------------

TEST_F(MsgBaseTest, OpeningCreatesMissingFilesAndTheFirstMsgInfoRecord) {
  // This file exists but is empty and the other four are missing, so both states that opening has
  // to repair are met at once.
  WriteFile(dir_.File("MSGINFO.BBS"), "");
  OpenMessageBase(dir_.path());
  EXPECT_TRUE(MessageBaseIsOpen());
  EXPECT_TRUE(HasExitStep("message base"));
  CloseMessageBase();
  EXPECT_FALSE(MessageBaseIsOpen());
  EXPECT_EQ(ReadFile(dir_.File("MSGINFO.BBS")), std::string(406, '\0'));
  for (const char* name : {"MSGIDX.BBS", "MSGHDR.BBS", "MSGTOIDX.BBS", "MSGTXT.BBS"}) {
    ASSERT_TRUE(test::Exists(dir_.File(name))) << name;
    EXPECT_EQ(ReadFile(dir_.File(name)).size(), 0u) << name;
  }
}

TEST_F(MsgBaseTest, OpeningLeavesAnExistingBaseAsItIs) {
  hudson::Writer base;
  base.Add(Msg(3, "Hello\r"));
  base.Save(dir_.path());
  OpenMessageBase(dir_.path() + "/");  // a trailing separator of either kind works
  OpenMessageBase("/nowhere");         // already open: nothing happens
  EXPECT_EQ(FindLastMessage(3), 0);
  CloseMessageBase();
  EXPECT_EQ(ReadFile(dir_.File("MSGINFO.BBS")), base.Info());
  EXPECT_EQ(ReadFile(dir_.File("MSGHDR.BBS")), base.Hdr());
  EXPECT_EQ(ReadFile(dir_.File("MSGTXT.BBS")), base.Txt());
}

TEST_F(MsgBaseTest, AMissingFolderIsARunTimeErrorAndLeavesTheBaseClosed) {
  try {
    OpenMessageBase(dir_.File("missing"));
    FAIL() << "no run-time error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 3);
  }
  EXPECT_FALSE(MessageBaseIsOpen());
  // A search in a closed base answers -1, as for a board with no messages, and raises nothing.
  EXPECT_EQ(FindLastMessage(0), -1);
}

// The BBS owns its base: files this user may not write are read through read-only handles;
// only an empty MsgInfo.Bbs, which would need its first record, is refused, with a reason.
TEST_F(MsgBaseTest, ABaseThisUserMayNotWriteIsReadAllTheSame) {
  // The steps rest on file permissions binding the user who runs the test. First all five files
  // are filled and read-only; later MsgInfo.Bbs alone is emptied.
  hudson::Writer base;
  base.Add(Msg(3, "Hello\r"));
  base.Save(dir_.path());
  const char* names[] = {"MSGINFO.BBS", "MSGIDX.BBS", "MSGHDR.BBS", "MSGTOIDX.BBS", "MSGTXT.BBS"};
  for (const char* name : names)
    std::filesystem::permissions(dir_.File(name),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  OpenMessageBase(dir_.path());
  EXPECT_EQ(FindLastMessage(3), 0);
  MsgHdrRecord header;
  ReadMessageHeader(0, header);
  MessageText text = ReadMessageText(header);
  ASSERT_EQ(text.pieces.size(), 1u);
  EXPECT_EQ(text.pieces[0], "Hello\r");
  CloseMessageBase();
  EXPECT_EQ(ReadFile(dir_.File("MSGINFO.BBS")), base.Info());
  EXPECT_EQ(ReadFile(dir_.File("MSGTXT.BBS")), base.Txt());

  std::filesystem::permissions(dir_.File("MSGINFO.BBS"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  WriteFile(dir_.File("MSGINFO.BBS"), "");
  std::filesystem::permissions(dir_.File("MSGINFO.BBS"), std::filesystem::perms::owner_read);
  try {
    OpenMessageBase(dir_.path());
    ADD_FAILURE() << "an empty MsgInfo.Bbs that cannot be written was not refused";
  } catch (const JobRefused& refused) {
    EXPECT_NE(refused.sentence().find("MsgInfo.Bbs of the message base " + dir_.path() + "\\ is empty"),
              std::string::npos)
        << refused.sentence();
    EXPECT_NE(refused.sentence().find("needs write access"), std::string::npos) << refused.sentence();
  }
  EXPECT_FALSE(MessageBaseIsOpen());
  EXPECT_EQ(ReadFile(dir_.File("MSGINFO.BBS")), "");
}

// Either slash counts as an ending, but the one added is a backslash. Adding one to "c:" would
// turn the drive's current folder into its root.
TEST(MessageBaseDirectory, AppendsASeparatorExceptToRootsAndEmptyPaths) {
  EXPECT_EQ(MessageBaseDirectory("c:\\ra\\msgbase"), "c:\\ra\\msgbase\\");
  EXPECT_EQ(MessageBaseDirectory("c:\\ra\\msgbase\\"), "c:\\ra\\msgbase\\");
  EXPECT_EQ(MessageBaseDirectory("/srv/bbs/"), "/srv/bbs/");
  EXPECT_EQ(MessageBaseDirectory("c:"), "c:");
  EXPECT_EQ(MessageBaseDirectory("c:\\"), "c:\\");
  EXPECT_EQ(MessageBaseDirectory("mb"), "mb\\");
  EXPECT_EQ(MessageBaseDirectory(""), "");
}

// ---- Finding messages --------------------------------------------------------------------

TEST_F(MsgBaseTest, FindsTheMessagesOfABoardFromTheNewest) {
  // Results are slots, counted from 0 in the order added, not message numbers. Board 3 holds slots
  // 0, 2 and 3, but 3 is deleted, so the search from the end gives 2, then 0, then -1.
  hudson::Writer base;
  base.Add(Msg(3));
  base.Add(Msg(5));
  base.Add(Msg(3));
  base.Add(Msg(3, {}, -1));  // deleted slot
  base.Add(Msg(5, {}, 0));
  Open(base);
  EXPECT_EQ(FindLastMessage(3), 2);
  EXPECT_EQ(FindPreviousMessage(2), 0);
  EXPECT_EQ(FindPreviousMessage(0), -1);
  EXPECT_EQ(FindLastMessage(5), 4);
  EXPECT_EQ(FindPreviousMessage(4), 1);
  EXPECT_EQ(FindPreviousMessage(1), -1);
  EXPECT_EQ(FindLastMessage(7), -1);
  // From a deleted slot the search goes on with the slot's board.
  EXPECT_EQ(FindPreviousMessage(3), 2);
  EXPECT_EQ(FindPreviousMessage(-5), -1);
}

TEST_F(MsgBaseTest, FindsMessagesAcrossIndexChunks) {
  hudson::Writer base;
  base.Add(Msg(9));                                 // 0
  for (int i = 1; i < 5000; ++i) base.Add(Msg(1));  // 1..4999
  base.Add(Msg(9));                                 // 5000: first of a chunk
  base.Add(Msg(9));                                 // 5001
  for (int i = 0; i < 5999; ++i) base.Add(Msg(1));  // 5002..11000
  // A board with thousands of deleted slots at the end.
  for (int i = 0; i < 7000; ++i) base.Add(Msg(9, {}, static_cast<int16_t>(i % 2 ? 0 - i : 0)));
  Open(base);
  // The last 7000 slots: the even ones got numbers, the odd ones are deleted.
  int32_t n = FindLastMessage(9);
  // The 7000 slots begin at 11001. The last round, 6999, is deleted, so the newest message is that
  // of round 6998, in slot 17999.
  ASSERT_EQ(n, 11001 + 6998);
  // Starts at 1 for the message just found. The loop adds the other 3499 even rounds and ends with
  // n on the first message at or below slot 11000, which is 5001.
  int live = 1;
  while ((n = FindPreviousMessage(n)) > 11000) ++live;
  EXPECT_EQ(live, 3500);
  EXPECT_EQ(n, 5001);
  EXPECT_EQ(FindPreviousMessage(5001), 5000);
  EXPECT_EQ(FindPreviousMessage(5000), 0);
  EXPECT_EQ(FindPreviousMessage(0), -1);
}

TEST_F(MsgBaseTest, FindsABoardMoreThan5000RecordsBelowTheEnd) {
  hudson::Writer base;
  base.Add(Msg(42));
  // These records put more than one chunk of 5000 that holds only board 1 between the end of the
  // index and slot 0.
  for (int i = 0; i < 12345; ++i) base.Add(Msg(1));
  Open(base);
  EXPECT_EQ(FindLastMessage(42), 0);
  EXPECT_EQ(FindPreviousMessage(0), -1);
}

TEST_F(MsgBaseTest, AnIndexRecordBeyondTheIndexIsAReadFault) {
  hudson::Writer base;
  base.Add(Msg(1));
  Open(base);
  try {
    // The index holds one record. The search needs the starting slot's board before it can go
    // down, and slot 10 is not there; 100 is the Pascal run-time code for a disk read error.
    FindPreviousMessage(10);
    FAIL() << "no run-time error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 100);
  }
}

// ---- Headers -----------------------------------------------------------------------------

// A header laid out by hand, so the reader's offsets are checked against the format itself.
TEST_F(MsgBaseTest, ReadsTheHeaderFieldsAtTheirOffsets) {
  // The filler is not zero, so a field read from a wrong place shows up as wrong text or a wrong
  // number.
  std::string hdr(187, '\x55');
  // A text field is a length byte followed by its characters. The replacement is as long as what
  // it replaces, so the record keeps its 187 bytes.
  auto text = [&](size_t at, std::string_view s) {
    hdr[at] = static_cast<char>(s.size());
    hdr.replace(at + 1, s.size(), s);
  };
  // Numbers are stored low byte first: FE FF is 0xFFFE, which as a signed 16-bit value is -2.
  hdr[0] = '\xFE';
  hdr[1] = '\xFF';  // message number -2
  hdr[8] = 0x34;
  hdr[9] = 0x12;  // first block 0x1234
  hdr[10] = 0x02;
  hdr[11] = 0x01;    // 258 blocks
  hdr[26] = '\xC8';  // board 200
  text(27, "18:45");
  text(33, "12-01-26");
  text(42, "Kade Firm");
  text(78, "Mara Jensen");
  text(114, "Kade.cfg");
  // 42 + 36 - 1 = 77 is the last byte of the 35-character field, while the length byte says 9.
  hdr[42 + 36 - 1] = 'X';  // behind the addressee's length: not part of it
  WriteFile(dir_.File("MSGHDR.BBS"), hdr);
  // An index record is three bytes: the message number, low byte first, then the board. The length
  // 3 keeps the zero byte inside the string. Board 7 differs from the header's 200, so h.board()
  // must come from the header.
  WriteFile(dir_.File("MSGIDX.BBS"), std::string("\x01\x00\x07", 3));
  OpenMessageBase(dir_.path());
  MsgHdrRecord h;
  ReadMessageHeader(0, h);
  EXPECT_EQ(h.messageNumber(), -2);
  EXPECT_EQ(h.firstBlock(), 0x1234);
  EXPECT_EQ(h.blockCount(), 258);
  EXPECT_EQ(h.board(), 200);
  EXPECT_EQ(h.postTime(), "18:45");
  EXPECT_EQ(h.postDate(), "12-01-26");
  EXPECT_EQ(h.addressee(), "Kade Firm");
  EXPECT_EQ(h.sender(), "Mara Jensen");
  EXPECT_EQ(h.subject(), "Kade.cfg");
  EXPECT_EQ(std::string(h.bytes.begin(), h.bytes.end()), hdr);
}

TEST_F(MsgBaseTest, OverlongLengthBytesAreCutToTheField) {
  std::string hdr(187, 'x');
  // 255 is longer than each of these fields, so the text must end where the next field begins: 27
  // + 1 + 5 = 33, 33 + 1 + 8 = 42, 42 + 1 + 35 = 78, 78 + 1 + 35 = 114. The subject ends with the
  // record: 114 + 1 + 72 = 187.
  for (size_t at : {27, 33, 42, 78, 114}) hdr[at] = '\xff';
  WriteFile(dir_.File("MSGHDR.BBS"), hdr);
  OpenMessageBase(dir_.path());
  MsgHdrRecord h;
  ReadMessageHeader(0, h);
  EXPECT_EQ(h.postTime().size(), 5u);
  EXPECT_EQ(h.postDate().size(), 8u);
  EXPECT_EQ(h.addressee().size(), 35u);
  EXPECT_EQ(h.sender().size(), 35u);
  EXPECT_EQ(h.subject(), std::string(72, 'x'));
}

TEST_F(MsgBaseTest, AHeaderTheFileDoesNotHoldWholeIsZero) {
  hudson::Writer base;
  base.Add(Msg(1, "text\r"));
  base.Add(Msg(1, "more\r"));
  base.Save(dir_.path());
  // The header file lost its last record's tail; the index still names two messages.
  WriteFile(dir_.File("MSGHDR.BBS"), base.Hdr().substr(0, 187 + 100));
  OpenMessageBase(dir_.path());
  EXPECT_EQ(FindLastMessage(1), 1);
  MsgHdrRecord h;
  // Filled with sevens so that the read has to clear the record, not just leave it alone.
  h.bytes.fill(7);
  ReadMessageHeader(1, h);
  EXPECT_EQ(h.bytes, MsgHdrRecord{}.bytes);
  ReadMessageHeader(-1, h);
  EXPECT_EQ(h.bytes, MsgHdrRecord{}.bytes);
  EXPECT_TRUE(ReadMessageText(h).pieces.empty());
  ReadMessageHeader(0, h);
  EXPECT_EQ(h.blockCount(), 1);
}

// ---- Text ----------------------------------------------------------------------------------

TEST_F(MsgBaseTest, TextBlocksBecomePiecesOf255Characters) {
  hudson::Writer base;
  hudson::Message m = Msg(1);
  // The blocks join to 600 characters, cut anew every 255: 255 + 255 + 90. The empty third block
  // adds nothing and does not end the text.
  m.blocks = {std::string(200, 'a'), std::string(200, 'b'), std::string(0, 'c'), std::string(200, 'd')};
  base.Add(m);
  base.Add(Msg(1));  // no text blocks
  Open(base);
  MsgHdrRecord h;
  ReadMessageHeader(0, h);
  MessageText text = ReadMessageText(h);
  ASSERT_EQ(text.pieces.size(), 3u);
  EXPECT_EQ(text.pieces[0], std::string(200, 'a') + std::string(55, 'b'));
  EXPECT_EQ(text.pieces[1], std::string(145, 'b') + std::string(110, 'd'));
  EXPECT_EQ(text.pieces[2], std::string(90, 'd'));
  FreeMessageText(text);
  EXPECT_TRUE(text.pieces.empty());
  ReadMessageHeader(1, h);
  EXPECT_TRUE(ReadMessageText(h).pieces.empty());
}

TEST_F(MsgBaseTest, TextBeyondTheTextFileIsAReadFault) {
  hudson::Writer base;
  base.Add(Msg(1, std::string(600, 'z')));  // three blocks
  base.Save(dir_.path());
  std::string hdr = base.Hdr();
  OpenMessageBase(dir_.path());
  struct Case {
    uint16_t first, count;
  };
  // The base holds blocks 0 to 2. The first case starts in the last block and runs over the end,
  // the second starts behind it, and in the third first plus count, 125535, does not fit in 16
  // bits.
  for (Case c : {Case{2, 2}, Case{3, 1}, Case{60000, 65535}}) {
    MsgHdrRecord h;
    std::copy(hdr.begin(), hdr.end(), h.bytes.begin());
    h.bytes[8] = static_cast<uint8_t>(c.first);
    h.bytes[9] = static_cast<uint8_t>(c.first >> 8);
    h.bytes[10] = static_cast<uint8_t>(c.count);
    h.bytes[11] = static_cast<uint8_t>(c.count >> 8);
    try {
      ReadMessageText(h);
      ADD_FAILURE() << "no run-time error for block " << c.first << " count " << c.count;
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), 100);
    }
  }
  // With I/O checking off the reading ends and the code waits in IoResult.
  IoCheckingOff off;
  MsgHdrRecord h;
  ReadMessageHeader(0, h);
  // The count goes from 3 to 5, so blocks 0 to 2 are there and the fourth is not; even so no piece
  // of the readable part is handed out.
  h.bytes[10] = 5;
  EXPECT_TRUE(ReadMessageText(h).pieces.empty());
  EXPECT_EQ(IoResult(), 100);
}

TEST_F(MsgBaseTest, ATruncatedLastBlockIsAReadFault) {
  hudson::Writer base;
  base.Add(Msg(1, "short text\r"));
  base.Save(dir_.path());
  // The 100 bytes left still hold the whole eleven-character text, but a block that is not
  // complete counts as a fault all the same.
  WriteFile(dir_.File("MSGTXT.BBS"), base.Txt().substr(0, 100));
  OpenMessageBase(dir_.path());
  MsgHdrRecord h;
  ReadMessageHeader(0, h);
  EXPECT_THROW(ReadMessageText(h), RunError);
}

// ---- Lines ---------------------------------------------------------------------------------

struct LineCase {
  const char* name;
  std::string text;
  // The most characters a line may have; a longer one is wrapped at a blank or, without one, cut
  // inside the word.
  int width;
  // A kludge is a line that begins with byte 0x01; false leaves such lines out.
  bool withKludges;
  std::vector<std::string> lines;
};

TEST(ForEachTextLine, SplitsTextIntoLines) {
  const std::string words100 =
      "Alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho sigma tau";
  ASSERT_EQ(words100.size(), 97u);
  // 97 + 3 = 100 characters, more than the 79 of the wrapping case. Up to "xi" the line has 72,
  // and "omicron" would make it 80, so it wraps between them.
  const std::string line100 = words100 + " up";
  // A return ends a line, and one at the very end opens no empty line after it. A line feed after
  // a return is dropped when text follows. The soft return, 0x8D, vanishes and joins what stands
  // around it; its string is written in two parts, as "\x8dB" would take B for another hex digit.
  std::vector<LineCase> cases = {
      {"carriage returns", "AB\rCD", 79, true, {"AB", "CD"}},
      {"trailing return", "AB\rCD\r", 79, true, {"AB", "CD"}},
      {"line feeds", "AB\r\nCD\r\nEF", 79, true, {"AB", "CD", "EF"}},
      {"a line feed at the very end stands alone", "AB\r\n", 79, true, {"AB", ""}},
      {"soft returns",
       "A\x8d"
       "B\rC\x8d\r",
       79,
       true,
       {"AB", "C"}},
      {"empty lines stay", "A\r\rB", 79, true, {"A", "", "B"}},
      {"wrap at the last space",
       line100,
       79,
       true,
       {"Alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi", "omicron pi rho sigma tau up"}},
      {"a word longer than the width", std::string(20, 'w') + "\r", 8, true, {"wwwwwwww", "wwwwwwww", "wwww"}},
      {"a space at width + 1", "abcd efgh", 4, true, {"abcd", "efgh"}},
      {"a blank before the return stays", "AB \r", 79, true, {"AB "}},
      {"kludges passed", "\x01MSGID: 1:2/3\rText\r", 79, true, {"\x01MSGID: 1:2/3", "Text"}},
      {"kludges skipped", "\x01MSGID: 1:2/3\rText\r\x01PATH: 1\r", 79, false, {"Text"}},
      {"empty lines are no kludges", "\r\x01X\rY", 79, false, {"", "Y"}},
  };
  for (const LineCase& c : cases) {
    std::vector<std::string> pieces;
    // These texts have at most 100 characters, so each arrives as one piece; lines that cross a
    // border are left to the next test.
    for (size_t at = 0; at < c.text.size(); at += 255) pieces.push_back(c.text.substr(at, 255));
    EXPECT_EQ(Lines(Pieces(pieces), c.width, c.withKludges), c.lines) << c.name;
  }
}

TEST(ForEachTextLine, LinesRunAcrossPieces) {
  std::string text;
  std::vector<std::string> expected;
  for (int i = 0; i < 120; ++i) {
    // At most 44 characters, so none wraps at 79, and the changing lengths put the line ends at
    // different places in the pieces.
    std::string line = "Line " + std::to_string(i) + std::string(static_cast<size_t>(i % 37), '.');
    expected.push_back(line);
    text += line + "\r\n";
  }
  // Without this the final line feed would stand alone and add an empty line, as in the table
  // above.
  text.pop_back();
  std::vector<std::string> pieces;
  for (size_t at = 0; at < text.size(); at += 255) pieces.push_back(text.substr(at, 255));
  ASSERT_GT(pieces.size(), 10u);
  EXPECT_EQ(Lines(Pieces(pieces), 79, true), expected);

  // Words wrapped across piece boundaries lose nothing but the wrapping blanks.
  std::string prose;
  // A word has at most 9 characters, far below the width of 30, so none is cut inside.
  for (int i = 0; i < 200; ++i) prose += "w" + std::to_string(i * 7919 % 1000) + (i % 9 ? " " : "xyzzy ");
  pieces.clear();
  for (size_t at = 0; at < prose.size(); at += 255) pieces.push_back(prose.substr(at, 255));
  std::string joined;
  for (const std::string& line : Lines(Pieces(pieces), 30, true)) {
    EXPECT_LE(line.size(), 30u);
    joined += line + " ";
  }
  // Each wrap takes away exactly one blank, which the loop puts back.
  EXPECT_EQ(joined, prose);
}

TEST(ForEachTextLine, StopsWhenTheCallbackSaysSo) {
  int calls = 0;
  MessageText text = Pieces({"a\rb\rc\r"});
  // True as the result means that the callback ended the walk: "c" is not handed out.
  EXPECT_TRUE(ForEachTextLine(
      text, [&](const std::string&) { return ++calls == 2; }, 79, true));
  EXPECT_EQ(calls, 2);
  calls = 0;
  // False as the result means that the text ran out first. The return after "c" adds no fourth
  // line.
  EXPECT_FALSE(ForEachTextLine(
      text,
      [&](const std::string&) {
        ++calls;
        return false;
      },
      79, true));
  EXPECT_EQ(calls, 3);
  // With no lines the callback is not asked at all, so its true has no effect.
  EXPECT_FALSE(ForEachTextLine(
      MessageText{}, [&](const std::string&) { return true; }, 79, true));
}

}  // namespace
}  // namespace kade
