/*
 * Keeps the control file as one fixed-size byte record, with accessors that turn menu, entry and
 * layout numbers into byte offsets. In memory the texts are plain; on disk they are scrambled with
 * a repeating seven-character key, while length bytes, entry keys and numbers stay clear. A load
 * creates a missing file, converts an older layout, recovers the key from the known header text
 * and then unscrambles the record. That key is remembered, so a later save writes with the same
 * one. The overloads without a record work on the shared TheControl().
 */
#include "door/controlfile.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "common/atomicfile.h"
#include "common/utils.h"
#include "platform/dos/bytes.h"
#include "platform/dos/dos.h"
#include "platform/runtime/runtime.h"

namespace kade {

namespace {

// Texts are short strings, a length byte followed by the characters, so a field takes one byte
// more than its longest text.
constexpr std::size_t kMenuNameSize = kMenuNameLength + 1;
constexpr std::size_t kScreenNameSize = kScreenNameLength + 1;

// Where the fields of a 645-byte file sit; its firm texts hold at most 20 characters.
namespace old645 {
// Each field starts where the one before ends: 54 + 21 = 75 and 75 + 21 = 96. The 4-byte value at
// 641 closes the file at 645.
constexpr std::size_t kFirmName = 54;
constexpr std::size_t kFirmManager = 75;
constexpr std::size_t kFirmTextSize = 21;
constexpr std::size_t kMenuNames = 96;
constexpr std::size_t kScreenNames = 141;
constexpr std::size_t kEntryKeys = 591;
constexpr std::size_t kCarriedValue = 641;
}  // namespace old645

// Menus, entries and layout items are numbered from 1, so 0 is refused like a number beyond
// `last`. The exception keeps a wrong number from becoming an offset into another field.
void CheckIndex(int value, int last, const char* what) {
  if (value < 1 || value > last) throw std::out_of_range(std::string("control record: ") + what + " out of range");
}

// Entries lie menu after menu: the first entry of menu 2 has index kControlMenuEntries. Both
// numbers are checked, because an entry too high would otherwise land in the next menu.
std::size_t EntryIndex(int menu, int entry) {
  CheckIndex(menu, kControlMenus, "menu");
  CheckIndex(entry, kControlMenuEntries, "menu entry");
  return static_cast<std::size_t>((menu - 1) * kControlMenuEntries + (entry - 1));
}

std::size_t MenuNameOffset(int menu) {
  CheckIndex(menu, kControlMenus, "menu");
  return ctl::kMenuNames + static_cast<std::size_t>(menu - 1) * kMenuNameSize;
}

std::size_t ScreenNameOffset(int menu, int entry) {
  return ctl::kScreenNames + EntryIndex(menu, entry) * kScreenNameSize;
}

// Values are two bytes wide and numbered from 1, so item 3 lies at base + 4.
std::size_t Int16Offset(std::size_t base, int i, int last, const char* what) {
  CheckIndex(i, last, what);
  return base + static_cast<std::size_t>(i - 1) * 2;
}

// Scrambles the characters of one short string in place; the length byte stays clear.
void ScrambleText(ControlRecord& record, std::size_t offset, std::size_t max, std::string_view key) {
  auto& bytes = record.Bytes();
  // The length is capped at the field's size, so a damaged length byte cannot carry the
  // exclusive-or into the next field. It can be read before unscrambling because it is stored
  // clear.
  std::size_t length = std::min<std::size_t>(bytes[offset], max);
  std::string text(reinterpret_cast<const char*>(&bytes[offset + 1]), length);
  std::string scrambled = XorWithKey(text, key);
  std::memcpy(&bytes[offset + 1], scrambled.data(), length);
}

// The key the last load used, for the save that follows.
std::string& LoadedKey() {
  // Empty until LoadControlFile has read a record; LoadedControlKey then falls back to the setting
  // or the default key.
  static std::string key;
  return key;
}

// A missing file gets empty texts, blank keys and value 0; the layout and reserved bytes
// stay as the record holds them.
void ClearMenuTree(ControlRecord& record) {
  // Setting the length byte to 0 empties a short string; the characters behind it stay in the
  // record.
  for (std::size_t offset :
       {ctl::kHeaderText, ctl::kVersionText, ctl::kSpareText1, ctl::kSpareText2, ctl::kFirmName, ctl::kFirmManager})
    record.Bytes()[offset] = 0;
  for (int menu = 1; menu <= kControlMenus; ++menu) {
    record.SetMenuName(menu, "");
    for (int entry = 1; entry <= kControlMenuEntries; ++entry) {
      record.SetScreenName(menu, entry, "");
      record.SetEntryKey(menu, entry, ' ');
    }
  }
  record.SetCarriedValue(0);
}

// Copies `count` bytes of the old file into the record, still scrambled.
void CopyOld(ControlRecord& record, const std::string& old, std::size_t from, std::size_t to, std::size_t count) {
  // No bounds are checked here. The callers must have compared the file's size with the layout
  // they convert from.
  std::memcpy(&record.Bytes()[to], old.data() + from, count);
}

// A 645-byte file: the same fields with firm texts of at most 20 characters, one after the
// other, and nothing behind the value.
void ConvertFrom645(ControlRecord& record, const std::string& old) {
  // The fields before the firm name have the same offsets in both layouts, so a single copy moves
  // them. The layout bytes are not set by this conversion and keep what the record held.
  CopyOld(record, old, ctl::kHeaderText, ctl::kHeaderText, ctl::kFirmName);  // header to spares
  for (auto [from, to] :
       {std::pair{old645::kFirmName, ctl::kFirmName}, std::pair{old645::kFirmManager, ctl::kFirmManager}}) {
    // The 21 bytes are the length byte and 20 characters. The current field is longer, but its
    // tail lies beyond the length and does not count as text.
    CopyOld(record, old, from, to, old645::kFirmTextSize);
    // A damaged length byte must not reach beyond the 20 characters the old field held.
    record.Bytes()[to] = std::min<uint8_t>(record.Bytes()[to], old645::kFirmTextSize - 1);
  }
  // The counts come from the current offsets, so these blocks must keep their old sizes: 141 - 96
  // = 45 bytes of menu names, 591 - 141 = 450 of screen names and 641 - 591 = 50 entry keys.
  CopyOld(record, old, old645::kMenuNames, ctl::kMenuNames, ctl::kScreenNames - ctl::kMenuNames);
  CopyOld(record, old, old645::kScreenNames, ctl::kScreenNames, ctl::kEntryKeys - ctl::kScreenNames);
  CopyOld(record, old, old645::kEntryKeys, ctl::kEntryKeys, ctl::kCarriedValue - ctl::kEntryKeys);
  CopyOld(record, old, old645::kCarriedValue, ctl::kCarriedValue, 4);
}

// A 725-byte file is the current record up to the value; the layout gets its defaults.
void ConvertFrom725(ControlRecord& record, const std::string& old) {
  CopyOld(record, old, 0, 0, kControlRecordSize725);
  ResetLayoutA(record);
  ResetLayoutB(record);
}

// Writes the bytes as they stand, so the caller must pass a record whose texts are already
// scrambled.
void WriteImage(const ControlRecord& stored, std::string_view fileName) {
  const auto& bytes = stored.Bytes();
  WriteWholeFile(fileName, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

// ---- ControlRecord -------------------------------------------------------------------------

std::string ControlRecord::Text(std::size_t offset, std::size_t max) const {
  // at() is called for its range check alone: it throws std::out_of_range before the unchecked
  // access below.
  bytes_.at(offset + max);  // the whole field lies inside the record
  return bytes::GetShortString(&bytes_[offset], max);
}

void ControlRecord::SetText(std::size_t offset, std::size_t max, std::string_view text) {
  bytes_.at(offset + max);  // the whole field lies inside the record
  bytes::PutShortString(&bytes_[offset], max, text);
}

int16_t ControlRecord::Int16At(std::size_t offset) const {
  bytes_.at(offset + 1);  // both bytes lie inside the record
  return bytes::GetI16(&bytes_[offset]);
}

void ControlRecord::SetInt16At(std::size_t offset, int16_t value) {
  bytes_.at(offset + 1);
  bytes::PutU16(&bytes_[offset], static_cast<uint16_t>(value));
}

std::string ControlRecord::MenuName(int menu) const { return Text(MenuNameOffset(menu), kMenuNameLength); }
void ControlRecord::SetMenuName(int menu, std::string_view text) {
  SetText(MenuNameOffset(menu), kMenuNameLength, text);
}

std::string ControlRecord::ScreenName(int menu, int entry) const {
  return Text(ScreenNameOffset(menu, entry), kScreenNameLength);
}
void ControlRecord::SetScreenName(int menu, int entry, std::string_view text) {
  SetText(ScreenNameOffset(menu, entry), kScreenNameLength, text);
}

char ControlRecord::EntryKey(int menu, int entry) const {
  // Entry keys are never scrambled, so this gives the same character on a stored and on a plain
  // record.
  return static_cast<char>(bytes_[ctl::kEntryKeys + EntryIndex(menu, entry)]);
}
void ControlRecord::SetEntryKey(int menu, int entry, char key) {
  bytes_[ctl::kEntryKeys + EntryIndex(menu, entry)] = static_cast<uint8_t>(key);
}

int32_t ControlRecord::CarriedValue() const { return bytes::GetI32(&bytes_[ctl::kCarriedValue]); }
void ControlRecord::SetCarriedValue(int32_t value) {
  bytes::PutU32(&bytes_[ctl::kCarriedValue], static_cast<uint32_t>(value));
}

uint8_t ControlRecord::LayoutFlagA(int i) const {
  CheckIndex(i, kLayoutEntriesA, "layout entry A");
  return bytes_[ctl::kLayoutFlagsA + static_cast<std::size_t>(i - 1)];
}
void ControlRecord::SetLayoutFlagA(int i, uint8_t on) {
  CheckIndex(i, kLayoutEntriesA, "layout entry A");
  bytes_[ctl::kLayoutFlagsA + static_cast<std::size_t>(i - 1)] = on;
}
int16_t ControlRecord::LayoutXA(int i) const {
  return Int16At(Int16Offset(ctl::kLayoutXA, i, kLayoutEntriesA, "layout entry A"));
}
void ControlRecord::SetLayoutXA(int i, int16_t column) {
  SetInt16At(Int16Offset(ctl::kLayoutXA, i, kLayoutEntriesA, "layout entry A"), column);
}
int16_t ControlRecord::LayoutYA(int i) const {
  return Int16At(Int16Offset(ctl::kLayoutYA, i, kLayoutEntriesA, "layout entry A"));
}
void ControlRecord::SetLayoutYA(int i, int16_t row) {
  SetInt16At(Int16Offset(ctl::kLayoutYA, i, kLayoutEntriesA, "layout entry A"), row);
}

uint8_t ControlRecord::LayoutFlagB(int i) const {
  CheckIndex(i, kLayoutFlagsB, "layout flag B");
  return bytes_[ctl::kLayoutFlagsB + static_cast<std::size_t>(i - 1)];
}
void ControlRecord::SetLayoutFlagB(int i, uint8_t on) {
  CheckIndex(i, kLayoutFlagsB, "layout flag B");
  bytes_[ctl::kLayoutFlagsB + static_cast<std::size_t>(i - 1)] = on;
}
int16_t ControlRecord::LayoutXB(int i) const {
  // Positions of layout B have a limit of their own, separate from that of its flags, so an index
  // must be checked against the right one.
  return Int16At(Int16Offset(ctl::kLayoutXB, i, kLayoutPositionsB, "layout position B"));
}
void ControlRecord::SetLayoutXB(int i, int16_t column) {
  SetInt16At(Int16Offset(ctl::kLayoutXB, i, kLayoutPositionsB, "layout position B"), column);
}
int16_t ControlRecord::LayoutYB(int i) const {
  return Int16At(Int16Offset(ctl::kLayoutYB, i, kLayoutPositionsB, "layout position B"));
}
void ControlRecord::SetLayoutYB(int i, int16_t row) {
  SetInt16At(Int16Offset(ctl::kLayoutYB, i, kLayoutPositionsB, "layout position B"), row);
}

// Compares every byte, also those behind the end of a text, so two records that show the same
// texts can still differ.
bool operator==(const ControlRecord& a, const ControlRecord& b) { return a.Bytes() == b.Bytes(); }

ControlRecord& TheControl() {
  static ControlRecord record;
  return record;
}

// ---- Key -----------------------------------------------------------------------------------

std::string ControlKeySettingProblem() {
  std::string setting = dos::GetEnv("KADE_CTL_KEY");
  // An empty setting counts as none. The same length test stands in ControlFileKey and the two
  // must agree, or a setting would be ignored without being told.
  if (setting.empty() || setting.size() == kControlKeyLength) return "";
  return "KADE_CTL_KEY must be exactly 7 characters (it has " + std::to_string(setting.size()) +
         "): set it to the 7-character key the door uses, or remove it.";
}

// A setting of the wrong length is passed over for the default key without an error;
// ControlKeySettingProblem is what tells it.
std::string ControlFileKey() {
  std::string setting = dos::GetEnv("KADE_CTL_KEY");
  return setting.size() == kControlKeyLength ? setting : std::string(kDefaultControlKey);
}

std::string KeyFromHeader(const ControlRecord& stored) {
  const auto& bytes = stored.Bytes();
  // The length byte is clear, so a header of another length is ruled out before any character is
  // compared.
  if (bytes[ctl::kHeaderText] != kControlHeader.size()) return "";
  // Each stored character is the header's character exclusive-or the key's, so a second
  // exclusive-or with the known header gives the key: 'A' (0x41) stored as 0x13 gives 0x52, 'R'.
  std::string key(kControlKeyLength, '\0');
  for (std::size_t i = 0; i < kControlKeyLength; ++i)
    key[i] = static_cast<char>(bytes[ctl::kHeaderText + 1 + i] ^ static_cast<uint8_t>(kControlHeader[i]));
  // The eighth character was scrambled with the first key character again.
  uint8_t eighth =
      bytes[ctl::kHeaderText + 1 + kControlKeyLength] ^ static_cast<uint8_t>(kControlHeader[kControlKeyLength]);
  // The repeat of the first key character is the proof that the header text was the expected one.
  // Without it, any header of the right length would yield a wrong key that looks valid.
  return eighth == static_cast<uint8_t>(key[0]) ? key : "";
}

// A save must use the key the file was read with, even when the setting names another.
std::string LoadedControlKey() { return LoadedKey().empty() ? ControlFileKey() : LoadedKey(); }

// ---- Routines ------------------------------------------------------------------------------

void ScrambleControlTexts(ControlRecord& record, std::string_view key) {
  // Every field starts again at the first key character, so each is scrambled on its own. These
  // four take 21 + 3 x 11 = 54 bytes, which is where the 645-byte layout puts the firm name.
  ScrambleText(record, ctl::kHeaderText, 20, key);
  ScrambleText(record, ctl::kVersionText, 10, key);
  ScrambleText(record, ctl::kSpareText1, 10, key);
  ScrambleText(record, ctl::kSpareText2, 10, key);
  ScrambleText(record, ctl::kFirmName, kFirmTextLength, key);
  ScrambleText(record, ctl::kFirmManager, kFirmTextLength, key);
  for (int menu = 1; menu <= kControlMenus; ++menu) {
    ScrambleText(record, MenuNameOffset(menu), kMenuNameLength, key);
    for (int entry = 1; entry <= kControlMenuEntries; ++entry)
      ScrambleText(record, ScreenNameOffset(menu, entry), kScreenNameLength, key);
  }
}

void ScrambleControlTexts(ControlRecord& record) { ScrambleControlTexts(record, LoadedControlKey()); }

// Chooses the layout by size alone and leaves the texts scrambled, so the caller still has to find
// the key and unscramble. Any other size gives false and leaves `stored` untouched.
bool ControlImageFromBytes(std::string_view bytes, ControlRecord& stored) {
  const std::string old(bytes);
  if (bytes.size() == kControlRecordSize645) {
    ConvertFrom645(stored, old);
  } else if (bytes.size() == kControlRecordSize725) {
    ConvertFrom725(stored, old);
  } else if (bytes.size() == kControlRecordSize) {
    std::memcpy(stored.Bytes().data(), bytes.data(), kControlRecordSize);
  } else {
    return false;
  }
  return true;
}

void LoadControlFile(ControlRecord& record, std::string_view fileName) {
  std::string host;
  if (dos::ResolveExisting(fileName, host) != 0) {
    // Only a file that is not there is created; one that cannot be read is an error below.
    ClearMenuTree(record);
    // A copy is scrambled, as the caller's record must stay plain. The new file has an empty
    // header that reveals no key, so the read below falls back to ControlFileKey, the same key
    // used here.
    ControlRecord stored = record;
    ScrambleControlTexts(stored, ControlFileKey());
    WriteImage(stored, fileName);
  }

  std::string bytes;
  if (ReadWholeFile(fileName, bytes, kControlRecordSize) != 0) return;  // I/O checking off
  if (bytes.size() == kControlRecordSize645 || bytes.size() == kControlRecordSize725) {
    // Starting from the caller's record supplies the bytes an older file does not have, such as
    // the layout for a 645-byte file.
    ControlRecord converted = record;
    if (bytes.size() == kControlRecordSize645) ConvertFrom645(converted, bytes);
    else ConvertFrom725(converted, bytes);
    // The texts were copied still scrambled, so the converted image is written without knowing the
    // key and keeps the file's own.
    WriteImage(converted, fileName);
    bytes.assign(reinterpret_cast<const char*>(converted.Bytes().data()), kControlRecordSize);
  }
  // Older sizes have been brought to full length by now, so this catches damaged files, for
  // example one of 700 bytes.
  if (bytes.size() < kControlRecordSize) {
    // Read past the end of the file, as the run time reports a record that is cut short.
    CheckIo(dos::kReadFault);
    // Reached when CheckIo does not throw; the record must not be filled from a short buffer.
    return;
  }

  std::memcpy(record.Bytes().data(), bytes.data(), kControlRecordSize);
  // Read from the scrambled header, so it has to come before the unscrambling two lines on.
  std::string key = KeyFromHeader(record);
  LoadedKey() = key.empty() ? ControlFileKey() : key;
  ScrambleControlTexts(record, LoadedKey());
}

namespace {

// Runs a load or save of KADE.CTL; a run-time error it raises names the file, so the error
// notice says which file failed (a stop by Ctrl-C or a signal is no failure of the file).
template <class Work>
void NamingTheFile(std::string_view doing, Work work) {
  try {
    work();
  } catch (RunError& error) {
    // A subject that is already set is kept, because it was given closer to the failure.
    if (!error.isHalt() && error.code() != 255 && error.subject().empty())
      error.SetSubject(std::string(doing) + " " + std::string(kControlFileName));
    // A bare throw passes on the same exception object, so the subject set above reaches the
    // handler.
    throw;
  }
}

}  // namespace

void LoadControlFile() {
  NamingTheFile("loading", [] { LoadControlFile(TheControl(), kControlFileName); });
}

void SaveControlFile(ControlRecord& record, std::string_view fileName) {
  // The header is set in the caller's record too. Writing this exact text is what lets
  // KeyFromHeader find the key at the next load.
  record.SetHeaderText(kControlHeader);
  record.SetVersionText(kControlVersion);
  ControlRecord stored = record;
  ScrambleControlTexts(stored, LoadedControlKey());
  WriteImage(stored, fileName);
}

void SaveControlFile() {
  NamingTheFile("saving", [] { SaveControlFile(TheControl(), kControlFileName); });
}

void ResetLayoutA(ControlRecord& record) {
  static constexpr int16_t kX[] = {26, 26, 26, 26, 63, 63, 63};
  static constexpr int16_t kY[] = {6, 8, 10, 12, 6, 8, 10};
  // Entries 1 to 7 are switched on and later ones off. The positions of those later entries are
  // not touched.
  for (int i = 1; i <= kLayoutEntriesA; ++i) record.SetLayoutFlagA(i, i <= 7 ? 1 : 0);
  for (int i = 1; i <= 7; ++i) {
    record.SetLayoutXA(i, kX[i - 1]);
    record.SetLayoutYA(i, kY[i - 1]);
  }
  record.SetLayoutValueA1(14);
  record.SetLayoutValueA2(0);
}

void ResetLayoutB(ControlRecord& record) {
  static constexpr int16_t kX[] = {26, 26, 63, 63, 26, 26, 26, 26, 26};
  static constexpr int16_t kY[] = {5, 6, 5, 6, 9, 10, 11, 12, 13};
  for (int i = 1; i <= kLayoutFlagsB; ++i) record.SetLayoutFlagB(i, i <= 9 ? 1 : 0);
  for (int i = 1; i <= 9; ++i) {
    record.SetLayoutXB(i, kX[i - 1]);
    record.SetLayoutYB(i, kY[i - 1]);
  }
  // Positions 21 and 22 stand outside the table of nine and are set singly; 10 to 20 keep what the
  // record held.
  record.SetLayoutXB(21, 35);
  record.SetLayoutYB(21, 12);
  record.SetLayoutXB(22, 67);
  record.SetLayoutYB(22, 12);
  record.SetLayoutValueB1(14);
  record.SetLayoutValueB2(0);
}

// Sets just the length byte, which is enough to make the text empty.
void ClearLayoutText(ControlRecord& record) { record.Bytes()[ctl::kLayoutText] = 0; }

// These change the record in memory; the file follows when SaveControlFile is called.
void ResetLayoutA() { ResetLayoutA(TheControl()); }
void ResetLayoutB() { ResetLayoutB(TheControl()); }
void ClearLayoutText() { ClearLayoutText(TheControl()); }

}  // namespace kade
