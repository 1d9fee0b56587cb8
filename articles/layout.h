// The door's article tables: file names and the fixed 20-field layout that the import
// creates, the listing and the extractions read, and the door itself uses.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kade {

// One column of an article table, as it is given to the table creator (type letter,
// length, decimals) and found again in the header.
struct ArticleField {
  const char* name;
  char type;
  uint8_t length;
  uint8_t decimals;
};

inline constexpr int kArticleFieldCount = 20;

// Field names, for the places that read or write one field.
namespace field {
inline constexpr const char* kArticle = "ARTICLE";
inline constexpr const char* kRecType = "RECTYPE";
inline constexpr const char* kItem = "ITEM";
inline constexpr const char* kBuyPrice[3] = {"BUY_PRICE1", "BUY_PRICE2", "BUY_PRICE3"};
inline constexpr const char* kTransfer[5] = {"TRANSFER1", "TRANSFER2", "TRANSFER3", "TRANSFER4", "TRANSFER5"};
inline constexpr const char* kGifName = "GIFNAME";
inline constexpr const char* kArticleNo = "ARTICLENO";
inline constexpr const char* kWarranty = "WARRANTY";
inline constexpr const char* kSellPrice = "SELL_PRICE";
inline constexpr const char* kStorage = "STORAGE";
inline constexpr const char* kTax = "TAX";
inline constexpr const char* kValuta = "VALUTA";
inline constexpr const char* kKadeType = "KADETYPE";
inline constexpr const char* kRecordId = "RECORD_ID";
}  // namespace field

// The layout in creation order, which is also the order of the descriptors in the header.
inline constexpr std::array<ArticleField, kArticleFieldCount> kArticleFields = {{
    {field::kArticle, 'M', 10, 0},     {field::kRecType, 'C', 20, 0},     {field::kItem, 'C', 80, 0},
    {field::kBuyPrice[0], 'N', 12, 2}, {field::kBuyPrice[1], 'N', 12, 2}, {field::kBuyPrice[2], 'N', 12, 2},
    {field::kTransfer[0], 'N', 12, 2}, {field::kTransfer[1], 'N', 12, 2}, {field::kTransfer[2], 'N', 12, 2},
    {field::kTransfer[3], 'N', 12, 2}, {field::kTransfer[4], 'N', 12, 2}, {field::kGifName, 'C', 12, 0},
    {field::kArticleNo, 'C', 12, 0},   {field::kWarranty, 'N', 3, 0},     {field::kSellPrice, 'C', 12, 0},
    {field::kStorage, 'N', 10, 0},     {field::kTax, 'N', 5, 2},          {field::kValuta, 'C', 4, 0},
    {field::kKadeType, 'C', 10, 0},    {field::kRecordId, 'C', 8, 0},
}};

// The column (1-based field number) of the field `name` of type `type` in the layout, for
// code that stores fields by number. Evaluated while compiling: a name the layout lacks, or
// a type other than the layout's, does not compile.
consteval int ArticleColumn(std::string_view name, char type) {
  for (std::size_t i = 0; i < kArticleFields.size(); ++i) {
    if (std::string_view(kArticleFields[i].name) != name) continue;
    if (kArticleFields[i].type != type) throw "the field has another type in the article layout";
    return static_cast<int>(i) + 1;
  }
  throw "the article layout has no such field";
}

// A number as an article table stores it in a numeric field of `length` places and
// `decimals` decimals. Normally the engine's fixed-point text with the field's decimals;
// a value that needs more places than the field has with them is given fewer decimals, as
// many as fit (TAX 100 in 5.2 is "100.0"), so the door reads the same value, or nearly
// it when a decimal digit had to go. A value too wide even without decimals keeps the
// field's rightmost places of its full text, as any store into the field does
// (TAX 12345 is "45.00"): `fits` is false then.
struct StoredNumber {
  std::string text;  // exactly `length` characters
  int decimals = 0;  // the decimals the text shows
  bool fits = true;
  // The value the door reads back from the text.
  double Value() const;
};
StoredNumber FitNumber(double value, int length, int decimals);

// Lengths of the text fields, where values are cut.
inline constexpr std::size_t kRecTypeLength = 20;
inline constexpr std::size_t kItemLength = 80;
inline constexpr std::size_t kSellPriceLength = 12;
inline constexpr std::size_t kGifNameLength = 12;
inline constexpr std::size_t kArticleNoLength = 12;
inline constexpr std::size_t kValutaLength = 4;
inline constexpr std::size_t kKadeTypeLength = 10;

// The values of KADETYPE that choose a listing style; any other value lists nothing.
inline constexpr std::string_view kStyleMemo = "MEMO";
inline constexpr std::string_view kStylePicklist = "PICKLIST";

// The number of an article database from a file name found by the directory search
// ("DBF001.TXT", "DBF042.DBF" -> 1, 42): the three characters after "DBF" must be decimal
// digits. A wildcard match such as DBF1.TXT, DBF12.DBF or DBFABC.DBF gives no number.
std::optional<int> DatabaseNumber(std::string_view fileName);

// "DBF001.DBF" -> "DBF001": the name without its extension (and without a folder).
std::string TableNameOf(std::string_view fileName);

}  // namespace kade
