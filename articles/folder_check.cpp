/*
 * Each finding is appended to the caller's list, and a damaged file gives a finding instead of
 * stopping the check. A table goes through Table::Open, which proves the header consistent; then
 * its size, its layout and the memo file are compared, and one pass over its records looks at the
 * description blocks and the first record's style. Later steps rely on earlier ones: the record
 * arithmetic needs a successful Open, and the field lookups need a matching layout. Folder
 * searches supply the tables, the memo files without a table and the import's leftovers, while the
 * findings on import texts come from PreviewImport and are only passed on.
 */
#include "articles/folder_check.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "articles/import.h"
#include "articles/import_preview.h"
#include "articles/layout.h"
#include "articles/progress.h"
#include "engine/convert.h"
#include "engine/dbffile.h"
#include "platform/dos/bytes.h"
#include "platform/dos/dos.h"
#include "platform/dos/file_handle.h"

namespace kade {

namespace {

// Files something the sysop has to act on; Note below differs only in the flag, which marks a
// finding as information.
void Problem(FileFindings& out, std::string_view file, std::string text) {
  out.push_back({std::string(file), {0, false, std::move(text)}});
}
void Note(FileFindings& out, std::string_view file, std::string text) {
  out.push_back({std::string(file), {0, true, std::move(text)}});
}

constexpr uint8_t kLookMode = 0x40;  // read only, deny none
// A description is addressed by block number, so this size turns the memo file's length into the
// range of valid numbers.
constexpr uint32_t kMemoBlock = 512;
constexpr uint32_t kChunk = 256 * 1024;

std::string Bytes(uint64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }
std::string Records(uint64_t n) { return std::to_string(n) + (n == 1 ? " record" : " records"); }

// One table file, opened for reading only.
class Table {
 public:
  explicit Table(std::string name) : name_(std::move(name)) {}
  // "" or why it cannot be read as a table.
  std::string Open() {
    if (uint16_t code = file_.Open(name_, kLookMode)) return "it cannot be read: " + JobErrorText(code);
    if (uint16_t code = dos::FileSize(file_.get(), size_)) return "it cannot be read: " + JobErrorText(code);
    uint8_t head[32] = {};
    uint32_t moved = 0;
    // A read past the end succeeds with fewer bytes, so the count is tested as well as the code.
    if (dos::ReadAt(file_.get(), 0, head, sizeof head, moved) != 0 || moved < sizeof head)
      return "it holds " + Bytes(size_) + ", less than a table header";
    version_ = head[0];
    if (!IsAcceptedDbfVersion(version_))
      return "its first byte " + std::to_string(version_) + " is not the version byte of a table";
    count_ = bytes::GetU32(head + 4);
    headerLength_ = bytes::GetU16(head + 8);
    recordLength_ = bytes::GetU16(head + 10);
    // 33 is the 32-byte fixed part plus at least the byte that ends the field descriptors. The
    // upper bound keeps a damaged length from asking for more than the file holds.
    if (headerLength_ < 33 || headerLength_ > size_)
      return "its header length " + std::to_string(headerLength_) + " is damaged";
    std::string header(headerLength_, '\0');
    if (dos::ReadAt(file_.get(), 0, header.data(), headerLength_, moved) != 0 || moved < headerLength_)
      return "its header cannot be read whole";
    // Byte 0 of a record is its deletion mark, so the first field starts at 1. Fields of 10 and 8
    // bytes get offsets 1 and 11 and leave offset at 19, which must equal the record length.
    uint32_t offset = 1;
    // Stops at the 0x0D terminator, or where no whole 32-byte descriptor is left when the
    // terminator is missing.
    for (uint32_t at = 32; at + 32 <= headerLength_ && header[at] != '\x0D'; at += 32) {
      Field f;
      // A name may fill all 11 bytes without a closing zero, hence the bounded length.
      f.name = std::string(header.data() + at, strnlen(header.data() + at, 11));
      f.type = header[at + 11];
      f.length = static_cast<uint8_t>(header[at + 16]);
      f.decimals = static_cast<uint8_t>(header[at + 17]);
      f.offset = offset;
      offset += f.length;
      fields_.push_back(f);
    }
    if (fields_.empty() || offset != recordLength_)
      return "its field descriptors do not add up to its record length " + std::to_string(recordLength_) +
             ": the header is damaged";
    return {};
  }

  struct Field {
    std::string name;
    char type = 0;
    uint8_t length = 0, decimals = 0;
    uint32_t offset = 0;
  };
  const std::vector<Field>& Fields() const { return fields_; }
  uint8_t Version() const { return version_; }
  uint32_t Count() const { return count_; }
  uint32_t Size() const { return size_; }
  // Computed in 64 bits, because a damaged count times the record length can exceed 32 bits.
  uint64_t RecordsEnd() const { return headerLength_ + uint64_t{count_} * recordLength_; }
  // Room in the file for whole records.
  uint64_t Room() const { return size_ < headerLength_ ? 0 : (size_ - headerLength_) / recordLength_; }

  // Calls `each(number, bytes)` for every record the file holds whole, up to the count.
  template <typename Each>
  bool ForEachRecord(Each each) {
    // The smaller of the two numbers keeps the walk inside the file when the count is too high,
    // and ignores room the header does not count.
    const uint64_t n = std::min<uint64_t>(count_, Room());
    std::string buffer;
    uint64_t done = 0;
    const uint32_t perChunk = std::max<uint32_t>(1, kChunk / recordLength_);
    while (done < n) {
      const uint32_t take = static_cast<uint32_t>(std::min<uint64_t>(perChunk, n - done));
      buffer.resize(uint64_t{take} * recordLength_);
      uint32_t moved = 0;
      // On a failed or short read the walk ends with false, although the records of earlier chunks
      // have already been handed to `each`.
      if (dos::ReadAt(file_.get(), static_cast<uint32_t>(headerLength_ + done * recordLength_), buffer.data(),
                      static_cast<uint32_t>(buffer.size()), moved) != 0 ||
          moved < buffer.size())
        return false;
      // Numbers start at 1. The view points into the buffer that the next chunk overwrites, so
      // `each` must copy what it wants to keep.
      for (uint32_t i = 0; i < take; ++i)
        each(static_cast<uint32_t>(done + i + 1),
             std::string_view(buffer).substr(uint64_t{i} * recordLength_, recordLength_));
      done += take;
    }
    return true;
  }

 private:
  std::string name_;
  dos::FileHandle file_;
  uint32_t size_ = 0, count_ = 0;
  uint16_t headerLength_ = 0, recordLength_ = 0;
  uint8_t version_ = 0;
  std::vector<Field> fields_;
};

// Whether the fields are the article layout; "" or the first difference.
std::string LayoutDifference(const Table& t) {
  const auto& fields = t.Fields();
  for (std::size_t i = 0; i < kArticleFields.size(); ++i) {
    const ArticleField& want = kArticleFields[i];
    if (i >= fields.size())
      return "it has " + std::to_string(fields.size()) + " fields, not the 20 of an article table";
    const auto& f = fields[i];
    if (f.name != want.name || f.type != want.type || f.length != want.length || f.decimals != want.decimals)
      return "field " + std::to_string(i + 1) + " is " + f.name + " " + f.type + " " + std::to_string(f.length) +
             ", where an article table has " + want.name + " " + want.type + " " + std::to_string(want.length);
  }
  if (fields.size() > kArticleFields.size()) return "it has more fields than the 20 of an article table";
  return {};
}

void CheckTable(const std::string& table, FileFindings& out) {
  const std::string dbf = table + ".DBF", dbt = table + ".DBT";
  Table t(dbf);
  if (std::string why = t.Open(); !why.empty()) {
    Problem(out, dbf, why + ": neither the door nor the listing can read it; import " + table + " again");
    return;
  }
  // A size mismatch does not end the check, since the whole records can still be examined. With a
  // header of 97, records of 19 and a count of 3, 154 bytes are needed; a file of 140 has room for
  // 2 and is reported as cut short.
  if (t.Size() < t.RecordsEnd())
    Problem(out, dbf,
            "its header counts " + Records(t.Count()) + ", but the file holds room for " + Records(t.Room()) +
                ": it is cut short; import " + table + " again");
  else if (t.Room() > t.Count())
    Problem(out, dbf,
            "the file holds room for " + Records(t.Room()) + ", but its header counts " + Records(t.Count()) +
                ": a write was stopped half-way; import " + table + " again");
  if (std::string why = LayoutDifference(t); !why.empty()) {
    Problem(out, dbf, why + "; the door and the listing read article tables only; import " + table + " again");
    return;
  }
  // The memo file and every description's place in it.
  std::string host;
  const bool hasMemo = dos::ResolveExisting(dbt, host) == 0;
  if (!hasMemo) {
    Problem(out, dbf, "its memo file " + dbt + " is missing: the descriptions are lost; import " + table + " again");
  }
  uint32_t memoBlocks = 0, nextFree = 0;
  if (hasMemo) {
    dos::FileHandle memo;
    uint8_t head[4] = {};
    uint32_t size = 0, moved = 0;
    if (memo.Open(dbt, kLookMode) != 0 || dos::FileSize(memo.get(), size) != 0 ||
        dos::ReadAt(memo.get(), 0, head, sizeof head, moved) != 0 || moved < sizeof head) {
      Problem(out, dbt, "it cannot be read as a memo file; import " + table + " again");
    } else {
      // Rounded up, so a last block that is only partly filled counts: 1300 bytes give 3 blocks,
      // numbered 0 to 2.
      memoBlocks = (size + kMemoBlock - 1) / kMemoBlock;
      nextFree = bytes::GetU32(head);
    }
  }
  const auto& article = t.Fields()[0];
  // ArticleColumn counts from 1 and the vector from 0.
  const auto& kadeType = t.Fields()[ArticleColumn(field::kKadeType, 'C') - 1];
  uint32_t outside = 0, firstOutside = 0, firstBlock = 0;
  std::string style;
  const bool read = t.ForEachRecord([&](uint32_t number, std::string_view record) {
    // Taken before the memo test below, so the style is known even when there is no usable memo
    // file.
    if (number == 1) style = TrimTrailing(std::string(record.substr(kadeType.offset, kadeType.length)));
    // Zero here means the memo file is missing or unreadable. That has been reported once, and
    // judging each record against it would only repeat it.
    if (memoBlocks == 0) return;
    int32_t block = 0;
    const std::string text = TrimTrailing(TrimLeading(std::string(record.substr(article.offset, article.length))));
    // A blank or zero block number is a record without a description, not a damaged one.
    if (text.empty() || !ParseInt(text, block) || block == 0) return;
    // Both limits apply: the file's length and, when it is not zero, the next free block from the
    // memo header. With 3 blocks, block 3 is outside; if the next free block is 2, block 2 is
    // outside too.
    if (block < 0 || static_cast<uint32_t>(block) >= memoBlocks ||
        (nextFree > 0 && static_cast<uint32_t>(block) >= nextFree)) {
      // Only the first stray record is kept as the example, so a mismatched memo file gives one
      // finding with a total instead of one per record.
      if (outside++ == 0) {
        firstOutside = number;
        firstBlock = static_cast<uint32_t>(block);
      }
    }
  });
  if (!read) Problem(out, dbf, "its records cannot be read to the end; import " + table + " again");
  if (outside > 0)
    Problem(out, dbf,
            std::to_string(outside) + (outside == 1 ? " record's description lies" : " records' descriptions lie") +
                " outside " + dbt + " (record " + std::to_string(firstOutside) + ": block " +
                std::to_string(firstBlock) + " of " + std::to_string(memoBlocks) + "): the memo file does " +
                "not belong to the table or is damaged; import " + table + " again");
  // An empty table has no first record to judge, so it gets no note.
  if (t.Count() > 0 && style != kStyleMemo && style != kStylePicklist)
    Note(out, dbf,
         (style.empty() ? std::string("its first record has no KADETYPE")
                        : "its first record's KADETYPE \"" + style + "\" is neither MEMO nor PICKLIST") +
             ": the listing lists nothing of it");
}

std::vector<dos::DirEntry> Found(const std::string& pattern) {
  std::vector<dos::DirEntry> entries;
  dos::FindFiles(pattern, 0, entries);
  return entries;
}

}  // namespace

void CheckArticleTables(FileFindings& out) {
  if (ImportRunning()) {
    Problem(out, kImportLockName,
            "an import runs in this folder now: the tables it replaces were not checked; check "
            "again when it is done");
  } else {
    for (const dos::DirEntry& e : Found("DBF???.DBF"))
      if (DatabaseNumber(e.name)) CheckTable(TableNameOf(e.name), out);
    // ImportRunning has just said no, so a lock file still present belongs to nobody.
    if (dos::KindOf(kImportLockName) != dos::EntryKind::kNone)
      Note(out, kImportLockName,
           "the lock file of an import that was stopped; it holds nothing, and the next import "
           "removes it");
  }
  for (const dos::DirEntry& e : Found("DBF???.DBT")) {
    std::string host;
    const std::string table = TableNameOf(e.name);
    // The search pattern is wider than the names of article tables, so DatabaseNumber filters the
    // entries, here and in the other searches.
    if (DatabaseNumber(e.name) && dos::ResolveExisting(table + ".DBF", host) != 0)
      Problem(out, e.name,
              "a memo file without its table " + table + ".DBF: the door cannot show its descriptions; " + "import " +
                  table + " again, or remove " + e.name);
  }
  for (const dos::DirEntry& e : Found("~DBF???.*")) {
    // Dropping the "~" gives back the table's own name: "~DBF001.NEW" is judged as DBF001.
    if (!DatabaseNumber(e.name.substr(1))) continue;
    const std::string table = TableNameOf(e.name.substr(1));
    const std::string ext = e.name.substr(e.name.find('.') + 1);
    // The import renames its finished table to .NEW before it replaces the memo file, so this name
    // marks the span in which the two files in place can come from different imports.
    if (ext == "NEW")
      Problem(out, e.name,
              "an import of " + table + " was stopped while it moved the new table into place: " + table + ".DBF and " +
                  table + ".DBT may not belong together; the next import or listing " + "finishes the move");
    else if (ext == "DBF" || ext == "DBT")
      Note(out, e.name,
           "left by an import of " + table + " that was stopped while it built the table aside; the old " + table +
               " is whole, and the next import of it removes this file");
  }
}

void CheckImportTexts(FileFindings& out) {
  const ImportPreview preview = PreviewImport();
  // A failure of the preview as a whole belongs to no single text and is filed under the folder
  // itself.
  if (!preview.failure.empty()) Problem(out, ".", preview.failure);
  for (const TextPreview& t : preview.texts) {
    for (const ImportFinding& f : t.findings) out.push_back({t.text, f});
    // Comes after the findings of the same text, so what was found before the reader gave up is
    // still told.
    if (!t.failure.empty()) Problem(out, t.text, t.failure + ": the import would fail on it");
  }
}

}  // namespace kade
