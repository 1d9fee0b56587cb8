/*
 * Opens a table in work area 1 for a pass over its records and reads its fields by number. A job
 * calls UseTableInAreaOne, then builds AreaFields, which turns names into numbers once.
 */
#include "articles/areas.h"

#include "engine/engine_errors.h"
#include "engine/workareas.h"
#include "platform/runtime/runtime.h"

namespace kade {

void UseTableInAreaOne(std::string_view name) {
  SelectArea(1);
  UseTable(name);
  if (AreaTable* table = CurrentTable()) table->SetCache(true);
  GoTop();
}

AreasClosedAtEnd::~AreasClosedAtEnd() { CloseAllAreas(); }

AreaFields::AreaFields() : table_(CurrentTable()) {
  // The table pointer is taken only here, so a table must already be open in the current area;
  // without one, construction fails with kErrNoTable.
  if (table_ == nullptr) RaiseRunError(kErrNoTable);
}

int AreaFields::Text(std::string_view name) const {
  const FieldDescriptor* field = table_->FieldByName(name);
  return field == nullptr ? 0 : field->number;
}

int AreaFields::Numeric(std::string_view name) const {
  FieldNumber(name);  // reports a missing or non-numeric field
  return Text(name);
}

std::string AreaFields::TextOf(int n) const { return table_->GetTextN(n); }
std::string_view AreaFields::ViewOf(int n) const { return table_->TextViewN(n); }
double AreaFields::NumberOf(int n) const { return table_->GetNumberN(n); }
void AreaFields::LoadMemoOf(int n) const { table_->LoadMemoN(n); }

}  // namespace kade
