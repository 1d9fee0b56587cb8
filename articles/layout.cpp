#include "articles/layout.h"

#include "platform/dos/dos.h"

namespace kade {

const std::array<ArticleField, kArticleFieldCount> kArticleFields = {{
    {field::kArticle, 'M', 10, 0},
    {field::kRecType, 'C', 20, 0},
    {field::kItem, 'C', 80, 0},
    {field::kBuyPrice[0], 'N', 12, 2},
    {field::kBuyPrice[1], 'N', 12, 2},
    {field::kBuyPrice[2], 'N', 12, 2},
    {field::kTransfer[0], 'N', 12, 2},
    {field::kTransfer[1], 'N', 12, 2},
    {field::kTransfer[2], 'N', 12, 2},
    {field::kTransfer[3], 'N', 12, 2},
    {field::kTransfer[4], 'N', 12, 2},
    {field::kGifName, 'C', 12, 0},
    {field::kArticleNo, 'C', 12, 0},
    {field::kWarranty, 'N', 3, 0},
    {field::kSellPrice, 'C', 12, 0},
    {field::kStorage, 'N', 10, 0},
    {field::kTax, 'N', 5, 2},
    {field::kValuta, 'C', 4, 0},
    {field::kKadeType, 'C', 10, 0},
    {field::kRecordId, 'C', 8, 0},
}};

std::optional<int> DatabaseNumber(std::string_view fileName) {
  std::string dir, file;
  dos::SplitName(fileName, dir, file);
  if (file.size() < 6 || (file.size() > 6 && file[6] != '.')) return std::nullopt;
  for (int i = 0; i < 3; ++i) {
    char c = file[static_cast<size_t>(i)];
    if ((c | 0x20) != "dbf"[i]) return std::nullopt;
  }
  int number = 0;
  for (size_t i = 3; i < 6; ++i) {
    char c = file[i];
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

std::string TableNameOf(std::string_view fileName) {
  std::string dir, file;
  dos::SplitName(fileName, dir, file);
  auto dot = file.find('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

}  // namespace kade
