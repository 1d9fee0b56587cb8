// Helpers for the table, memo and work-area tests: creating tables, reading numbers out of
// file bytes, catching run-time errors, and table objects that record their errors
// instead of ending the program.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/dbfcreator.h"
#include "engine/dbftable.h"
#include "platform/dos/dos.h"
#include "platform/runtime/runtime.h"
#include "tests/support/test_support.h"

namespace kade::test {

struct FieldSpec {
  const char* name;
  char type;
  int length;
  int decimals;
};

// Creates name.DBF (and name.DBT with a memo field) with DbfCreator.
inline void CreateTable(const std::string& name, std::initializer_list<FieldSpec> fields) {
  DbfCreator creator(name);
  for (const FieldSpec& f : fields) creator.AddField(f.name, f.type, f.length, f.decimals);
  creator.Done();
}

// Appends one record per text, with the text in the named field.
inline void AppendTexts(DbfFile& table, const char* field, std::initializer_list<const char*> texts) {
  for (const char* text : texts) {
    table.BlankRecord();
    table.PutText(field, text);
    table.AppendRecord();
  }
}

inline uint32_t Le16At(const std::string& bytes, size_t at) {
  return uint8_t(bytes[at]) | (uint32_t(uint8_t(bytes[at + 1])) << 8);
}

inline uint32_t Le32At(const std::string& bytes, size_t at) {
  return Le16At(bytes, at) | (Le16At(bytes, at + 2) << 16);
}

inline std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[size_t(i)] = char((v >> (8 * i)) & 0xFF);
  return s;
}

inline std::string Le16(uint32_t v) { return Le32(v).substr(0, 2); }

// A reported error as (code, context).
using ErrorReport = std::pair<uint16_t, uint16_t>;

// Runs f; returns the code and context of the run-time error it raised, (0, 0) for none.
inline ErrorReport RunErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const RunError& e) {
    return {e.code(), e.offset()};
  }
  return {0, 0};
}

// A table that records its errors and goes on, as a table with a returning error hook does.
class RecordingTable : public DbfTable {
 public:
  explicit RecordingTable(const std::string& name) : DbfTable(name, Deferred{}) { LoadTable(); }
  ~RecordingTable() override { Close(); }
  void Error(uint16_t code, uint16_t context) override { errors.emplace_back(code, context); }
  std::vector<ErrorReport> errors;
};

// Today's header date bytes (year - 1900, month, day).
inline std::string TodayHeaderDate() {
  dos::DateTime now = dos::Now();
  return std::string{char(now.year - 1900), char(now.month), char(now.day)};
}

// The bytes of a header for a table: version, date 95/1/2, count, the descriptors given as
// (name, type, length, decimals), 0x0D. Descriptor bytes 12..15 get `filler`.
inline std::string HeaderBytes(uint8_t version, uint32_t count, std::initializer_list<FieldSpec> fields,
                               uint8_t filler = 0) {
  std::string h(32, '\0');
  h[0] = char(version);
  h[1] = 95;
  h[2] = 1;
  h[3] = 2;
  std::string c = Le32(count);
  h.replace(4, 4, c);
  uint32_t record = 1;
  std::string descriptors;
  for (const FieldSpec& f : fields) {
    std::string d(32, '\0');
    std::string n(f.name);
    d.replace(0, n.size(), n);
    d[11] = f.type;
    for (int i = 12; i < 16; ++i) d[size_t(i)] = char(filler);
    d[16] = char(f.length);
    d[17] = char(f.decimals);
    descriptors += d;
    record += uint32_t(f.length);
  }
  h.replace(8, 2, Le16(uint32_t(32 * fields.size() + 33)));
  h.replace(10, 2, Le16(record));
  return h + descriptors + "\x0D";
}

}  // namespace kade::test
