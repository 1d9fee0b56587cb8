/*
 * Turns import text into ArticleRecord values and such records back into text. Next drives the
 * reading: ReadLine cuts lines from a buffer that Fill renews from the source, lines with "@" go
 * through the key table in ApplyKeyLine, and the others land in a field by their count. A Ctrl-Z
 * stays unread in the buffer, so AtEnd keeps seeing it until the lines behind it are counted. On
 * the writing side Line and Key mend what would break the line structure and hand over to Write. A
 * record's plain lines must be written before its keys, and EndLine last, because a key line
 * restarts the count.
 */
#include "articles/import_text.h"

#include <algorithm>

#include "articles/layout.h"
#include "common/atomicfile.h"
#include "engine/convert.h"
#include "platform/dos/bytes.h"

namespace kade {

namespace {

constexpr char kCtrlZ = 0x1A;
constexpr std::size_t kChunk = 64 * 1024;

// The trimmed kinds drop blanks that the cut leaves at the end of a value, which ReadLine cannot
// do when more text follows: "@VALUTA=DM  x" is cut to "DM  " and becomes "DM".
enum class Value { kNone, kText, kTrimmedText, kNumber, kTrimmedNumber };

// How one key is read: where its value is cut from the line (1-based, "@" at 1) and how
// it is converted.
struct KeyRule {
  std::string_view key;
  // The position is the key's length plus 2, so the two must be changed together: "@TAX=" takes 5
  // characters, its value starts at 6, and "17.50" fills the 5 allowed.
  int position, length;
  Value value;
  void (*apply)(ArticleRecord&, const std::string& text, double number);
};

#define KADE_TRANSFER(n)                                                          \
  KeyRule {                                                                       \
    "TRANSFER" #n "=", 12, 12, Value::kTrimmedNumber,                             \
        [](ArticleRecord& r, const std::string&, double v) { r.transfer[n - 1] = v; } \
  }
#define KADE_BUY_PRICE(n)                                                         \
  KeyRule {                                                                       \
    "BUY_PRICE" #n "=", 13, 12, Value::kTrimmedNumber,                            \
        [](ArticleRecord& r, const std::string&, double v) { r.buyPrice[n - 1] = v; } \
  }

// The key table in the order keys are tried; the first prefix that matches wins.
const KeyRule kKeys[] = {
    {"GIFNAME=", 10, 12, Value::kText,
     [](ArticleRecord& r, const std::string& t, double) { r.gifName = t; }},
    {"ARTICLENO=", 12, 12, Value::kText,
     [](ArticleRecord& r, const std::string& t, double) { r.articleNo = t; }},
    KADE_TRANSFER(1),
    KADE_TRANSFER(2),
    KADE_TRANSFER(3),
    KADE_TRANSFER(4),
    KADE_TRANSFER(5),
    {"NO_WARRANTY", 0, 0, Value::kNone,
     [](ArticleRecord& r, const std::string&, double) { r.warranty = -1; }},
    {"NO_TAX", 0, 0, Value::kNone, [](ArticleRecord& r, const std::string&, double) { r.tax = -1; }},
    {"TAX=", 6, 5, Value::kNumber, [](ArticleRecord& r, const std::string&, double v) { r.tax = v; }},
    {"VALUTA=", 9, 4, Value::kTrimmedText,
     [](ArticleRecord& r, const std::string& t, double) { r.valuta = t; }},
    {"KADETYPE=", 11, 10, Value::kTrimmedText,
     [](ArticleRecord& r, const std::string& t, double) { r.kadeType = t; }},
    {"STORAGE=", 10, 10, Value::kTrimmedNumber,
     [](ArticleRecord& r, const std::string&, double v) { r.storage = v; }},
    {"WARRANTY=", 11, 3, Value::kTrimmedNumber,
     [](ArticleRecord& r, const std::string&, double v) { r.warranty = v; }},
    KADE_BUY_PRICE(1),
    KADE_BUY_PRICE(2),
    KADE_BUY_PRICE(3),
};

#undef KADE_TRANSFER
#undef KADE_BUY_PRICE

}  // namespace

bool ApplyKeyLine(std::string_view line, ArticleRecord& record) {
  for (const KeyRule& rule : kKeys) {
    // Just the key's own length is compared, so whatever follows a key without a value is ignored:
    // "@NO_TAX 5" still sets tax to -1.
    if (SubText(line, 2, static_cast<int>(rule.key.size())) != rule.key) continue;
    std::string text;
    double number = 0;
    if (rule.value != Value::kNone) text = SubText(line, rule.position, rule.length);
    if (rule.value == Value::kTrimmedText || rule.value == Value::kTrimmedNumber)
      text = TrimTrailing(text);
    if (rule.value == Value::kNumber || rule.value == Value::kTrimmedNumber)
      number = TextToReal(text);
    rule.apply(record, text, number);
    return true;
  }
  return false;
}

ImportTextReader::ImportTextReader(Source source) : source_(std::move(source)) {}

// Text held in memory is the whole buffer at once, with nothing left to fill.
ImportTextReader::ImportTextReader(std::string_view text) : buffer_(text), eof_(true), filled_(text.size()) {}

// Called when pos_ has reached the end of the buffer, so the erase empties it and text from a
// source takes one chunk of memory at a time. Pointers into buffer_ taken before the call are no
// longer valid.
bool ImportTextReader::Fill() {
  if (eof_) return false;
  if (pos_ > 0) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  std::size_t had = buffer_.size();
  buffer_.resize(had + kChunk);
  std::size_t got = source_(buffer_.data() + had, kChunk);
  buffer_.resize(had + got);
  filled_ += got;
  // Only an empty read ends the source; after a short one the next call asks again.
  if (got == 0) eof_ = true;
  return got > 0;
}

int ImportTextReader::Peek() {
  if (pos_ >= buffer_.size() && !Fill()) return -1;
  // The cast makes a byte 0xFF come back as 255 and not as the -1 that means the end.
  return static_cast<unsigned char>(buffer_[pos_]);
}

bool ImportTextReader::AtEnd() {
  int c = Peek();
  return c < 0 || c == kCtrlZ;
}

bool ImportTextReader::ReadLine() {
  line_.clear();
  if (AtEnd()) return false;
  for (;;) {
    if (pos_ >= buffer_.size() && !Fill()) break;
    // Taken anew in every pass, since Fill may have moved the buffer.
    const char* at = buffer_.data() + pos_;
    std::size_t left = buffer_.size() - pos_, n = 0;
    while (n < left && at[n] != '\r' && at[n] != '\n' && at[n] != kCtrlZ) ++n;
    // Once line_ is full the rest is still consumed, so the tail of a long line is not taken for
    // the next line.
    if (line_.size() < kMaxImportLine) line_.append(at, std::min(n, kMaxImportLine - line_.size()));
    pos_ += n;
    if (n == left) continue;  // the line goes on in the next chunk
    char end = at[n];
    if (end == kCtrlZ) break;  // the end of the file, left for AtEnd to see
    ++pos_;
    // Peek may load the next chunk here, so a CR LF pair split between two chunks still ends one
    // line.
    if (end == '\r' && Peek() == '\n') ++pos_;
    break;
  }
  while (!line_.empty() && line_.back() == ' ') line_.pop_back();
  return true;
}

void ImportTextReader::CountLinesAfterCtrlZ() {
  if (counted_) return;
  counted_ = true;
  if (Peek() != kCtrlZ) return;
  ++pos_;
  bool text = false;  // the current line holds something
  for (;;) {
    if (pos_ >= buffer_.size() && !Fill()) break;
    for (; pos_ < buffer_.size(); ++pos_) {
      char c = buffer_[pos_];
      if (c == '\r' || c == '\n') {
        // The LF of a CR LF finds text already false, so the pair counts once: "A", a blank line
        // and "B" behind the Ctrl-Z give 2.
        if (text) ++linesAfterCtrlZ_;
        text = false;
      } else if (c != ' ' && c != kCtrlZ) {
        text = true;
      }
    }
  }
  if (text) ++linesAfterCtrlZ_;
}

bool ImportTextReader::Next(ArticleRecord& record) {
  while (!AtEnd()) {
    record = ArticleRecord{};
    // The carried members start with what the previous record ended with, including the -1 of
    // NO_TAX and NO_WARRANTY, until a key line changes them.
    record.tax = tax_;
    record.warranty = warranty_;
    record.valuta = valuta_;
    record.kadeType = kadeType_;
    int count = 1;
    bool store = false, endOfRecord = false, dropping = false, cut = false, anyText = false;
    while (!endOfRecord) {
      // The result needs no test: AtEnd was false before the first pass, and it ends the loop
      // after any later one.
      ReadLine();
      if (!line_.empty()) anyText = true;
      if (!line_.empty() && line_[0] == '@') {
        // The increment below makes this 1, so a plain line after a key fills RECTYPE again.
        count = 0;
        dropping = false;
        if (!ApplyKeyLine(line_, record)) store = endOfRecord = true;
      } else if (dropping) {
        cut = true;
      } else if (count == 1) {
        record.recType = line_.substr(0, kRecTypeLength);
      } else if (count == 2) {
        record.item = line_.substr(0, kItemLength);
      } else if (count == 3) {
        record.sellPrice = line_.substr(0, kSellPriceLength);
      } else {
        record.description.push_back(line_);
      }
      ++count;
      if (AtEnd()) endOfRecord = true;
      // count is already the number of the coming line: after the 35th it is 36, so the 32nd
      // description line is kept and the next plain line is the first to be dropped.
      if (count > kMaxPlainLines) dropping = true;
    }
    tax_ = record.tax;
    warranty_ = record.warranty;
    valuta_ = record.valuta;
    kadeType_ = record.kadeType;
    if (store) {
      if (cut) ++cutRecords_;
      return true;
    }
    // Blank lines alone after the last end line leave anyText false and are not reported as a lost
    // record.
    if (anyText) lastRecordUnended_ = true;
  }
  CountLinesAfterCtrlZ();
  return false;
}

std::string KeyNumber(double value, int width, int decimals) {
  return TrimLeading(RealToText(value, width, decimals));
}

namespace {

// CR, LF and Ctrl-Z inside a text would end its line or the whole file for the reader:
// they become blanks. True when the text held one.
bool BlankLineBreaks(std::string& text) {
  bool changed = false;
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == '\x1A') {
      c = ' ';
      changed = true;
    }
  return changed;
}

}  // namespace

// Plain, key and end lines all go out through here, so lines_ counts them alike.
void ImportTextWriter::Write(std::string_view line) {
  out_.Write(line);
  out_.Write("\r\n");
  ++lines_;
}

void ImportTextWriter::Line(std::string_view text) {
  // Most lines need no mending and are written as they are, without a copy.
  const auto* first = reinterpret_cast<const uint8_t*>(text.data());
  const auto* last = first + text.size();
  if (bytes::FindFirstOf<'\r', '\n', 0x1A>(first, last) == last && (text.empty() || text[0] != '@')) {
    Write(text);
    return;
  }
  std::string line(text);
  // Done before the "@" test: a CR followed by "@A" becomes " @A", which needs no further blank. A
  // line changed in both ways counts once.
  bool changed = BlankLineBreaks(line);
  // A plain line that begins with "@" would be read as a key or an end line; the reader
  // keeps leading blanks, so one blank keeps it a plain line.
  if (!line.empty() && line[0] == '@') {
    line.insert(0, 1, ' ');
    changed = true;
  }
  if (changed) ++changedLines_;
  Write(line);
}

void ImportTextWriter::Key(std::string_view key, std::string_view value) {
  key_.assign("@");
  key_.append(key);
  const std::size_t valueAt = key_.size();
  key_.append(value);
  std::string_view text(key_);
  const auto* first = reinterpret_cast<const uint8_t*>(text.data()) + valueAt;
  const auto* last = reinterpret_cast<const uint8_t*>(text.data()) + text.size();
  if (bytes::FindFirstOf<'\r', '\n', 0x1A>(first, last) != last) {
    std::string mended(value);
    BlankLineBreaks(mended);
    // Each character was replaced by one blank, so the value keeps its length and the key before
    // valueAt is untouched.
    key_.replace(valueAt, std::string::npos, mended);
    ++changedLines_;
  }
  Write(key_);
}

// A bare "@" matches no entry of the key table, so ApplyKeyLine returns false and the reader
// stores the record.
void ImportTextWriter::EndLine() { Write("@"); }

void ImportTextWriter::NumberKey(std::string_view key, double value, int width, int decimals) {
  Key(key, KeyNumber(value, width, decimals));
}

// The values left out are the defaults of ArticleRecord, so a missing key reads back the same: a
// transfer of 0 is written as "0.00", one of -1 is not written. The widths equal the lengths the
// reader cuts. TAX, WARRANTY, VALUTA and KADETYPE are left to the caller.
void ImportTextWriter::RecordKeys(const ArticleRecord& r) {
  if (r.storage != 0) NumberKey("STORAGE=", r.storage, 10, 0);
  for (int i = 0; i < 5; ++i)
    if (r.transfer[static_cast<size_t>(i)] != -1)
      NumberKey(std::string("TRANSFER") + char('1' + i) + "=", r.transfer[static_cast<size_t>(i)], 12, 2);
  for (int i = 0; i < 3; ++i)
    if (r.buyPrice[static_cast<size_t>(i)] != 0)
      NumberKey(std::string("BUY_PRICE") + char('1' + i) + "=", r.buyPrice[static_cast<size_t>(i)], 12, 2);
  // Trimmed before the test, so a field of blanks alone writes no key.
  std::string articleNo = TrimTrailing(r.articleNo);
  if (!articleNo.empty()) Key("ARTICLENO=", articleNo);
  std::string gifName = TrimTrailing(r.gifName);
  if (!gifName.empty()) Key("GIFNAME=", gifName);
}

}  // namespace kade
