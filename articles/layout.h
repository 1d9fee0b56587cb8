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

// The layout in creation order, which is also the order of the descriptors in the header.
extern const std::array<ArticleField, kArticleFieldCount> kArticleFields;

// Field names, for the places that read or write one field.
namespace field {
inline constexpr const char* kArticle = "ARTICLE";
inline constexpr const char* kRecType = "RECTYPE";
inline constexpr const char* kItem = "ITEM";
inline constexpr const char* kBuyPrice[3] = {"BUY_PRICE1", "BUY_PRICE2", "BUY_PRICE3"};
inline constexpr const char* kTransfer[5] = {"TRANSFER1", "TRANSFER2", "TRANSFER3", "TRANSFER4",
                                             "TRANSFER5"};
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
