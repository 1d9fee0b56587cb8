// Opens an arbitrary byte string as a table with a memo file and walks it through the
// work areas: every record, every field in every form, every memo line, both directions,
// then appends a record with a memo. Nothing may crash or hang; reported errors are fine.
//
// Input: byte 0 holds switches (bit 0: the error hook returns instead of ending the run,
// bit 1: read cache on, bit 2: deleted records hidden); bytes 1-2 the length of the table
// part (little-endian, cut to what is there); then the table bytes; the rest is the memo
// file.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/workareas.h"
#include "platform/runtime/runtime.h"

namespace {

// The table's name (folder and base name) in a private folder; the current directory stays
// as it is, since the fuzzer reads its corpus through relative names.
std::string g_table;

void WriteBytes(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void ReadEverything(kade::AreaTable& table) {
  for (int n = 1; n <= table.FieldCount(); ++n) {
    table.GetTextN(n);
    table.GetDisplayN(n);
    table.GetNumberN(n);
    table.GetDateN(n);
    table.GetLogicalN(n);
    if (table.FieldType(n) == 'M') {
      kade::MemoLoad(table.Field(n)->Name());
      for (int i = 1; i <= kade::MemoLineCount(); ++i) kade::MemoLine(i);
    }
  }
}

void Walk(bool cache) {
  kade::StartWorkAreas();
  kade::SelectArea(1);
  kade::UseTable(g_table);
  kade::AreaTable& table = *kade::CurrentTable();
  table.SetCache(cache);
  int steps = 0;
  for (kade::GoTop(); !kade::AtEnd() && steps < 5000; kade::SkipRecords(1), ++steps) {
    kade::RecordNumber();
    ReadEverything(table);
  }
  table.GoTo(kade::kMoveLast);
  for (steps = 0; !table.AtStart() && steps < 5000; ++steps) table.SkipRecords(-1);
  kade::KeyDescriptor key;
  if (table.FieldCount() > 0) {
    table.ParseKey("STR(" + table.Field(1)->Name() + ")+" + table.FieldName(table.FieldCount()), key);
    table.BuildKey(key);
  }
  // Writing into the damaged files.
  table.GoTo(kade::kMoveFirst);
  table.BlankRecord();
  table.PutTextN(1, "fuzz");
  for (int n = 1; n <= table.FieldCount(); ++n) {
    if (table.FieldType(n) != 'M') continue;
    table.ClearMemo();
    table.PutMemoLine(0, "a line the fuzzer wrote");
    table.SaveMemoN(n);
  }
  table.AppendRecord();
  if (table.CurrentRecord() > 0) {
    ReadEverything(table);
    table.SaveRecord();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/kade-fuzz-dbf-XXXXXX";
  if (mkdtemp(folder) == nullptr) abort();
  g_table = std::string(folder) + "/FUZZ";
  static std::string s_folder = folder;
  atexit([] {
    std::remove((g_table + ".DBF").c_str());
    std::remove((g_table + ".DBT").c_str());
    std::remove(s_folder.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  uint8_t switches = data[0];
  size_t tableBytes = data[1] | (size_t{data[2]} << 8);
  data += 3;
  size -= 3;
  if (tableBytes > size) tableBytes = size;
  WriteBytes(g_table + ".DBF", data, tableBytes);
  WriteBytes(g_table + ".DBT", data + tableBytes, size - tableBytes);

  if (switches & 1) {
    kade::SetErrorHook([](uint16_t, uint16_t) {});
  } else {
    kade::SetErrorHook(nullptr);
  }
  kade::ShowDeleted = (switches & 4) == 0;
  try {
    Walk((switches & 2) != 0);
  } catch (const kade::RunError&) {
  }
  try {
    kade::CloseAllAreas();
  } catch (const kade::RunError&) {
  }
  kade::ShowDeleted = true;
  return 0;
}
