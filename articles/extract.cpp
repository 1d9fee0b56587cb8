#include "articles/extract.h"

#include <functional>

#include "articles/areas.h"
#include "articles/import.h"
#include "articles/import_text.h"
#include "articles/layout.h"
#include "common/atomicfile.h"
#include "common/utils.h"
#include "engine/convert.h"
#include "engine/engine_errors.h"
#include "engine/workareas.h"
#include "platform/dos/dos.h"
#include "platform/runtime/runtime.h"

namespace kade {

namespace {

// Makes the table's directory current for the extraction and the old one current again
// on every way out.
class DirectorySwitch {
 public:
  explicit DirectorySwitch(const std::string& dir) : previous_(dos::CurrentDirectory()) {
    if (!dir.empty()) {
      CheckIo(dos::ChangeDirectory(WithoutTrailingSeparator(dir)));
      switched_ = true;
    }
  }
  ~DirectorySwitch() {
    if (switched_) dos::ChangeDirectory(previous_);
  }
  DirectorySwitch(const DirectorySwitch&) = delete;
  DirectorySwitch& operator=(const DirectorySwitch&) = delete;
  // Back to the previous directory, failures raised.
  void Restore() {
    if (!switched_) return;
    switched_ = false;
    CheckIo(dos::ChangeDirectory(previous_));
  }

 private:
  // "c:\ra\" -> "c:\ra"; a root ("c:\", "\", "/") stays as it is.
  static std::string WithoutTrailingSeparator(std::string dir) {
    bool root = dir.size() == 1 || (dir.size() == 3 && dir[1] == ':');
    if (!root && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
    return dir;
  }
  std::string previous_;
  bool switched_ = false;
};

std::string JoinPath(const std::string& dir, const std::string& file) {
  if (dir.empty()) return file;
  char last = dir.back();
  if (last == '\\' || last == '/') return dir + file;
  bool dosForm = dir.size() >= 2 && dir[1] == ':';
  return dir + (dosForm ? "\\" : "/") + file;
}

// The frame both extractions share: the start message, the output file in the current
// directory, the table opened in work area 1 from its own directory, and at the end the
// areas closed, the file committed and the old directory current again. `extract` writes
// the records and returns how many.
ExtractResult Extract(std::string_view path, JobProgress& progress,
                      const std::function<uint32_t(ImportTextWriter&, ExtractResult&)>& extract) {
  progress.JobStarted();
  std::string dir, file;
  dos::SplitName(path, dir, file);
  if (!IsTableFileName(path)) RaiseRunError(kErrNotATable);
  ExtractResult result;
  std::string outputName = OutputNameFor(path);
  AtomicFile output(outputName);
  result.createdFile = JoinPath(dos::CurrentDirectory(), outputName);
  ImportTextWriter writer(output);
  DirectorySwitch switched(dir);
  std::string table = TableNameOf(file);
  progress.TableStarted(table);
  {
    AreasClosedAtEnd closed;
    // The table file and memo file of one import: a move stopped half-way is finished first
    // (or the extraction refused with a sentence), one under way is waited for.
    UseImportedTableInAreaOne(table, progress);
    result.records = extract(writer, result);
  }
  result.changedLines = writer.ChangedLines();
  CheckIo(output.Commit());
  switched.Restore();
  TableReport report;
  report.table = file;
  report.records = result.records;
  progress.TableFinished(report);
  return result;
}

// Calls write(first) for every record to the end of the table, reporting its number.
uint32_t EachRecord(JobProgress& progress, const std::function<void(bool first)>& write) {
  uint32_t records = 0;
  while (!AtEnd()) {
    PollSignals();
    progress.RecordDone(static_cast<uint32_t>(RecordNumber()));
    write(records == 0);
    ++records;
    SkipRecords(1);
  }
  return records;
}

// Whether every record from the first holds the same value in the numeric field a, and in
// b: one pass over the table for both, stopping when both differ.
void Uniform(const AreaFields& f, int a, int b, bool& aUniform, bool& bUniform) {
  // Where every record holds the very same texts, the values are the same: no walk needed.
  if (f.SameTextInEveryRecord(a, b)) {
    aUniform = bUniform = true;
    return;
  }
  GoTop();
  const double firstA = f.NumberOf(a), firstB = f.NumberOf(b);
  aUniform = bUniform = true;
  for (;;) {
    SkipRecords(1);
    if (AtEnd() || (!aUniform && !bUniform)) return;
    if (aUniform && f.NumberOf(a) != firstA) aUniform = false;
    if (bUniform && f.NumberOf(b) != firstB) bUniform = false;
  }
}

}  // namespace

std::string ChangedLinesNote(const ExtractResult& r) {
  if (r.changedLines == 0) return {};
  return std::to_string(r.changedLines) + (r.changedLines == 1 ? " line" : " lines") +
         " changed: CR, LF, Ctrl-Z or a leading @";
}

std::string DifferingKeysNote(const ExtractResult& r) {
  auto records = [](uint32_t n) { return std::to_string(n) + (n == 1 ? " record" : " records"); };
  if (r.otherValuta > 0 && r.otherKadeType > 0)
    return "VALUTA/KADETYPE differ in " + std::to_string(r.otherValuta) + "/" + records(r.otherKadeType) +
           " from record 1";
  if (r.otherValuta > 0) return "VALUTA differs in " + records(r.otherValuta) + " from record 1";
  if (r.otherKadeType > 0) return "KADETYPE differs in " + records(r.otherKadeType) + " from record 1";
  return {};
}

bool IsTableFileName(std::string_view path) {
  std::string dir, file;
  dos::SplitName(path, dir, file);
  auto dot = file.rfind('.');
  return dot != std::string::npos && UpperText(file.substr(dot)) == ".DBF";
}

std::string OutputNameFor(std::string_view path) {
  std::string dir, file;
  dos::SplitName(path, dir, file);
  return UpperText(TableNameOf(file)) + ".CVT";
}

ExtractResult ExtractDoorDatabase(std::string_view path, JobProgress& progress) {
  return Extract(path, progress, [&progress](ImportTextWriter& out, ExtractResult& result) -> uint32_t {
    if (AtEnd()) return 0;  // an empty table gives an empty file
    AreaFields f;
    const int tax = f.Numeric(field::kTax), warranty = f.Numeric(field::kWarranty),
              storage = f.Numeric(field::kStorage);
    int transfer[5], buyPrice[3];
    for (int i = 0; i < 5; ++i) transfer[i] = f.Numeric(field::kTransfer[i]);
    for (int i = 0; i < 3; ++i) buyPrice[i] = f.Numeric(field::kBuyPrice[i]);
    const int valuta = f.Text(field::kValuta), kadeType = f.Text(field::kKadeType), recType = f.Text(field::kRecType),
              item = f.Text(field::kItem), sellPrice = f.Text(field::kSellPrice), articleNo = f.Text(field::kArticleNo),
              gifName = f.Text(field::kGifName), article = f.Text(field::kArticle);
    bool taxUniform = true, warrantyUniform = true;
    Uniform(f, tax, warranty, taxUniform, warrantyUniform);
    GoTop();
    double firstTax = f.NumberOf(tax), firstWarranty = f.NumberOf(warranty);
    const std::string firstValuta = f.TextOf(valuta), firstKadeType = f.TextOf(kadeType);
    ArticleRecord keys;  // the keys after the description, every one set again per record
    return EachRecord(progress, [&](bool first) {
      if (f.ViewOf(valuta) != firstValuta) ++result.otherValuta;
      if (f.ViewOf(kadeType) != firstKadeType) ++result.otherKadeType;
      if (first) {
        if (taxUniform) {
          if (firstTax == -1) out.Key("NO_TAX");
          else out.NumberKey("TAX=", firstTax, 2);
        }
        if (warrantyUniform) {
          if (firstWarranty == -1) out.Key("NO_WARRANTY");
          else out.NumberKey("WARRANTY=", firstWarranty, 0);
        }
        out.Key("VALUTA=", f.TextOf(valuta));
        out.Key("KADETYPE=", f.TextOf(kadeType));
      }
      if (!taxUniform) out.NumberKey("TAX=", f.NumberOf(tax), 2);
      if (!warrantyUniform) out.NumberKey("WARRANTY=", f.NumberOf(warranty), 0);
      out.Line(f.ViewOf(recType));
      out.Line(f.ViewOf(item));
      out.Line(f.ViewOf(sellPrice));
      f.LoadMemoOf(article);
      int lines = MemoLineCount();
      for (int i = 1; i <= lines; ++i) out.MemoLine(MemoLineView(i));
      keys.storage = f.NumberOf(storage);
      for (int i = 0; i < 5; ++i) keys.transfer[static_cast<size_t>(i)] = f.NumberOf(transfer[i]);
      for (int i = 0; i < 3; ++i) keys.buyPrice[static_cast<size_t>(i)] = f.NumberOf(buyPrice[i]);
      keys.articleNo.assign(f.ViewOf(articleNo));
      keys.gifName.assign(f.ViewOf(gifName));
      out.RecordKeys(keys);
      out.EndLine();
    });
  });
}

ExtractResult ExtractXarvoDatabase(std::string_view path, JobProgress& progress) {
  return Extract(path, progress, [&progress](ImportTextWriter& out, ExtractResult&) -> uint32_t {
    if (AtEnd()) return 0;
    AreaFields f;
    const int cost = f.Numeric("COST"), markup = f.Numeric("MARKUP"), weight = f.Numeric("WEIGHT");
    const int category = f.Text("CATEGORY"), nomencla = f.Text("NOMENCLA"), manufactu = f.Text("MANUFACTU"),
              vender = f.Text("VENDER"), stockNoField = f.Text("STOCKNO"), gifNameField = f.Text("GIFNAME");
    return EachRecord(progress, [&](bool first) {
      if (first) {
        out.Key("NO_TAX");
        out.Key("NO_WARRANTY");
        out.Key("VALUTA=", "$");
        out.Key("KADETYPE=", kStyleMemo);
      }
      const std::string_view categoryText = f.ViewOf(category);
      double costValue = f.NumberOf(cost);
      out.Line(categoryText);
      out.Line("Category: ", categoryText);
      out.NumberLine({}, costValue * f.NumberOf(markup) + costValue, 2);
      out.Line(f.ViewOf(nomencla));
      out.Line("Manufactury : ", f.ViewOf(manufactu));
      out.Line("Vendor      : ", f.ViewOf(vender));
      out.NumberLine("Weight      : ", f.NumberOf(weight), 3);
      out.NumberKey("BUY_PRICE1=", costValue, 2);
      const std::string_view stockNo = TrimRightView(f.ViewOf(stockNoField));
      if (!stockNo.empty()) out.Key("ARTICLENO=", stockNo);
      const std::string_view gifName = TrimRightView(f.ViewOf(gifNameField));
      if (!gifName.empty()) out.Key("GIFNAME=", gifName);
      out.EndLine();
    });
  });
}

}  // namespace kade
