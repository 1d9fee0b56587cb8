// A small writer of Xarvo-style article tables, for the demo door folder (tools/mkxarvo),
// the tests and the benchmarks. The Xarvo program's own tables hold more fields; the
// extraction reads only the ones written here and ignores the others (such as QUANTITY).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kade {

struct XarvoArticle {
  std::string category;   // CATEGORY C 30
  double cost = 0;        // COST N 10.2
  double markup = 0;      // MARKUP N 6.3, a factor: 0.25 adds a quarter of COST
  std::string nomencla;   // NOMENCLA C 40
  std::string manufactu;  // MANUFACTU C 25
  std::string vender;     // VENDER C 25
  double weight = 0;      // WEIGHT N 8.3
  std::string stockNo;    // STOCKNO C 10
  std::string gifName;    // GIFNAME C 12
  double quantity = 0;    // QUANTITY N 5, not used by the extraction
};

// Creates the table `name` (without extension, such as XARVO) with the articles, replacing
// an existing one. The table has no memo file.
void CreateXarvoTable(std::string_view name, const std::vector<XarvoArticle>& articles);

// Appends one article to a table created by CreateXarvoTable; for large tables.
class XarvoTableWriter {
 public:
  explicit XarvoTableWriter(std::string_view name);
  ~XarvoTableWriter();
  XarvoTableWriter(const XarvoTableWriter&) = delete;
  XarvoTableWriter& operator=(const XarvoTableWriter&) = delete;
  void Append(const XarvoArticle& article);

 private:
  struct Table;
  Table* table_;
};

}  // namespace kade
