/*
 * Collects field descriptors in memory and writes an empty table from them. AddField builds one
 * 32-byte descriptor per column and keeps the running record length; Done writes the table, then
 * the memo file if an M field was added, and resets the creator. The descriptors must stay in the
 * list until the table is written, because both the header length and the descriptor block come
 * from it.
 */
#include "engine/dbfcreator.h"

#include <array>
#include <memory>

#include "engine/convert.h"
#include "engine/datafile.h"
#include "platform/dos/bytes.h"
#include "platform/dos/dos.h"

namespace kade {

namespace {

using Descriptor = std::array<uint8_t, 32>;

constexpr uint32_t kMemoBlock = 512;

// The index just after the last drive or folder separator of a name.
size_t FilePartStart(std::string_view name) {
  size_t cut = name.find_last_of(":\\/");
  return cut == std::string_view::npos ? 0 : cut + 1;
}

}  // namespace

DbfCreator::DbfCreator(std::string_view name) : ItemList(32, 32) {
  // DOS stores names in capitals; the folder part is left as given (the lookup is
  // case-blind).
  size_t start = FilePartStart(name);
  fileName_ = std::string(name.substr(0, start)) + UpperText(name.substr(start));
  std::string_view file = std::string_view(fileName_).substr(start);
  // A name "data\customers" gives the file name "data\CUSTOMERS" and the base name "CUSTOMER".
  SetBaseName(file.substr(0, file.find('.')));
}

// Released here because a virtual FreeItem called from the base destructor would no longer reach
// this class's override.
DbfCreator::~DbfCreator() { ReleaseAll(); }

void DbfCreator::FreeItem(void* item) { delete static_cast<Descriptor*>(item); }

void DbfCreator::SetBaseName(std::string_view name) { baseName_ = UpperText(name.substr(0, 8)); }

void DbfCreator::AddField(std::string_view name, char type, int length, int decimals) {
  type = UpperText(std::string_view(&type, 1))[0];
  switch (type) {
    case 'D':
      length = 8, decimals = 0;
      break;
    case 'L':
      length = 1, decimals = 0;
      break;
    case 'M':
      length = 10, decimals = 0;
      break;
    default:
      break;
  }
  auto stored = static_cast<uint8_t>(length);
  // With 2046 fields the header length is 32 * 2046 + 33 = 65505; one more field would give 65537
  // and overflow 16 bits.
  if (Count() >= kMaxFields || recordLength_ + stored > 0xFFFF) {
    Error(214, 0);
    return;
  }
  auto d = std::make_unique<Descriptor>();
  d->fill(0);
  NameToArea(UpperText(name), d->data(), 11);
  (*d)[11] = static_cast<uint8_t>(type);
  (*d)[16] = stored;
  (*d)[17] = static_cast<uint8_t>(decimals);
  // The count shows whether the list took the pointer; until then the unique_ptr still owns the
  // descriptor and frees it on return.
  int before = Count();
  Insert(d.get());
  if (Count() == before) return;  // refused by the list
  d.release();
  if (type == 'M') hasMemo_ = true;
  recordLength_ += stored;
}

void DbfCreator::WriteTable() {
  DataFile table(fileName_ + ".DBF", 2);
  if (newOnly_) table.RefuseLinks();
  table.Rewrite(1);
  std::array<uint8_t, 32> header{};
  header[0] = hasMemo_ ? kVersionMemo : kVersionPlain;
  dos::DateTime today = dos::Now();
  header[1] = static_cast<uint8_t>(today.year - 1900);
  header[2] = today.month;
  header[3] = today.day;
  // 32 bytes of header, 32 per field and the 0x0D: three fields give 129.
  auto headerLength = static_cast<uint16_t>(32 * Count() + 33);
  bytes::PutU16(&header[8], headerLength);
  bytes::PutU16(&header[10], static_cast<uint16_t>(recordLength_));
  table.Write(0, header.data(), 32);
  for (int i = 0; i < Count(); ++i) table.Write(-1, static_cast<Descriptor*>(At(i))->data(), 32);
  const uint8_t tail[2] = {0x0D, 0x1A};
  table.Write(-1, &tail[0], 1);
  table.Write(-1, &tail[1], 1);
  table.Close();
}

void DbfCreator::WriteMemoFile() {
  DataFile memo(fileName_ + ".DBT", 2);
  if (newOnly_) memo.RefuseLinks();
  memo.Rewrite(1);
  std::array<uint8_t, kMemoBlock + 1> block{};
  bytes::PutU32(block.data(), 1);  // the next free block
  NameToArea(baseName_, block.data() + 8, 8);
  block[kMemoBlock] = 0x1A;
  memo.Write(0, block.data(), static_cast<uint32_t>(block.size()));
  memo.Close();
}

void DbfCreator::Done() {
  WriteTable();
  if (hasMemo_) WriteMemoFile();
  FreeAll();
  hasMemo_ = false;
  // The deletion flag in front of the fields is always counted.
  recordLength_ = 1;
}

}  // namespace kade
