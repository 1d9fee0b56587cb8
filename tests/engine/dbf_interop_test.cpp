// Independent dBase readers and writers agree with the engine: tables with memos that the
// engine writes read the same in Debian's python3-dbfread and python3-dbf, and tables with
// memos written by Python (python3-dbf for the dBase III layout; plain byte packing for the
// dBase IV layout, which python3-dbf cannot write) read the same through the work areas.
// Skipped when python3 or the module is missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "engine/convert.h"
#include "engine/workareas.h"
#include "tests/engine/dbf_fixtures.h"

namespace kade {
namespace {

using test::CreateTable;
using test::ReadFile;
using test::WriteFile;

// A Python interpreter that can import the module, or "".
std::string PythonWith(const std::string& module) {
  // The system interpreter comes first because Debian's packages install their modules for it; a
  // bare python3 is looked up in PATH. A missing interpreter and a missing module both end the
  // probe with a nonzero status, so either moves on to the next candidate.
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    std::string probe = std::string(python) + " -c 'import " + module + "' >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return python;
  }
  return "";
}

// Runs a Python script in the current folder; returns its exit code, output in `output`.
int RunPython(const std::string& python, const std::string& script, std::string& output) {
  WriteFile("check.py", script);
  // Error output is merged into the pipe, so a traceback or the text given to sys.exit reaches
  // `output` and is shown when the exit code is checked.
  std::string command = python + " check.py 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[512];
  // Clearing here lets a test pass the same string to several runs and see just the text of the
  // last one.
  output.clear();
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // pclose waits for the script to end. A script killed by a signal has no exit code and yields
  // -1, so it can't pass for a success.
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Names and memos travel through expected.txt in hex, because tabs, CR LF or CP437 bytes in them
// would break its tab-separated lines.
std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The unsigned type matters for bytes from 0x80 up: 0x81 must give indexes 8 and 1, while a
  // negative char would index before the digits.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Reverses the hex that the Python script writes. An empty string stays empty, an odd last digit
// is ignored, and std::stoi throws if a pair doesn't start with a hex digit.
std::string Unhex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(line);
  std::string part;
  while (std::getline(in, part, separator)) parts.push_back(part);
  // getline reports no empty part after a final separator, so it is added here. A record with an
  // empty memo ends in a tab and still has to split into five fields; an empty line splits into
  // none.
  if (!line.empty() && line.back() == separator) parts.emplace_back();
  return parts;
}

// The memo as text again: hard lines end in CR LF, soft lines run on into the next.
std::string MemoTextOfCurrentTable() {
  // Lines count from 0 here, and LastTag is asked right after GetLine because it speaks of the
  // line fetched last. Trailing CR LF pairs are dropped at the end, so a memo stored with a final
  // line end compares equal to one without; callers can't use this to check that ending.
  MemoFile* memo = CurrentTable()->Memo();
  std::string text;
  for (int i = 0; i < memo->LineCount(); ++i) {
    text += memo->GetLine(i);
    if (memo->LastTag() == MemoFile::kHardLine) text += "\r\n";
  }
  while (text.size() >= 2 && text.ends_with("\r\n")) text.resize(text.size() - 2);
  return text;
}

struct Row {
  std::string name;
  double price;
  std::string day;  // YYYYMMDD or ""
  bool ok;
  // Lines without their line ends; an empty vector stands for a record without memo text.
  std::vector<std::string> memo;
};

const std::vector<Row>& Rows() {
  // The rows cover CP437 bytes, a negative price, a blank date, a leap day, a 200-character line,
  // an empty line inside a memo, and a memo of 40 * 32 = 1280 bytes that needs several 512-byte
  // blocks. The literal is split after \x81 because the hex escape would otherwise swallow the
  // letters b and e that follow.
  static const std::vector<Row> rows = {
      {"Widget",
       12.5,
       "19950102",
       true,
       {"First line",
        "Second line, \x81"
        "ber CP437"}},
      {"Gadget \x98", -3, "", false, {}},
      {"Long", 1000.75, "20240229", true, {std::string(200, 'x'), "", "after an empty line"}},
      {"Many", 0, "19991231", false, std::vector<std::string>(40, std::string(30, 'm'))},
  };
  return rows;
}

// The last line gets its CR LF too, so the Python readers must find a final line end in the
// engine's memos; no lines give an empty text.
std::string MemoText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class InteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.ChangeInto();
    StartWorkAreas();
    SelectArea(1);
  }
  // Runs before the member `dir` is destroyed, so the areas let go of their files while the folder
  // still exists.
  void TearDown() override { CloseAllAreas(); }

  // Writes the engine's table ENG.DBF / ENG.DBT and the expectation file for Python.
  void WriteEngineTable() {
    CreateTable(
        "ENG",
        {{"NAME", 'C', 20, 0}, {"PRICE", 'N', 9, 2}, {"DAY", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"TEXT", 'M', 10, 0}});
    DbfTable t("ENG");
    t.Open();
    std::string expected;
    for (const Row& r : Rows()) {
      t.BlankRecord();
      t.PutText("NAME", r.name);
      t.PutNumber("PRICE", r.price);
      // Without a date the field keeps the blanks of BlankRecord, which the Python side expects to
      // read as None.
      if (!r.day.empty()) t.PutText("DAY", r.day);
      t.PutLogical("OK", r.ok);
      for (const std::string& line : r.memo) t.PutMemoLine(0, line);
      // The record refers to its memo through this field, so the memo has to be saved before the
      // record is appended.
      t.SaveMemo("TEXT");
      t.AppendRecord();
      // Without this the lines would pile up and the next record's memo would begin with this
      // one's.
      t.ClearMemo();
      // One line per record in the order name, price, day, logical, memo, which kCompare unpacks
      // by position.
      expected += Hex(r.name) + "\t" + RealToText(r.price, 0, 2) + "\t" + r.day + "\t" + (r.ok ? "1" : "0") + "\t" +
                  Hex(MemoText(r.memo)) + "\n";
    }
    WriteFile("expected.txt", expected);
  }
  test::TempDir dir;
};

// Shared by both reader tests, which append their own loading code and pass the records as tuples.
// Trailing blanks of the name are cut, as the field is padded to 20, and a logical None counts as
// false. Giving sys.exit a text prints it and ends with code 1, so the first difference fails the
// test with its record number.
constexpr const char* kCompare = R"(
import sys
def check(records, memo_strip):
    expected = [l.rstrip('\n').split('\t') for l in open('expected.txt')]
    if len(records) != len(expected):
        sys.exit('%d records, expected %d' % (len(records), len(expected)))
    for n, (got, want) in enumerate(zip(records, expected), 1):
        name, price, day, ok, memo = want
        memo = bytes.fromhex(memo).decode('cp437')
        wanted = (bytes.fromhex(name).decode('cp437'), float(price), day or None, ok == '1', memo)
        g_name, g_price, g_day, g_ok, g_memo = got
        g_memo = memo_strip(g_memo or '')
        have = (g_name.rstrip(' '), float(g_price), g_day.strftime('%Y%m%d') if g_day else None, bool(g_ok), g_memo)
        if have != wanted:
            sys.exit('record %d: %r != %r' % (n, have, wanted))
)";

TEST_F(InteropTest, EngineTablesReadTheSameInDbfread) {
  std::string python = PythonWith("dbfread");
  if (python.empty()) GTEST_SKIP() << "python3 with the dbfread module (Debian python3-dbfread) is not installed";
  WriteEngineTable();
  std::string output;
  // Strict decoding turns an undecodable byte into an error instead of a replacement character.
  // The version must be 0x83, the dBase III table with a memo file.
  int code = RunPython(python, std::string(kCompare) + R"(
from dbfread import DBF
table = DBF('ENG.DBF', encoding='cp437', char_decode_errors='strict')
if table.header.dbversion != 0x83:
    sys.exit('version: ' + table.dbversion)
check([(r['NAME'], r['PRICE'], r['DAY'], r['OK'], r['TEXT']) for r in table], lambda m: m)
)",
                       output);
  EXPECT_EQ(code, 0) << output;
}

TEST_F(InteropTest, EngineTablesReadTheSameInPythonDbf) {
  std::string python = PythonWith("dbf");
  if (python.empty()) GTEST_SKIP() << "python3 with the dbf module (Debian python3-dbf) is not installed";
  WriteEngineTable();
  std::string output;
  // The rows are gathered in a list while the table is open, then compared after it is closed.
  int code = RunPython(python, std::string(kCompare) + R"(
import dbf
table = dbf.Table('ENG.DBF', codepage='cp437')
table.open()
rows = [(r.name, r.price, r.day, r.ok, r.text) for r in table]
table.close()
# python3-dbf cuts a memo at its first end mark and keeps the text as stored.
check(rows, lambda m: m)
)",
                       output);
  EXPECT_EQ(code, 0) << output;
}

TEST_F(InteropTest, DbaseThreeTablesOfPythonDbfReadThroughTheWorkAreas) {
  std::string python = PythonWith("dbf");
  if (python.empty()) GTEST_SKIP() << "python3 with the dbf module (Debian python3-dbf) is not installed";
  std::string output;
  // The script writes both the table and its own expectation. A logical None goes into
  // expected.txt as 0, so the engine must read an unset logical as false; the long memo has a
  // first paragraph of 749 characters, more than one 512-byte block.
  int code = RunPython(python, R"(
import dbf, datetime
rows = [
    ('Widget', 12.5, datetime.date(1995, 1, 2), True, 'First line\r\nSecond line'),
    ('Empty memo', -3.25, None, False, ''),
    ('Long memo', 7, datetime.date(2024, 2, 29), True, ('word ' * 150).strip() + '\r\nend'),
    ('\u00fcber', 0, None, None, 'x' * 505),
]
t = dbf.Table('pydb3', 'name C(12); price N(8,2); day D; ok L; text M', dbf_type='db3', codepage='cp437')
t.open(dbf.READ_WRITE)
for r in rows:
    t.append(r)
t.close()
with open('expected.txt', 'w') as out:
    for name, price, day, ok, text in rows:
        out.write('\t'.join([name.encode('cp437').hex(), '%.2f' % price, day.strftime('%Y%m%d') if day else '',
                             '1' if ok else '0', text.encode('cp437').hex()]) + '\n')
)",
                       output);
  ASSERT_EQ(code, 0) << output;

  UseTable("PYDB3");  // the files are pydb3.dbf and pydb3.dbt
  // The file ends in a newline, so this holds four lines and one empty part. A fifth record would
  // pass the bound check below but fail the count of five fields.
  std::vector<std::string> expected = Split(ReadFile(dir.File("expected.txt")), '\n');
  size_t n = 0;
  for (GoTop(); !AtEnd(); SkipRecords(1), ++n) {
    ASSERT_LT(n, expected.size());
    std::vector<std::string> want = Split(expected[n], '\t');
    ASSERT_EQ(want.size(), 5u);
    SCOPED_TRACE(want[0]);
    EXPECT_EQ(TrimTrailing(FieldText("NAME")), Unhex(want[0]));
    EXPECT_EQ(RealToText(FieldNumber("PRICE"), 0, 2), want[1]);
    EXPECT_EQ(TrimTrailing(FieldText("DAY")), want[2]);
    EXPECT_EQ(CurrentTable()->GetLogical("OK"), want[3] == "1");
    MemoLoad("TEXT");
    EXPECT_EQ(MemoTextOfCurrentTable(), Unhex(want[4]));
    // MemoLine counts from 1, unlike GetLine above. The 749-character paragraph must therefore
    // arrive as several lines of at most 71 bytes, which the soft tags let the comparison join
    // again.
    for (int i = 1; i <= MemoLineCount(); ++i) EXPECT_LE(MemoLine(i).size(), 71u);
  }
  EXPECT_EQ(n, 4u);
}

TEST_F(InteropTest, DbaseFourMemoLayoutBothWays) {
  std::string python = PythonWith("dbfread");
  if (python.empty()) GTEST_SKIP() << "python3 with the dbfread module (Debian python3-dbfread) is not installed";
  // A dBase IV table packed byte by byte: memos with the 0xFFFF header, one exactly filling
  // its block followed by an extra zero block, an empty one, and lower-case file names.
  std::string output;
  // Each memo takes (text + 8) / 512 + 1 blocks, rounded down before adding. The second has 504 +
  // 8 = 512 bytes and so takes two, which puts the memos at blocks 1, 2, 4 and 5, with 6 as the
  // next free block. The empty first entry of `blocks` stands in for the header block. The table
  // header is 32 + 2 * 32 + 1 = 97 bytes, and a record is 1 + 8 + 10 = 19.
  int code = RunPython(python, R"(
import struct
memos = ['dBase IV memo\r\nsecond line', 'f' * 502 + '\r\n', '', 'last one']
blocks = [b'']
starts = []
for text in memos:
    body = text.encode('cp437')
    starts.append(len(blocks))
    data = struct.pack('<HHI', 0xFFFF, 8, len(body) + 8) + body
    count = len(data) // 512 + 1
    data = data.ljust(count * 512, b'\0')
    blocks.extend(data[i:i + 512] for i in range(0, len(data), 512))
header = struct.pack('<I', len(blocks)).ljust(512, b'\0')
open('pyiv.dbt', 'wb').write(header + b''.join(blocks[1:]))
fields = [(b'NAME', b'C', 8), (b'TEXT', b'M', 10)]
head = struct.pack('<B3BIHH20x', 0x8B, 124, 5, 6, len(memos), 32 * len(fields) + 33, 19)
for name, kind, length in fields:
    head += name.ljust(11, b'\0') + kind + b'\0\0\0\0' + bytes([length, 0]) + b'\0' * 14
records = b''.join(b' ' + ('rec%d' % i).encode().ljust(8) + str(start).rjust(10).encode()
                   for i, start in enumerate(starts))
open('pyiv.dbf', 'wb').write(head + b'\r' + records + b'\x1a')
)",
                       output);
  ASSERT_EQ(code, 0) << output;

  UseTable("PYIV");
  std::vector<std::string> texts;
  for (GoTop(); !AtEnd(); SkipRecords(1)) {
    MemoLoad("TEXT");
    texts.push_back(MemoTextOfCurrentTable());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"dBase IV memo\r\nsecond line", std::string(502, 'f'), "", "last one"}));

  // A record with a memo written by the engine into the dBase IV file reads in dbfread.
  AreaTable* table = CurrentTable();
  table->BlankRecord();
  // The loop loaded memos into this same table, so their lines must go before new ones are put.
  table->ClearMemo();
  table->PutText("NAME", "engine");
  table->PutMemoLine(0, "written by");
  table->PutMemoLine(0, "the engine");
  table->SaveMemo("TEXT");
  table->AppendRecord();
  // The files must be closed before another program reads them; TearDown calling this again is
  // expected.
  CloseAllAreas();
  // Four packed records and the appended one make five. The upper-case name finds pyiv.dbf because
  // dbfread ignores the case of file names by default.
  code = RunPython(python, R"(
import sys
from dbfread import DBF
rows = list(DBF('PYIV.DBF', encoding='cp437'))
last = rows[-1]
# dbfread reads the length as the text length: what follows the text is padding.
text = last['TEXT'].rstrip('\0')
if len(rows) != 5 or last['NAME'] != 'engine' or text != 'written by\r\nthe engine\r\n':
    sys.exit('got %d rows, last %r' % (len(rows), dict(last)))
)",
                   output);
  EXPECT_EQ(code, 0) << output;
}

}  // namespace
}  // namespace kade
