#include "articles/areas.h"

#include <chrono>
#include <thread>

#include "articles/import.h"
#include "common/refusal.h"
#include "engine/engine_errors.h"
#include "engine/workareas.h"
#include "platform/dos/file_handle.h"
#include "platform/runtime/runtime.h"

namespace kade {

namespace {

// How often a table replaced while it was opened is opened again, the pauses growing.
constexpr int kPairTries = 20;
constexpr int kPairPauseMillis = 10;

// True when the table now in the current area was opened from the file `pinned` holds,
// that file still has the table's name, and no move into place is under way: then its memo
// file is the one that import moved in with it. The order counts: an import moves the memo
// file first and the table last, marked as pending in between.
bool OpenedFromOneImport(const std::string& table, const dos::FileHandle& pinned) {
  AreaTable* opened = CurrentTable();
  if (opened == nullptr || !opened->IsOpen()) return true;  // nothing was opened to mix up
  return dos::SameFile(opened->Handle(), pinned.get()) && !MovePending(table) &&
         dos::IsSameFile(table + ".DBF", pinned.get(), dos::Links::kFollow);
}

}  // namespace

void UseTableInAreaOne(std::string_view name) {
  SelectArea(1);
  UseTable(name);
  if (AreaTable* table = CurrentTable()) table->SetCache(true);
  GoTop();
}

void UseImportedTableInAreaOne(std::string_view table, JobProgress& progress) {
  const std::string name(table);
  for (int attempt = 1;; ++attempt) {
    FinishInterruptedMoves(progress, name);
    // Held while the engine opens the table, so the file it opens cannot be replaced and
    // come back under the same identity unnoticed.
    dos::FileHandle pinned;
    if (pinned.Open(name + ".DBF", 0x40) != 0) {
      UseTableInAreaOne(name);  // reports why the table cannot be opened
      return;
    }
    if (!MovePending(name)) {
      UseTableInAreaOne(name);
      if (OpenedFromOneImport(name, pinned)) return;
      UseTable("");
    }
    if (attempt == kPairTries)
      throw JobRefused(dos::kLockViolation,
                       name + " was replaced by an import again and again while it was opened, " +
                           "so it was not read; try again when the imports in this folder are done");
    PollSignals();
    std::this_thread::sleep_for(std::chrono::milliseconds(kPairPauseMillis * attempt));
  }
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
double AreaFields::NumberOf(int n) const {
  if (n < 0) return table_->GetNumberN(n);
  if (static_cast<size_t>(n) >= numbers_.size()) numbers_.resize(static_cast<size_t>(n) + 1);
  LastNumber& last = numbers_[static_cast<size_t>(n)];
  const std::string_view text = table_->TextViewN(n);
  if (!last.read || text != last.text) {
    last.text.assign(text);
    last.value = table_->GetNumberN(n);
    last.read = true;
  }
  return last.value;
}
void AreaFields::LoadMemoOf(int n) const { table_->LoadMemoN(n); }
bool AreaFields::SameTextInEveryRecord(int a, int b) const { return table_->SameTextInEveryRecord({a, b}); }

}  // namespace kade
