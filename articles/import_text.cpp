/*
 * Turns a text of article records into ArticleRecord values and back, and collects a finding
 * wherever a value read does not come through as written. On reading, ImportTextReader::Next pulls
 * lines from ReadLine, which scans the buffer that Fill refills; lines with "@" go to ApplyKeyLine
 * and its key table, other lines are placed by their count within the record. The checks only add
 * findings and never alter the record. Carried values and the listing state live in the reader
 * between calls, so one reader must take the records in file order until Next returns false, which
 * also completes the findings. On writing, every line of ImportTextWriter ends in Write, which
 * adds the line end and counts it.
 */
#include "articles/import_text.h"

#include <algorithm>
#include <limits>

#include "articles/layout.h"
#include "articles/listing.h"
#include "common/atomicfile.h"
#include "common/utils.h"
#include "engine/convert.h"
#include "platform/dos/bytes.h"

namespace kade {

namespace {

constexpr char kCtrlZ = 0x1A;
// The most bytes asked of the source in one call; a line may still span several chunks.
constexpr std::size_t kChunk = 64 * 1024;

// The trimmed kinds lose their trailing blanks before use, and the number kinds are converted with
// TextToReal. kNone takes nothing from the line, so its apply gets an empty text and 0.
enum class Value { kNone, kText, kTrimmedText, kNumber, kTrimmedNumber };

// How one key is read: where its value is cut from the line (1-based, "@" at 1) and how
// it is converted.
struct KeyRule {
  std::string_view key;
  // The position is the key's length plus 2, since the "@" stands at 1 and the key begins at 2:
  // "TAX=" fills 2 to 5, so its value is cut from 6. A wrong position would silently lose or add
  // characters.
  int position, length;
  Value value;
  // A plain function pointer, so the lambdas in the table cannot capture anything. It gets both
  // the text and the number and uses the one its key needs.
  void (*apply)(ArticleRecord&, const std::string& text, double number);
  // Counted from 1 as ArticleColumn gives it. Every number rule needs one, because
  // CheckStoredNumber indexes the field table with column - 1; the 0 of text and kNone rules never
  // gets there.
  int column = 0;  // the numeric field a number is stored in
};

// The number is pasted into the key and the column name and, less one, picks the array slot:
// KADE_TRANSFER(3) reads "TRANSFER3=" into transfer[2].
#define KADE_TRANSFER(n)                                                               \
  KeyRule {                                                                            \
    "TRANSFER" #n "=", 12, 12, Value::kTrimmedNumber,                                  \
        [](ArticleRecord& r, const std::string&, double v) { r.transfer[n - 1] = v; }, \
        ArticleColumn("TRANSFER" #n, 'N')                                              \
  }
// "BUY_PRICE1=" is one character longer than "TRANSFER1=", hence a value position of 13 instead of
// 12.
#define KADE_BUY_PRICE(n)                                                              \
  KeyRule {                                                                            \
    "BUY_PRICE" #n "=", 13, 12, Value::kTrimmedNumber,                                 \
        [](ArticleRecord& r, const std::string&, double v) { r.buyPrice[n - 1] = v; }, \
        ArticleColumn("BUY_PRICE" #n, 'N')                                             \
  }

// The key table in the order keys are tried; the first prefix that matches wins.
const KeyRule kKeys[] = {
    {"GIFNAME=", 10, 12, Value::kText, [](ArticleRecord& r, const std::string& t, double) { r.gifName = t; }},
    {"ARTICLENO=", 12, 12, Value::kText, [](ArticleRecord& r, const std::string& t, double) { r.articleNo = t; }},
    KADE_TRANSFER(1),
    KADE_TRANSFER(2),
    KADE_TRANSFER(3),
    KADE_TRANSFER(4),
    KADE_TRANSFER(5),
    {"NO_WARRANTY", 0, 0, Value::kNone, [](ArticleRecord& r, const std::string&, double) { r.warranty = -1; }},
    {"NO_TAX", 0, 0, Value::kNone, [](ArticleRecord& r, const std::string&, double) { r.tax = -1; }},
    {"TAX=", 6, 5, Value::kNumber, [](ArticleRecord& r, const std::string&, double v) { r.tax = v; },
     ArticleColumn(field::kTax, 'N')},
    {"VALUTA=", 9, 4, Value::kTrimmedText, [](ArticleRecord& r, const std::string& t, double) { r.valuta = t; }},
    {"KADETYPE=", 11, 10, Value::kTrimmedText, [](ArticleRecord& r, const std::string& t, double) { r.kadeType = t; }},
    {"STORAGE=", 10, 10, Value::kTrimmedNumber, [](ArticleRecord& r, const std::string&, double v) { r.storage = v; },
     ArticleColumn(field::kStorage, 'N')},
    {"WARRANTY=", 11, 3, Value::kTrimmedNumber, [](ArticleRecord& r, const std::string&, double v) { r.warranty = v; },
     ArticleColumn(field::kWarranty, 'N')},
    KADE_BUY_PRICE(1),
    KADE_BUY_PRICE(2),
    KADE_BUY_PRICE(3),
};

#undef KADE_TRANSFER
#undef KADE_BUY_PRICE

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Adds a plain "s" for every count but 1, so 1 gives "1 line" and 0 gives "0 lines". The word must
// be one that takes that plural.
std::string Places(std::size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

// What a number as a field stores it tells, if anything: a value that does not fit, is
// rounded, or is given fewer decimals to fit.
void CheckStoredNumber(double number, std::string_view read, int column, uint32_t lineNo, ImportFindings& findings) {
  const ArticleField& f = kArticleFields[static_cast<std::size_t>(column - 1)];
  // FitNumber is asked for the form the field will hold, and the branches below go from the worst
  // outcome to the mildest: no fit at all, another value, the same value with fewer decimals. The
  // order matters, since a number that does not fit may also differ in value and should be told of
  // once.
  const StoredNumber stored = FitNumber(number, f.length, f.decimals);
  // The usual case, a number stored as written, makes no text.
  if (stored.fits && stored.decimals == f.decimals && stored.Value() == number) return;
  const std::string value = TrimLeading(read), shown = TrimLeading(stored.text);
  const std::string where = std::string(f.name) + " (" + Places(f.length, "place") + ")";
  if (!stored.fits) {
    findings.push_back({lineNo, false,
                        std::string(f.name) + " " + value + " does not fit the " + Places(f.length, "place") +
                            " of the field: stored as " + shown + ", which reads as " +
                            KeyNumber(stored.Value(), f.decimals)});
  } else if (stored.Value() != number) {
    findings.push_back({lineNo, false,
                        std::string(f.name) + " " + value + " is rounded to " +
                            Places(static_cast<std::size_t>(stored.decimals), "decimal") + " to fit " + where +
                            ": stored as " + shown});
  } else if (stored.decimals < f.decimals) {
    // Only a note, because the value itself is unchanged here; the two branches above are
    // problems.
    findings.push_back({lineNo, true,
                        std::string(f.name) + " " + value + " is stored as " + shown + ", with " +
                            Places(static_cast<std::size_t>(stored.decimals), "decimal") + " instead of " +
                            std::to_string(f.decimals) + ", to fit " + where});
  }
}

// What a key line's value tells, if anything: a value longer than the key reads, a text
// that is not a number, a number that does not fit its field as written.
void CheckKeyValue(const KeyRule& rule, std::string_view line, const std::string& read, double number, uint32_t lineNo,
                   ImportFindings& findings) {
  if (rule.value == Value::kNone) return;
  const std::size_t from = static_cast<std::size_t>(rule.position - 1);
  // True when the line goes on past the part the key reads. ReadLine has already removed trailing
  // blanks, so for its lines the surplus ends in a real character.
  const bool cut = line.size() > from + static_cast<std::size_t>(rule.length);
  const bool text = rule.value == Value::kText || rule.value == Value::kTrimmedText;
  if (text && !cut) return;  // the usual case makes no text
  if (!text && !cut) {
    // The whole value was read: it is a number, or no value at all, or not a number.
    if (read.find_first_not_of(' ') == std::string::npos) return;
    double asRead = 0;
    if (!ParseReal(read, asRead))
      findings.push_back(
          {lineNo, false,
           "@" + std::string(rule.key) + " value " + Quoted(TrimTrailing(read)) + " is not a number: read as 0"});
    CheckStoredNumber(number, read, rule.column, lineNo, findings);
    return;
  }
  const std::string key = "@" + std::string(rule.key);
  // The value as the line has it to its end, against `read`, which stops at the key's length.
  // Comparing the two shows whether the cut did any harm.
  const std::string written(line.size() > from ? line.substr(from) : std::string_view());
  if (text) {
    if (cut)
      findings.push_back({lineNo, false,
                          key + " value " + Quoted(written) + " is longer than the " +
                              Places(static_cast<std::size_t>(rule.length), "character") +
                              " the field holds: stored as " + Quoted(read)});
    return;
  }
  if (TrimLeading(written).empty()) return;  // no value: 0, as for any absent number
  double asWritten = 0;
  const bool writtenIsNumber = ParseReal(written, asWritten);
  double asRead = 0;
  // "Not a number" is told only when neither form parses. For "@TAX=17.50x" the whole value does
  // not parse but the five characters read, "17.50", do, so the next branch tells of the cut
  // instead.
  if (!writtenIsNumber && !ParseReal(read, asRead)) {
    findings.push_back({lineNo, false, key + " value " + Quoted(written) + " is not a number: read as 0"});
  } else if (cut && (!writtenIsNumber || asWritten != number)) {
    findings.push_back({lineNo, false,
                        key + " value " + Quoted(written) + " is longer than the " +
                            Places(static_cast<std::size_t>(rule.length), "character") + " the key reads: read as " +
                            TrimLeading(read)});
  }
  // Being cut by the key and not fitting the field are separate matters, so one line can give a
  // finding for each.
  CheckStoredNumber(number, read, rule.column, lineNo, findings);
}

}  // namespace

bool HasProblem(const ImportFindings& findings) {
  return std::any_of(findings.begin(), findings.end(), [](const ImportFinding& f) { return !f.note; });
}

std::string FindingLine(std::string_view file, const ImportFinding& finding) {
  std::string line(file);
  if (finding.line > 0) line += ":" + std::to_string(finding.line);
  return line + (finding.note ? ": note: " : ": ") + finding.text;
}

bool ApplyKeyLine(std::string_view line, ArticleRecord& record, ImportFindings* findings, uint32_t lineNo) {
  for (const KeyRule& rule : kKeys) {
    // A prefix comparison, so whatever follows the key name does not matter here: "@NO_TAX" with
    // more text behind it still sets the tax to -1.
    if (SubText(line, 2, static_cast<int>(rule.key.size())) != rule.key) continue;
    std::string text;
    double number = 0;
    if (rule.value != Value::kNone) text = SubText(line, rule.position, rule.length);
    if (rule.value == Value::kTrimmedText || rule.value == Value::kTrimmedNumber) text = TrimTrailing(text);
    if (rule.value == Value::kNumber || rule.value == Value::kTrimmedNumber) number = TextToReal(text);
    // The record is changed before any check and whether or not findings are wanted, so the result
    // is the same with a null `findings`.
    rule.apply(record, text, number);
    if (findings) CheckKeyValue(rule, line, text, number, lineNo, *findings);
    return true;
  }
  // No key matched, so the record is untouched. Next takes this as the end line, which means that
  // a misspelt key also ends and stores the record.
  return false;
}

ImportTextReader::ImportTextReader(Source source) : source_(std::move(source)) {}

// Text held in memory is the whole buffer at once, with nothing left to fill.
ImportTextReader::ImportTextReader(std::string_view text) : buffer_(text), eof_(true), filled_(text.size()) {}

bool ImportTextReader::Fill() {
  // Also keeps the in-memory reader from calling its source, which is an empty function there.
  if (eof_) return false;
  // Callers come here only when pos_ has reached the end of the buffer, so this empties it and a
  // source-fed buffer never holds more than one chunk. Consumed() is not disturbed, as size and
  // pos_ fall by the same amount.
  if (pos_ > 0) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  std::size_t had = buffer_.size();
  buffer_.resize(had + kChunk);
  std::size_t got = source_(buffer_.data() + had, kChunk);
  // Shrinks to what really arrived; otherwise the unfilled tail of the chunk would be read as
  // text.
  buffer_.resize(had + got);
  filled_ += got;
  if (got == 0) eof_ = true;
  return got > 0;
}

int ImportTextReader::Peek() {
  if (pos_ >= buffer_.size() && !Fill()) return -1;
  // Through unsigned char, so that byte 0xFF comes back as 255 and is not mistaken for the -1 of
  // the end.
  return static_cast<unsigned char>(buffer_[pos_]);
}

bool ImportTextReader::AtEnd() {
  int c = Peek();
  // The Ctrl-Z is looked at but not taken, so the answer stays true on later calls and
  // CountLinesAfterCtrlZ still finds it.
  return c < 0 || c == kCtrlZ;
}

bool ImportTextReader::ReadLine() {
  line_.clear();
  lineCut_ = false;
  if (AtEnd()) return false;
  ++lineNo_;
  for (;;) {
    // The end of the source also ends the line, so a last line without CR or LF is still returned.
    if (pos_ >= buffer_.size() && !Fill()) break;
    // Fetched anew on each round, because Fill moves the buffer's contents and may reallocate it.
    const char* at = buffer_.data() + pos_;
    std::size_t left = buffer_.size() - pos_, n = 0;
    while (n < left && at[n] != '\r' && at[n] != '\n' && at[n] != kCtrlZ) ++n;
    // Limits what is kept, not what is passed over: with 200 characters held and 100 more found,
    // 55 are appended and pos_ still moves on by 100.
    const std::size_t take = line_.size() < kMaxImportLine ? std::min(n, kMaxImportLine - line_.size()) : 0;
    line_.append(at, take);
    // Blanks past the limit would go with the trailing blanks anyway.
    if (!lineCut_ && std::any_of(at + take, at + n, [](char c) { return c != ' '; })) lineCut_ = true;
    pos_ += n;
    if (n == left) continue;  // the line goes on in the next chunk
    // Copied out before the Peek below, which may refill the buffer and leave `at` dangling when
    // CR is the last byte of a chunk.
    char end = at[n];
    if (end == kCtrlZ) {
      ctrlZInLine_ = true;
      break;  // the end of the file, left for AtEnd to see
    }
    ++pos_;
    // Going through Peek lets a CR LF pair split across two chunks still count as one line end.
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
  // The Ctrl-Z sits at the end of the line read last, or begins a line of its own.
  const uint32_t ctrlZLine = ctrlZInLine_ ? lineNo_ : lineNo_ + 1;
  ++pos_;
  bool text = false;  // the current line holds something
  for (;;) {
    if (pos_ >= buffer_.size() && !Fill()) break;
    for (; pos_ < buffer_.size(); ++pos_) {
      char c = buffer_[pos_];
      if (c == '\r' || c == '\n') {
        // Counting only when `text` is set makes CR LF count once and skips blank lines: "abc", CR
        // LF, CR LF, "def" gives 2, the second from the check after the loop.
        if (text) ++linesAfterCtrlZ_;
        text = false;
      } else if (c != ' ' && c != kCtrlZ) {
        text = true;
      }
    }
  }
  if (text) ++linesAfterCtrlZ_;
  if (linesAfterCtrlZ_ > 0)
    Problem(ctrlZLine, Places(linesAfterCtrlZ_, "line") + " with text after the Ctrl-Z (end-of-file mark) " +
                           (linesAfterCtrlZ_ == 1 ? "was" : "were") + " ignored");
}

void ImportTextReader::CheckText(int count) {
  static constexpr struct {
    const char* name;
    std::size_t length;
  } kTexts[] = {{field::kRecType, kRecTypeLength}, {field::kItem, kItemLength}, {field::kSellPrice, kSellPriceLength}};
  // `count` must be 1 to 3. The lengths are the constants Next cuts with, so the text shown in the
  // finding is the text stored.
  const auto& t = kTexts[count - 1];
  if (line_.size() > t.length)
    Problem(lineNo_, std::string(t.name) + " " + Quoted(line_) + " is longer than the " +
                         Places(t.length, "character") + " of the field: stored as " +
                         Quoted(line_.substr(0, t.length)));
}

void ImportTextReader::CheckListing(const ArticleRecord& r, uint32_t firstLine) {
  Listed& l = listed_;
  // The first stored record fixes the style for the whole table; later records are only compared
  // with it.
  if (l.records++ == 0) {
    l.style = r.kadeType;
    if (l.style != kStyleMemo && l.style != kStylePicklist)
      Note(firstLine,
           (l.style.empty() ? std::string("the first record has no KADETYPE")
                            : "the first record's KADETYPE " + Quoted(l.style) + " is neither MEMO nor PICKLIST") +
               ": the listing lists nothing of this table");
  } else if (r.kadeType != l.style && !l.otherStyleTold) {
    l.otherStyleTold = true;
    Note(firstLine, "KADETYPE " + Quoted(r.kadeType) + " differs from the first record's " + Quoted(l.style) +
                        ": the listing takes the first record's for the whole table");
  }
  if (l.style == kStyleMemo && r.description.size() > 12)
    Note(firstLine, "the record has " + std::to_string(r.description.size()) +
                        " description lines: the MEMO listing shows its first 12");
  if (l.style != kStylePicklist) return;
  // Leaves before the warranty, tax and group state is touched, so a skipped record cannot start a
  // group or affect the records after it.
  if (r.description.empty()) {
    Note(firstLine, "the record has no description lines: the PICKLIST listing skips it");
    return;
  }
  // W and T as the listing reads them from the stored fields.
  const ArticleField& warranty = kArticleFields[ArticleColumn(field::kWarranty, 'N') - 1];
  const ArticleField& tax = kArticleFields[ArticleColumn(field::kTax, 'N') - 1];
  // Once the value is -1 it stays so for the rest of the table. If ListedWarranty would give 12,
  // -1 and 24 for three records, l.w becomes 12, -1 and -1, so the third record starts no new
  // group on that account.
  if (l.w != -1) l.w = ListedWarranty(FitNumber(r.warranty, warranty.length, warranty.decimals).text);
  if (l.t != -1) l.t = ListedTax(FitNumber(r.tax, tax.length, tax.decimals).text);
  // The first listed record always opens a group; after that a change of RECTYPE, warranty or tax
  // does. Only a group opened under an unchanged RECTYPE gets a note, and when both numbers
  // changed the note names the warranty.
  const bool newGroup = !l.anyListed || r.recType != l.recType || l.w != l.groupW || l.t != l.groupT;
  if (newGroup && l.anyListed && r.recType == l.recType)
    Note(firstLine, "the record starts a new group of the PICKLIST listing, under its own heading " + Quoted(r.item) +
                        ", since its " + (l.w != l.groupW ? "warranty" : "tax") + " differs from the record before");
  if (newGroup) {
    l.groupW = l.w;
    l.groupT = l.t;
  }
  l.anyListed = true;
  l.recType = r.recType;
}

bool ImportTextReader::Next(ArticleRecord& record) {
  while (!AtEnd()) {
    // A fresh record with only the four carried values put back, so nothing else is left over from
    // the record before or from the caller's object.
    record = ArticleRecord{};
    record.tax = tax_;
    record.warranty = warranty_;
    record.valuta = valuta_;
    record.kadeType = kadeType_;
    int count = 1;
    bool store = false, endOfRecord = false, dropping = false, cut = false, anyText = false;
    bool texts = false;          // the record has had a plain line
    uint32_t keyAfterTexts = 0;  // a key line after them, not told of yet
    uint32_t dropFrom = 0, dropped = 0;
    // lineNo_ is the last line of the record before, so this is the line about to be read.
    // Findings about the record as a whole point here.
    const uint32_t firstLine = lineNo_ + 1;
    auto tellDropped = [&] {
      if (dropped == 0) return;
      Problem(dropFrom, "the record has more than 32 description lines: " + Places(dropped, "line") + " from here on " +
                            (dropped == 1 ? "was" : "were") + " left out");
      // Cleared so that the later calls for the same record do not repeat the finding, while lines
      // dropped after a further key line are counted anew.
      dropped = 0;
    };
    while (!endOfRecord) {
      // The result can be ignored: the loop comes here only when AtEnd was false, so there is a
      // line to read.
      ReadLine();
      if (lineCut_) Problem(lineNo_, "the line is longer than 255 characters: the rest of it was left out");
      if (!line_.empty()) anyText = true;
      if (!line_.empty() && line_[0] == '@') {
        // The ++count at the foot of the loop turns this into 1, so the next plain line is
        // RECTYPE.
        count = 0;
        dropping = false;
        tellDropped();
        if (texts && keyAfterTexts == 0) keyAfterTexts = lineNo_;
        if (!ApplyKeyLine(line_, record, &findings_, lineNo_)) store = endOfRecord = true;
      } else if (dropping) {
        cut = true;
        if (dropped++ == 0) dropFrom = lineNo_;
      } else {
        if (count == 1 && keyAfterTexts != 0) {
          Problem(keyAfterTexts, "a key line between the texts of a record: line " + std::to_string(lineNo_) +
                                     " after it is read as RECTYPE again, and the record's texts so far are replaced");
          keyAfterTexts = std::numeric_limits<uint32_t>::max();  // told once per record
        }
        texts = true;
        if (count <= 3) CheckText(count);
        if (count == 1) {
          record.recType = line_.substr(0, kRecTypeLength);
        } else if (count == 2) {
          record.item = line_.substr(0, kItemLength);
        } else if (count == 3) {
          record.sellPrice = line_.substr(0, kSellPriceLength);
        } else {
          record.description.push_back(line_);
        }
      }
      ++count;
      // Leaves `store` as it is: a record whose end line was the last line is still stored, one
      // without an end line is not.
      if (AtEnd()) endOfRecord = true;
      if (count > kMaxPlainLines) dropping = true;
    }
    // An end line has told of the dropped lines already; this is for a text that stops while lines
    // are being dropped.
    tellDropped();
    // Taken from the record as its key lines left it, so a "@NO_TAX" holds as -1 for the following
    // records until a "TAX=" replaces it.
    tax_ = record.tax;
    warranty_ = record.warranty;
    valuta_ = record.valuta;
    kadeType_ = record.kadeType;
    if (store) {
      if (cut) ++cutRecords_;
      CheckListing(record, firstLine);
      return true;
    }
    // Blank lines after the last end line also begin a record here, but they hold no text and pass
    // without a finding.
    if (anyText) {
      lastRecordUnended_ = true;
      Problem(firstLine, "the record from here to the end of the text has no end line (@) and was not stored");
    }
  }
  // Must come after the loop, since it reads on past the Ctrl-Z and uses up the rest of the
  // source.
  CountLinesAfterCtrlZ();
  // Findings are not made in line order: a note on a record's first line comes after those on its
  // key lines. The stable sort keeps findings of the same line in the order they were made.
  std::stable_sort(findings_.begin(), findings_.end(),
                   [](const ImportFinding& a, const ImportFinding& b) { return a.line < b.line; });
  return false;
}

std::string KeyNumber(double value, int decimals) {
  // RealToText only pads with blanks in front: without a width there are none.
  return RealToText(value, 0, decimals);
}

namespace {

// CR, LF and Ctrl-Z inside a text would end its line or the whole file for the reader:
// they become blanks. True when the text held one.
bool BlankLineBreaks(std::string& text) {
  bool changed = false;
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == '\x1A') {
      // One byte for one byte, so a CR LF inside a text becomes two blanks and the length stays
      // the same.
      c = ' ';
      changed = true;
    }
  return changed;
}

}  // namespace

namespace {

bool HasLineBreak(std::string_view text) {
  const auto* first = reinterpret_cast<const uint8_t*>(text.data());
  const auto* last = first + text.size();
  // FindFirstOf gives `last` when none of the three bytes occurs, which is also the answer for an
  // empty text.
  return bytes::FindFirstOf<'\r', '\n', 0x1A>(first, last) != last;
}

// The keys of the per-record numbers, by number.
constexpr std::string_view kTransferKeys[] = {"TRANSFER1=", "TRANSFER2=", "TRANSFER3=", "TRANSFER4=", "TRANSFER5="};
// Entry i belongs to buyPrice[i], the same pairing as in the reader's key table; the two must be
// kept alike for values to come back in their own slot.
constexpr std::string_view kBuyPriceKeys[] = {"BUY_PRICE1=", "BUY_PRICE2=", "BUY_PRICE3="};

}  // namespace

void ImportTextWriter::Write(std::string_view line) {
  out_.Write(line);
  out_.Write("\r\n");
  // Labels and keys go straight to out_ before this call, so each finished line passes here once
  // and is counted once.
  ++lines_;
}

void ImportTextWriter::Line(std::string_view text) {
  // Most lines need no mending and are written as they are, without a copy.
  if (!HasLineBreak(text) && (text.empty() || text[0] != '@')) {
    Write(text);
    return;
  }
  std::string line(text);
  bool changed = BlankLineBreaks(line);
  // A plain line that begins with "@" would be read as a key or an end line; the reader
  // keeps leading blanks, so one blank keeps it a plain line.
  if (!line.empty() && line[0] == '@') {
    line.insert(0, 1, ' ');
    changed = true;
  }
  // Counts the line once, even if it had both line breaks and a leading "@".
  if (changed) ++changedLines_;
  Write(line);
}

void ImportTextWriter::MemoLine(std::string_view line) {
  if (!line.empty() && line[0] == '@') {
    Line(line);
    return;
  }
  Write(line);
}

void ImportTextWriter::Line(std::string_view label, std::string_view text) {
  // With an empty label the text itself begins the line, so its "@" must be looked at too. Behind
  // a label an "@" does no harm, and only line breaks need the joined copy.
  if (label.empty() || HasLineBreak(text)) {
    Line(std::string(label).append(text));
    return;
  }
  out_.Write(label);
  Write(text);
}

void ImportTextWriter::Key(std::string_view key, std::string_view value) {
  // Declared outside the block because `value` may point into it until the line is written.
  std::string mended;
  if (HasLineBreak(value)) {
    mended.assign(value);
    BlankLineBreaks(mended);
    value = mended;
    ++changedLines_;
  }
  out_.Write("@");
  out_.Write(key);
  Write(value);
}

// Written past Line, which would put a blank before the "@" and make it a plain line.
void ImportTextWriter::EndLine() { Write("@"); }

// A number's text is digits, a point and a minus: nothing in it needs mending.

void ImportTextWriter::NumberKey(std::string_view key, double value, int decimals) {
  out_.Write("@");
  out_.Write(key);
  Write(RealToText(value, decimals, number_));
}

void ImportTextWriter::NumberLine(std::string_view label, double value, int decimals) {
  out_.Write(label);
  Write(RealToText(value, decimals, number_));
}

// The values left out are the defaults of ArticleRecord, so the reader restores them unasked: a
// transfer of -1 writes nothing, while 0 is a real value and gives "@TRANSFER1=0.00". Call it
// after the record's plain lines and before EndLine, since a plain line after a key line is read
// as RECTYPE. The carried keys, such as TAX, are not written here.
void ImportTextWriter::RecordKeys(const ArticleRecord& r) {
  if (r.storage != 0) NumberKey("STORAGE=", r.storage, 0);
  for (size_t i = 0; i < 5; ++i)
    if (r.transfer[i] != -1) NumberKey(kTransferKeys[i], r.transfer[i], 2);
  for (size_t i = 0; i < 3; ++i)
    if (r.buyPrice[i] != 0) NumberKey(kBuyPriceKeys[i], r.buyPrice[i], 2);
  // A value of blanks alone is treated as absent; the reader would strip them from the end of the
  // line anyway.
  const std::string_view articleNo = TrimRightView(r.articleNo);
  if (!articleNo.empty()) Key("ARTICLENO=", articleNo);
  const std::string_view gifName = TrimRightView(r.gifName);
  if (!gifName.empty()) Key("GIFNAME=", gifName);
}

}  // namespace kade
