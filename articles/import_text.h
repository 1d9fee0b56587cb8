// The import-text format: a plain CP437 text form of an article table, read by the import
// and written by both extractions.
//
// A line is one of three kinds. A key line starts with "@" and names a key (GIFNAME=,
// ARTICLENO=, TRANSFER1= ... TRANSFER5=, NO_WARRANTY, NO_TAX, TAX=, VALUTA=, KADETYPE=,
// STORAGE=, WARRANTY=, BUY_PRICE1= ... BUY_PRICE3=, compared in that order as prefixes of
// the text after the "@", case-sensitively); a key line naming none of them ("@" alone
// included) is an end line and stores the record read so far. Every other line is a plain
// line. Plain lines are counted from 1 at the start of a record and again after every key
// line: line 1 is RECTYPE, 2 ITEM, 3 SELL_PRICE, and every further one the next line of
// the ARTICLE memo. TAX, WARRANTY, VALUTA and KADETYPE carry over to the following records
// of the file; all other values start afresh with every record.
//
// Reading: a line ends at CR (a LF right after it is skipped) and also at a lone LF, so
// files saved on Linux read the same as DOS files; a line is read up to 255 characters
// and the rest of it is ignored; trailing blanks are removed; Ctrl-Z ends the file. A
// record whose end line is missing at the end of the file is not stored.
//
// A record holds at most 35 plain lines after its start or its last key line (RECTYPE,
// ITEM, SELL_PRICE and 32 description lines). Plain lines past that point are dropped up
// to the record's next key line; the record itself goes on to its end line and is stored
// with its first 32 description lines, so no record ever receives the lines of another.
//
// Nothing is dropped or changed without a word: the reader tells, with its line, every
// line or record it did not keep as written and every value that does not fit its field
// as written (ImportFinding). The import, its dry run and the folder check all read
// through this reader, so all three tell the same.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/convert.h"

namespace kade {

class AtomicFile;

// One article as the import stores it (RECORD_ID is given when it is stored).
struct ArticleRecord {
  std::string recType, item, sellPrice, gifName, articleNo;
  std::array<double, 3> buyPrice{0, 0, 0};
  std::array<double, 5> transfer{-1, -1, -1, -1, -1};
  double storage = 0;
  // Carried values.
  double tax = 0, warranty = 0;
  std::string valuta, kadeType;
  std::vector<std::string> description;
};

// What the reader has to tell about one line of a text (or the text as a whole). A
// problem is input that is not stored as written: a record or lines left out, a value cut
// or changed to fit its field. A note is input the rules handle on purpose in a way a
// sysop may not expect, such as a record the PICKLIST listing skips.
struct ImportFinding {
  uint32_t line = 0;  // 1-based; 0 for the text as a whole
  bool note = false;
  std::string text;  // what happened, starting in lower case, without a full stop
};
using ImportFindings = std::vector<ImportFinding>;

// True when one of the findings is a problem (input not stored as written).
bool HasProblem(const ImportFindings& findings);

// A finding as one line in the form compilers use, so that editors can go to it:
// "DBF001.TXT:12: TEXT", "DBF001.TXT:12: note: TEXT", and "DBF001.TXT: TEXT" for line 0.
std::string FindingLine(std::string_view file, const ImportFinding& finding);

inline constexpr std::size_t kMaxImportLine = 255;
inline constexpr int kMaxPlainLines = 35;

// Reads import text record by record from a source of bytes, holding one record at a time.
class ImportTextReader {
 public:
  // Fills buffer with up to size bytes and returns how many; 0 at the end of the file.
  // A read failure is the source's business (it raises a run-time error).
  using Source = std::function<std::size_t(char* buffer, std::size_t size)>;

  explicit ImportTextReader(Source source);
  // Reads text held in memory (copied).
  explicit ImportTextReader(std::string_view text);

  // Reads up to the next record that is stored and fills `record` (its description lines
  // replace those it held). False at the end of the file, with no record.
  bool Next(ArticleRecord& record);

  // What the reader has to tell so far, in line order once Next has returned false.
  const ImportFindings& Findings() const { return findings_; }
  // Records whose plain lines went past the limit and were cut (see above), so far.
  uint32_t CutRecords() const { return cutRecords_; }
  // Once Next has returned false: the lines with text (anything but blanks and further
  // Ctrl-Z characters) that followed a Ctrl-Z and were ignored, and whether the text ended
  // inside a record that had some text but no end line (that record was not stored).
  uint32_t LinesAfterCtrlZ() const { return linesAfterCtrlZ_; }
  bool LastRecordUnended() const { return lastRecordUnended_; }
  // The bytes of the source taken up so far (read and not waiting in the buffer).
  uint64_t Consumed() const { return filled_ - (buffer_.size() - pos_); }

 private:
  // Reads one line (trailing blanks removed) into line_; false at the end of the file.
  bool ReadLine();
  bool AtEnd();
  int Peek();
  bool Fill();
  // At a Ctrl-Z that ended the text: counts the lines with text behind it.
  void CountLinesAfterCtrlZ();
  // The findings of the plain line `count` of a record (1 RECTYPE, 2 ITEM, 3 SELL_PRICE).
  void CheckText(int count);
  // How the listing will show a record that is stored: the notes of its rules.
  void CheckListing(const ArticleRecord& record, uint32_t firstLine);
  void Problem(uint32_t line, std::string text) { findings_.push_back({line, false, std::move(text)}); }
  void Note(uint32_t line, std::string text) { findings_.push_back({line, true, std::move(text)}); }

  Source source_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool eof_ = false;
  uint64_t filled_ = 0;  // bytes the source gave
  std::string line_;
  uint32_t lineNo_ = 0;
  bool lineCut_ = false;      // the line read last was longer than kMaxImportLine
  bool ctrlZInLine_ = false;  // the line read last ended at a Ctrl-Z
  ImportFindings findings_;
  // What the listing will make of the records stored so far.
  struct Listed {
    uint32_t records = 0;
    std::string style;            // KADETYPE of the first record
    bool otherStyleTold = false;  // a record of another KADETYPE was told of
    bool anyListed = false;       // PICKLIST: a record was listed
    std::string recType;          // PICKLIST: RECTYPE of the last listed record
    double w = 0, t = 0;          // W and T as the listing keeps them
    double groupW = -1, groupT = -1;
  } listed_;
  // Carried from record to record.
  double tax_ = 0, warranty_ = 0;
  std::string valuta_, kadeType_;
  uint32_t cutRecords_ = 0;
  uint32_t linesAfterCtrlZ_ = 0;
  bool lastRecordUnended_ = false;
  bool counted_ = false;
};

// What a key line does, for the reader and for tests; exposed so that the key table has
// one home. Returns false for an end line. With `findings`, a value the key does not read
// as written, or that does not fit its field as written, is told there with `lineNo`.
bool ApplyKeyLine(std::string_view line, ArticleRecord& record, ImportFindings* findings = nullptr,
                  uint32_t lineNo = 0);

// Writes import text line by line, every line ended by CR LF, in the record order that the
// reader gets every value back from.
class ImportTextWriter {
 public:
  explicit ImportTextWriter(AtomicFile& out) : out_(out) {}

  // A plain line. So that the reader gets it back as one plain line, CR, LF and Ctrl-Z in
  // it become blanks and a text that begins with "@" gets one blank before it.
  void Line(std::string_view text);
  // A line of a memo as the memo file gives it. The memo file cuts its lines at CR and LF and
  // ends the memo at Ctrl-Z, so none is in it: only a leading "@" is mended, as Line does.
  void MemoLine(std::string_view line);
  // The plain line label + text, without putting the two together first. The label is a
  // text of the program's own: no line ends in it, no "@" in front.
  void Line(std::string_view label, std::string_view text);
  // "@" + key + value, for instance Key("TAX=", "17.50"); CR, LF and Ctrl-Z in the value
  // become blanks.
  void Key(std::string_view key, std::string_view value = {});
  // "@" + key + the number as fixed-point text without leading blanks.
  void NumberKey(std::string_view key, double value, int decimals);
  // The number as a plain line, and after a label, as KeyNumber writes it.
  void NumberLine(std::string_view label, double value, int decimals);
  void EndLine();

  // The per-record keys after the description, each left out when it holds its absent
  // value: STORAGE, TRANSFER1..5, BUY_PRICE1..3, ARTICLENO, GIFNAME.
  void RecordKeys(const ArticleRecord& record);

  uint32_t LinesWritten() const { return lines_; }
  // Lines that Line and Key had to change (see above), so far.
  uint32_t ChangedLines() const { return changedLines_; }

 private:
  void Write(std::string_view line);
  AtomicFile& out_;
  RealTextRoom number_;  // the text of the number being written
  uint32_t lines_ = 0;
  uint32_t changedLines_ = 0;
};

// A number as the writers put it into a key line: RealToText with the decimals and no
// leading blanks (TAX 17.5 -> "17.50", WARRANTY 12 -> "12").
std::string KeyNumber(double value, int decimals);

}  // namespace kade
