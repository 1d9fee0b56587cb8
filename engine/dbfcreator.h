// DbfCreator: writes a new, empty table (.DBF) and, when it has a memo field, its empty memo
// file (.DBT) in the first memo layout.
//
// Use:
//   DbfCreator creator("DBF002");            // name without extension, may hold a folder
//   creator.AddField("NAME", 'C', 30, 0);
//   creator.AddField("PRICE", 'N', 10, 2);
//   creator.AddField("ARTICLE", 'M', 10, 0); // any M field makes the table 0x83 with a memo
//   creator.Done();                          // writes DBF002.DBF (and DBF002.DBT)
// Then open the table with DbfTable (engine/dbftable.h) or a work area.
//
// Existing files of the same names are replaced, unless CreateNewOnly() asks for new files.
// Files are created unshared; DOS failures end the program with a run-time error (the
// DataFile default).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/itemlist.h"

namespace kade {

// The items are the 32-byte field descriptors, in column order.
class DbfCreator : public ItemList {
 public:
  static constexpr int kMaxFields = 2046;  // the header length is 16-bit

  // name: the table name without extension; the file part is upper-cased as DOS stores it.
  explicit DbfCreator(std::string_view name);
  ~DbfCreator() override;

  // A descriptor for a field: the name upper-cased into 11 bytes; D forces length 8, L 1 and
  // M 10 (each without decimals, M also makes the table one with a memo); other letters keep
  // length and decimals. More than kMaxFields fields or a record longer than 65535 bytes
  // reports the list's overflow error 214.
  virtual void AddField(std::string_view name, char type, int length, int decimals);
  // Writes header (version 0x03 or 0x83, today's date, 0 records), the descriptors, 0x0D
  // and 0x1A: a table of 32 x fields + 34 bytes.
  virtual void WriteTable();
  // Writes the 513-byte memo file: block 0 with next free block 1 and the base name at
  // offset 8, then 0x1A.
  virtual void WriteMemoFile();
  // Writes the table and, with a memo field, the memo file; then frees the descriptors.
  // The creator is empty afterwards (a second Done writes a table without fields).
  void Done();

  void FreeItem(void* item) override;

  const std::string& FileName() const { return fileName_; }
  // The name written into the memo header: the file part of the name, at most 8 characters.
  const std::string& BaseName() const { return baseName_; }
  // Replaces the base name (for a table built under another name and renamed afterwards, so
  // that its memo header names the final table). Cut to 8 characters and upper-cased.
  void SetBaseName(std::string_view name);
  // Done creates the files only where the names are free and never through a symbolic link
  // (DataFile::RefuseLinks): anything at a name fails with 80 and is left as it is. For
  // tables built aside.
  void CreateNewOnly() { newOnly_ = true; }
  bool HasMemo() const { return hasMemo_; }
  uint16_t RecordLength() const { return static_cast<uint16_t>(recordLength_); }

  static constexpr uint8_t kVersionPlain = 0x03;
  static constexpr uint8_t kVersionMemo = 0x83;

 private:
  std::string fileName_;
  std::string baseName_;
  bool hasMemo_ = false;
  bool newOnly_ = false;
  uint32_t recordLength_ = 1;
};

}  // namespace kade
