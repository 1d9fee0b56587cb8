#include "engine/workareas.h"

#include <array>
#include <exception>

#include "engine/convert.h"
#include "engine/engine_errors.h"
#include "engine/teardown.h"
#include "platform/runtime/runtime.h"

namespace kade {

namespace {

ErrorHookProc& ErrorHookSlot() {
  static ErrorHookProc hook;
  return hook;
}

StatusHookProc& StatusHookSlot() {
  static StatusHookProc hook;
  return hook;
}

// Plain pointers: destroying a table may report an error (its header is written), which
// must be able to leave the destructor.
std::array<AreaTable*, kAreaCount> g_areas{};
int g_currentArea = 1;
AreaTable* g_current = nullptr;

AreaTable& Current() {
  if (g_current == nullptr) RaiseRunError(kErrNoTable);
  return *g_current;
}

// Takes the table out of its area first, so that an error while it closes leaves the area
// empty.
void DestroyArea(int index) {
  AreaTable* table = g_areas[static_cast<size_t>(index)];
  g_areas[static_cast<size_t>(index)] = nullptr;
  if (g_current == table) g_current = nullptr;
  delete table;
}

}  // namespace

// ---- Hooks -------------------------------------------------------------------------------

void SetErrorHook(ErrorHookProc hook) { ErrorHookSlot() = std::move(hook); }
void SetStatusHook(StatusHookProc hook) { StatusHookSlot() = std::move(hook); }

void ErrorHook(uint16_t code, uint16_t context) {
  if (ErrorHookSlot()) {
    ErrorHookSlot()(code, context);
  } else {
    RaiseRunError(code, context);
  }
}

void StatusHook(int32_t a, int32_t b, int32_t c) {
  if (StatusHookSlot()) StatusHookSlot()(a, b, c);
}

// ---- AreaTable -------------------------------------------------------------------------

AreaTable::AreaTable(std::string_view name) : DbfTable(name, Deferred{}) { LoadTable(); }

AreaTable::~AreaTable() {
  // Closed here so that failures of closing still reach ErrorHook.
  CloseFromDestructor([this] { Close(); });
}

void AreaTable::Error(uint16_t code, uint16_t context) { ErrorHook(code, context); }

void AreaTable::ParseKey(std::string_view expression, KeyDescriptor& key) {
  if (keyParse_ && keyParse_(expression, key)) return;
  DbfTable::ParseKey(expression, key);
}

std::string AreaTable::BuildKey(const KeyDescriptor& key) {
  std::string text;
  if (keyBuild_ && keyBuild_(key, text)) return text;
  return DbfTable::BuildKey(key);
}

void AreaTable::StatusEvent(int32_t a, int32_t b, int32_t c) { StatusHook(a, b, c); }

bool AreaTable::IsVisible() { return (!filter_ || filter_(*this)) && DbfTable::IsVisible(); }

// ---- Areas -------------------------------------------------------------------------------

void StartWorkAreas() {
  // The registry's step must be the older one: areas close (writing headers) before the
  // registry releases locks.
  InitFileRegistry();
  if (HasExitStep("engine.areas")) return;
  CloseAllAreas();
  g_currentArea = 1;
  g_current = nullptr;
  AddExitStep("engine.areas", CloseAllAreas);
}

void SelectArea(int area) {
  if (area < 1 || area > kAreaCount) return;
  g_currentArea = area;
  g_current = g_areas[static_cast<size_t>(area - 1)];
  // With a master index the index would be realigned to the table's record here; no index
  // type moves the table, so the table stays where it is.
  if (g_current != nullptr && g_current->MasterIndex() != nullptr) {
    TableIndex* index = g_current->MasterIndex();
    if (g_current->CurrentRecord() == 0) {
      g_current->GoTo(kMoveFirst);
    } else {
      int32_t r = index->Find(g_current->BuildKey(index->Key()));
      while (r != 0 && r != g_current->CurrentRecord()) r = index->Move(kMoveNext);
    }
  }
}

int CurrentArea() { return g_currentArea; }
AreaTable* CurrentTable() { return g_current; }

AreaTable* AreaTableAt(int area) {
  if (area < 1 || area > kAreaCount) return nullptr;
  return g_areas[static_cast<size_t>(area - 1)];
}

void UseTable(std::string_view name) {
  StartWorkAreas();
  DestroyArea(g_currentArea - 1);
  if (TrimTrailing(name).empty()) return;
  auto* table = new AreaTable(name);  // a failure that ends the program leaves the area empty
  g_areas[static_cast<size_t>(g_currentArea - 1)] = table;
  g_current = table;
  table->Open();
}

void CloseAllAreas() {
  // Every area is closed even when one of them fails; the first failure is passed on.
  std::exception_ptr first;
  for (int i = 0; i < kAreaCount; ++i) {
    try {
      DestroyArea(i);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  g_current = nullptr;
  if (first) std::rethrow_exception(first);
}

// ---- The current table -------------------------------------------------------------------

void GoTop() { Current().GoTo(kMoveFirst); }
void SkipRecords(int32_t n) { Current().SkipRecords(n); }
int32_t RecordNumber() { return Current().CurrentRecord(); }
bool AtEnd() { return Current().AtEnd(); }
std::string FieldText(std::string_view name) { return Current().GetText(name); }
double FieldNumber(std::string_view name) { return Current().GetNumber(name); }
void MemoLoad(std::string_view fieldName) { Current().LoadMemo(fieldName); }
int MemoLineCount() { return Current().MemoLineCount(); }
std::string MemoLine(int n) { return Current().MemoLine(n); }
std::string_view MemoLineView(int n) { return Current().MemoLineView(n); }

}  // namespace kade
