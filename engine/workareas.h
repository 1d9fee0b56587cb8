// The work areas: the procedural face of the table engine. Up to 40 numbered areas each
// hold at most one open table; one area is current, and the procedures below work on the
// table in it. Both programs read their article tables this way.
//
// Typical use:
//   StartWorkAreas();                 // once at start (UseTable does it too)
//   SelectArea(1);
//   if (FileExists("DBF001.DBF")) {
//     UseTable("DBF001");               // opens DBF001.DBF and DBF001.DBT
//     for (GoTop(); !AtEnd(); SkipRecords(1)) {
//       std::string name = FieldText("NAME");
//       MemoLoad("ARTICLE");
//       for (int i = 1; i <= MemoLineCount(); ++i) use(MemoLine(i));
//     }
//   }
//   CloseAllAreas();                  // also run by the exit step at program end
// To write records, use the current table itself: CurrentTable() is a DbfTable with all its
// operations (BlankRecord, PutText, PutMemoLine, SaveMemo, AppendRecord; engine/dbftable.h).
//
// Every procedure that needs the current table ends the program with run-time error 1008
// when the current area is empty (directly, not through ErrorHook). Errors of the tables
// themselves go to ErrorHook, whose default ends the program with a run-time error of that
// code (2 for a missing table, 1001 for a file that is not a table, ...), so test
// FileExists before UseTable.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/dbftable.h"

namespace kade {

constexpr int kAreaCount = 40;

// ---- Program-wide hooks ----
// ErrorHook receives every error of an AreaTable; the default raises run-time error `code`
// with the context as its address. StatusHook receives their status events; the default
// does nothing. Passing an empty function restores the default.
using ErrorHookProc = std::function<void(uint16_t code, uint16_t context)>;
using StatusHookProc = std::function<void(int32_t a, int32_t b, int32_t c)>;
void SetErrorHook(ErrorHookProc hook);
void SetStatusHook(StatusHookProc hook);
void ErrorHook(uint16_t code, uint16_t context);
void StatusHook(int32_t a, int32_t b, int32_t c);

// A DbfTable whose errors and status events go to the program-wide hooks, with three
// per-table hooks: a filter (records for which it is false are not shown), and a key
// parser and key builder that may take over ParseKey / BuildKey (returning true when they
// did the work).
class AreaTable : public DbfTable {
 public:
  using FilterHook = std::function<bool(AreaTable& table)>;
  using KeyParseHook = std::function<bool(std::string_view expression, KeyDescriptor& key)>;
  using KeyBuildHook = std::function<bool(const KeyDescriptor& key, std::string& text)>;

  // Failures while reading the table (missing file, not a table, damaged header, missing
  // memo file) already go to ErrorHook.
  explicit AreaTable(std::string_view name);
  ~AreaTable() override;

  void Error(uint16_t code, uint16_t context) override;
  void ParseKey(std::string_view expression, KeyDescriptor& key) override;
  std::string BuildKey(const KeyDescriptor& key) override;
  void StatusEvent(int32_t a, int32_t b, int32_t c) override;
  // The filter hook and the table's own test must both be true.
  bool IsVisible() override;

  // Empty functions restore the defaults (always shown, never parsed or built here).
  void SetFilterHook(FilterHook hook) { filter_ = std::move(hook); }
  void SetKeyParseHook(KeyParseHook hook) { keyParse_ = std::move(hook); }
  void SetKeyBuildHook(KeyBuildHook hook) { keyBuild_ = std::move(hook); }

 private:
  FilterHook filter_;
  KeyParseHook keyParse_;
  KeyBuildHook keyBuild_;
};

// Empties all areas, makes area 1 current and installs the exit step "engine.areas" that
// closes every area at program end (after the file registry's step is installed, so it
// runs before locks are released). Idempotent.
void StartWorkAreas();

// 1..40: that area becomes current (its table, possibly none, the current table); other
// numbers are ignored.
void SelectArea(int area);
int CurrentArea();
// The table of the current area, or null.
AreaTable* CurrentTable();
// The table of area 1..40, or null.
AreaTable* AreaTableAt(int area);

// Closes the table of the current area; for a non-empty name opens name + ".DBF" (and its
// memo file) there. Does not move: call GoTop next.
void UseTable(std::string_view name);
// Closes the tables of all areas (writing pending headers); the current area number stays.
void CloseAllAreas();

// ---- On the current table (run-time error 1008 without one) ----
// The first shown record (on an empty table RecordNumber() stays 0 and AtEnd() is true).
void GoTop();
void SkipRecords(int32_t n);
int32_t RecordNumber();
bool AtEnd();
// The stored field text, untrimmed; "" for an unknown name.
std::string FieldText(std::string_view name);
// The value of an N or F field (errors 1003 / 1004 for a missing or non-numeric field).
double FieldNumber(std::string_view name);
void MemoLoad(std::string_view fieldName);
int MemoLineCount();
// Line n of the loaded memo, from 1.
std::string MemoLine(int n);
// The same without a copy, valid until the next memo is loaded.
std::string_view MemoLineView(int n);

}  // namespace kade
