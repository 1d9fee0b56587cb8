#include "articles/listing.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "articles/areas.h"
#include "articles/import.h"
#include "articles/layout.h"
#include "common/atomicfile.h"
#include "common/refusal.h"
#include "engine/convert.h"
#include "engine/datafile.h"
#include "engine/workareas.h"
#include "platform/dos/file_handle.h"
#include "platform/runtime/runtime.h"

namespace kade {

namespace {

constexpr char kCtrlZ = 0x1A;
constexpr char kLine = '\xC4';  // "─"
constexpr int kMemoLines = 12;
constexpr int kTextWidth = 56;
constexpr std::size_t kChunk = 64 * 1024;

// The resource strings of the list file, fetched once per run.
struct ListTexts {
  std::string header, trailer, tax, warranty, unit;
  explicit ListTexts(const TextSource& texts)
      : header(texts(kListHeaderText)),
        trailer(texts(kListTrailerText)),
        tax(texts(kTaxText)),
        warranty(texts(kWarrantyText)),
        unit(texts(kWarrantyUnitText)) {}
};

// True when text (after leading blanks) is a number in full, as the listing reads TAX.
bool IsNumberText(std::string_view text) {
  std::size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == n;
}

// The fields the styles read, looked up once per table.
struct ListFields {
  AreaFields area;
  int recType = area.Text(field::kRecType), item = area.Text(field::kItem), warranty = area.Text(field::kWarranty),
      tax = area.Text(field::kTax), valuta = area.Text(field::kValuta), sellPrice = area.Text(field::kSellPrice),
      article = area.Text(field::kArticle);
  std::string operator()(int n) const { return area.TextOf(n); }
  // The text in the record buffer, valid until the next record.
  std::string_view View(int n) const { return area.ViewOf(n); }
};

// W and T of the listing: read from each record until they become -1, then kept at -1 for
// the rest of the table.
// The TAX and WARRANTY texts read last and what they gave are kept, as a table mostly
// carries one tax and one warranty.
struct WarrantyAndTax {
  double w = 0, t = 0;
  void Read(const ListFields& f) {
    if (w != -1) {
      std::string_view warranty = f.View(f.warranty);
      if (!warrantyRead_ || warranty != warrantyText_) {
        warrantyText_.assign(warranty);
        warrantyValue_ = ListedWarranty(warranty);
        warrantyRead_ = true;
      }
      w = warrantyValue_;
    }
    if (t != -1) {
      std::string_view tax = f.View(f.tax);
      if (!taxRead_ || tax != taxText_) {
        taxText_.assign(tax);
        taxValue_ = ListedTax(tax);
        taxRead_ = true;
      }
      t = taxValue_;
    }
  }

 private:
  std::string taxText_, warrantyText_;
  double taxValue_ = 0, warrantyValue_ = 0;
  bool taxRead_ = false, warrantyRead_ = false;
};

// The note after the price (MEMO) or under a group heading (PICKLIST), from the current
// record's stored TAX and WARRANTY texts. `withWarranty` tells whether it names the
// warranty; an empty note when both are off.
std::string Note(const ListTexts& texts, const ListFields& f, const WarrantyAndTax& wt, std::string_view open,
                 bool& withWarranty) {
  withWarranty = wt.w != -1;
  std::string note;
  if (wt.t != -1) note = texts.tax + " = " + f(f.tax) + "%";
  if (wt.w != -1) {
    if (!note.empty()) note += " , ";
    note += texts.warranty + " = " + f(f.warranty) + " " + texts.unit;
  }
  if (note.empty()) return note;
  return std::string(open) + note + ")";
}

// The note of the current record, made anew only when what it shows changes (a table
// mostly carries one tax and one warranty throughout).
class NoteCache {
 public:
  const std::string& Of(const ListTexts& texts, const ListFields& f, const WarrantyAndTax& wt, std::string_view open,
                        bool& withWarranty) {
    const std::string_view tax = f.View(f.tax), warranty = f.View(f.warranty);
    const bool t = wt.t != -1, w = wt.w != -1;
    if (!valid_ || tax != tax_ || warranty != warranty_ || t != t_ || w != w_) {
      tax_.assign(tax);
      warranty_.assign(warranty);
      t_ = t;
      w_ = w;
      valid_ = true;
      note_ = Note(texts, f, wt, open, withWarranty_);
    }
    withWarranty = withWarranty_;
    return note_;
  }

 private:
  std::string tax_, warranty_, note_;
  bool t_ = false, w_ = false, withWarranty_ = false, valid_ = false;
};

// A group heading's text and its underline.
void Heading(ListWriter& out, const ListFields& f) {
  std::string item = TrimTrailing(f(f.item));
  out.Line(item);
  out.Line(std::string(item.size(), kLine));
}

// Calls write() once for every record from the current one to the end of the table.
template <typename Write>
uint32_t EachRecord(Write write) {
  uint32_t written = 0;
  int32_t last = 0;
  while (!AtEnd()) {
    PollSignals();
    int32_t number = RecordNumber();
    if (number != last) {
      last = number;
      if (write()) ++written;
    }
    SkipRecords(1);
  }
  return written;
}

std::string FrameLine(char left, char right) { return left + std::string(76, kLine) + right; }

const char kBlocksLeft[] = "\xB3\xB0\xB0\xB0\xB1\xB1\xB1\xB2\xB2\xB2";   // "│░░░▒▒▒▓▓▓"
const char kBlocksRight[] = "\xB2\xB2\xB2\xB1\xB1\xB1\xB0\xB0\xB0\xB3";  // "▓▓▓▒▒▒░░░│"

std::string DateText(const dos::DateTime& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u/%02u/%u", unsigned(d.month), unsigned(d.day), unsigned(d.year));
  return text;
}

// Copies LOGO_LST.TXT up to its end or its first Ctrl-Z.
void CopyLogo(ListWriter& out) {
  dos::FileHandle logo;
  OpenInput(logo, kLogoFileName);
  std::string buffer(kChunk, '\0');
  for (;;) {
    uint32_t moved = 0;
    CheckIo(dos::Read(logo.get(), buffer.data(), kChunk, moved));
    std::string_view got(buffer.data(), moved);
    auto stop = got.find(kCtrlZ);
    out.Raw(got.substr(0, stop));  // a failed write leaves here, and the logo is closed all the same
    if (stop != std::string_view::npos || moved == 0) break;
  }
  CheckIo(logo.Close());
}

}  // namespace

double ListedWarranty(std::string_view stored) {
  int32_t value = 0;
  return ParseInt(stored, value) ? value : -1;
}

double ListedTax(std::string_view stored) { return IsNumberText(stored) ? TextToReal(stored) : -1; }

void ListWriter::Line(std::string_view text) { Put(text).End(); }

ListWriter& ListWriter::Put(std::string_view text) {
  out_.Write(text);
  return *this;
}

void ListWriter::PutBlanks(std::size_t count) {
  static const std::string blanks(256, ' ');
  for (; count > blanks.size(); count -= blanks.size()) out_.Write(blanks);
  out_.Write(blanks.data(), count);
}

ListWriter& ListWriter::PutPaddedRight(std::string_view text, std::size_t width) {
  out_.Write(text.substr(0, width));
  if (text.size() < width) PutBlanks(width - text.size());
  return *this;
}

ListWriter& ListWriter::PutPaddedLeft(std::string_view text, std::size_t width) {
  if (text.size() < width) PutBlanks(width - text.size());
  out_.Write(text.size() > width ? text.substr(text.size() - width) : text);
  return *this;
}

void ListWriter::End() { out_.Write("\r\n"); }

void ListWriter::Raw(std::string_view bytes) { out_.Write(bytes); }

uint32_t WriteMemoStyle(ListWriter& out, const TextSource& source) {
  ListTexts texts(source);
  ListFields f;
  WarrantyAndTax wt;
  NoteCache notes;
  std::string previousType;  // the first record always starts a group
  bool first = true;
  return EachRecord([&] {
    wt.Read(f);
    std::string_view recType = f.View(f.recType);
    if (first || recType != previousType) {
      out.Line("");
      Heading(out, f);
    }
    first = false;
    previousType.assign(recType);
    f.area.LoadMemoOf(f.article);
    int lines = std::min<int>(MemoLineCount(), kMemoLines);
    for (int i = 1; i <= lines; ++i) out.PutPaddedRight(MemoLineView(i), kTextWidth).End();
    bool withWarranty = false;
    const std::string& note = notes.Of(texts, f, wt, "     (", withWarranty);
    out.Put(f.View(f.valuta)).Put(" ").Put(f.View(f.sellPrice)).Put(note).End();
    out.Line("");
    if (withWarranty) out.Line("");
    return true;
  });
}

uint32_t WritePicklistStyle(ListWriter& out, const TextSource& source) {
  ListTexts texts(source);
  ListFields f;
  WarrantyAndTax wt;
  std::string previousType;
  double groupW = -1, groupT = -1;
  return EachRecord([&] {
    // A record without description lines is skipped altogether: it is not listed and
    // does not take part in the warranty and tax reading.
    f.area.LoadMemoOf(f.article);
    if (MemoLineCount() == 0) return false;
    wt.Read(f);
    std::string recType = f(f.recType);
    if (recType != previousType || wt.w != groupW || wt.t != groupT) {
      out.Line("");
      out.Line("");
      Heading(out, f);
      bool withWarranty = false;
      std::string note = Note(texts, f, wt, "(", withWarranty);
      if (!note.empty()) {
        out.Line(note);
        if (withWarranty) out.Line("");
      }
      groupW = wt.w;
      groupT = wt.t;
    }
    previousType = recType;
    std::string valuta = TrimTrailing(TrimLeading(f(f.valuta)));
    std::string price = TrimTrailing(TrimLeading(f(f.sellPrice)));
    out.PutPaddedRight(MemoLineView(1), kTextWidth).Put(" ").Put(valuta).Put(" ").PutPaddedLeft(price, 12).End();
    return true;
  });
}

TableReport ListDatabase(std::string_view table, ListWriter& out, const TextSource& texts, JobProgress& progress) {
  progress.TableStarted(table);
  TableReport report;
  report.table = std::string(table);
  report.written = false;
  std::string fileName = report.table + ".DBF";
  if (!FileExists(fileName)) {
    progress.TableFinished(report);
    return report;
  }
  AreasClosedAtEnd closed;
  UseImportedTableInAreaOne(table, progress);
  // An empty table has no first record and so no style.
  report.style = AtEnd() ? std::string() : TrimTrailing(FieldText(field::kKadeType));
  if (report.style == kStyleMemo) {
    report.records = WriteMemoStyle(out, texts);
    report.written = true;
  } else if (report.style == kStylePicklist) {
    report.records = WritePicklistStyle(out, texts);
    report.written = true;
  }
  progress.TableFinished(report);
  return report;
}

unsigned ListAllDatabases(const TextSource& source, JobProgress& progress, const dos::DateTime& today) {
  ListTexts texts(source);
  progress.JobStarted();
  // A table whose import was stopped half-way through its move into place is made whole
  // first (or the listing refused), so no table is read with a memo file of another.
  FinishInterruptedMoves(progress);
  unsigned count = 0;
  AtomicFile file(kListFileName);
  ListWriter out(file);
  // A pipe or a planted link at the logo's name is refused, not passed over.
  if (FileExists(kLogoFileName) || !dos::RefusedEntry(kLogoFileName).empty()) CopyLogo(out);

  const std::string top = FrameLine('\xDA', '\xBF'), bottom = FrameLine('\xC0', '\xD9');
  out.Line(top);
  out.Line(std::string(kBlocksLeft) + "  " + texts.header + "  " + DateText(today) + "  " + kBlocksRight);
  out.Line(bottom);

  std::vector<dos::DirEntry> entries;
  CheckIo(dos::FindFiles("DBF???.DBF", 0, entries));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (DatabaseNumber(entries[i].name)) {
      std::string table = TableNameOf(entries[i].name);
      progress.FileFound(table);
      ListDatabase(table, out, source, progress);
      ++count;
    }
    if (i + 1 < entries.size()) progress.Searching();
  }

  out.Line("");
  out.Line(top);
  out.Line(std::string(kBlocksLeft) + "        " + texts.trailer + "        " + kBlocksRight);
  out.Line(bottom);
  CheckIo(file.Commit());
  progress.JobFinished(count);
  return count;
}

}  // namespace kade
