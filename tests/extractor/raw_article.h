// Records written into a door article table directly, for texts that no import text can
// give (a CR, LF or Ctrl-Z inside a field, a description line beginning with "@") and for
// values that differ where the import text carries one for all records.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "articles/layout.h"
#include "engine/dbftable.h"

namespace kade::test {

// Appends one record to the table `table` of the current folder: the text fields given by
// name, TAX and WARRANTY as given, TRANSFER1 to TRANSFER5 absent (-1), the description.
inline void AppendRawArticle(const std::string& table, const std::vector<std::pair<std::string, std::string>>& texts,
                             const std::vector<std::string>& description, double tax = -1, double warranty = -1) {
  DbfTable t(table);
  t.Open();
  t.BlankRecord();
  for (const auto& [name, text] : texts) t.PutText(name, text);
  t.PutNumber(field::kTax, tax);
  t.PutNumber(field::kWarranty, warranty);
  for (int i = 0; i < 5; ++i) t.PutNumber(std::string(field::kTransfer[i]), -1);
  for (const std::string& line : description) t.PutMemoLine(0, line);
  t.SaveMemo(field::kArticle);
  t.AppendRecord();
}

}  // namespace kade::test
