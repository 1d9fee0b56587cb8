// The door's menu control file KADE.CTL and its in-memory image.
//
// KADE.CTL is one fixed record of 2831 bytes (docs/formats/kade_ctl.md): the door's menu
// tree (five menus of ten entries, each a screen name and a key), the firm's texts and the
// door's screen-layout options. Most texts are stored scrambled with a 7-character key that
// the door shares. ControlRecord holds the exact bytes, so whatever the accessors do not
// touch (bytes behind a short string's length, the reserved areas, entries of the layout
// groups the dialogs leave alone) is written back as it was read.
//
// The program keeps one record, TheControl(); every dialog that shows control data calls
// LoadControlFile when it opens, and the editors write it back with SaveControlFile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kade {

inline constexpr std::string_view kControlFileName = "KADE.CTL";
inline constexpr std::size_t kControlRecordSize = 2831;
// Older layouts, converted in place when loaded.
inline constexpr std::size_t kControlRecordSize645 = 645;
inline constexpr std::size_t kControlRecordSize725 = 725;

inline constexpr int kControlMenus = 5;  // menu 1 is the main menu, 2 to 5 submenus
inline constexpr int kControlMenuEntries = 10;
inline constexpr std::size_t kMenuNameLength = 8;
inline constexpr std::size_t kScreenNameLength = 8;
inline constexpr std::size_t kFirmTextLength = 60;
inline constexpr std::size_t kLayoutTextLength = 60;
inline constexpr int kLayoutEntriesA = 15;  // flags and positions of group A
inline constexpr int kLayoutFlagsB = 20;
inline constexpr int kLayoutPositionsB = 22;

// The layout items the door shows and the layout dialog edits, and the ranges the dialog
// keeps them to: flags and positions 1 to 7 of group A; flags 1 to 9 of group B, its
// positions 1 to 9 and the two extra ones, the order total and the page number; columns 1
// to 80 and rows 1 to 24 (the door's screen), foreground 0 to 15, background 0 to 7.
inline constexpr int kLayoutItemsA = 7;
inline constexpr int kLayoutItemsB = 9;
inline constexpr int kLayoutOrderTotalB = 21, kLayoutPageNumberB = 22;
inline constexpr std::array<int, kLayoutItemsA> kLayoutUsedPositionsA = {1, 2, 3, 4, 5, 6, 7};
inline constexpr std::array<int, kLayoutItemsB + 2> kLayoutUsedPositionsB = {
    1, 2, 3, 4, 5, 6, 7, 8, 9, kLayoutOrderTotalB, kLayoutPageNumberB};
inline constexpr int kLayoutColumnMax = 80, kLayoutRowMax = 24;
inline constexpr int kLayoutForegroundMax = 15, kLayoutBackgroundMax = 7;

// What every save writes into the header and version texts.
inline constexpr std::string_view kControlHeader = "KadeDoor";
inline constexpr std::string_view kControlVersion = "v2.0";

// The file's fields and where they sit.
namespace ctl {
inline constexpr std::size_t kHeaderText = 0;      // short string, at most 20, scrambled
inline constexpr std::size_t kVersionText = 21;    // at most 10, scrambled
inline constexpr std::size_t kSpareText1 = 32;     // at most 10, scrambled, carried
inline constexpr std::size_t kSpareText2 = 43;     // at most 10, scrambled, carried
inline constexpr std::size_t kFirmName = 54;       // at most 60, scrambled
inline constexpr std::size_t kFirmManager = 115;   // at most 60, scrambled
inline constexpr std::size_t kMenuNames = 176;     // 5 x (1 + 8), scrambled
inline constexpr std::size_t kScreenNames = 221;   // 50 x (1 + 8), menu-major, scrambled
inline constexpr std::size_t kEntryKeys = 671;     // 50 characters, menu-major, in clear
inline constexpr std::size_t kCarriedValue = 721;  // signed 32-bit, carried
inline constexpr std::size_t kLayoutFlagsA = 725;  // 15 bytes
inline constexpr std::size_t kLayoutXA = 740;      // 15 x signed 16-bit
inline constexpr std::size_t kLayoutYA = 770;      // 15 x signed 16-bit
inline constexpr std::size_t kLayoutValueA1 = 800;
inline constexpr std::size_t kLayoutValueA2 = 801;
inline constexpr std::size_t kLayoutFlagsB = 802;  // 20 bytes
inline constexpr std::size_t kLayoutXB = 822;      // 22 x signed 16-bit
inline constexpr std::size_t kLayoutYB = 866;      // 22 x signed 16-bit
inline constexpr std::size_t kLayoutValueB1 = 910;
inline constexpr std::size_t kLayoutValueB2 = 911;
inline constexpr std::size_t kReserved1 = 912;   // 60 bytes
inline constexpr std::size_t kLayoutText = 972;  // at most 60, in clear
inline constexpr std::size_t kReserved2 = 1033;  // 1798 bytes to the end
}  // namespace ctl

// The 2831-byte record. Texts are held in clear from a LoadControlFile on. Menus count from
// 1 to 5, entries from 1 to 10, layout entries from 1; an index out of range is a
// programming error (std::out_of_range). Setters cut texts to the field's maximum and leave
// the bytes behind the new length as they were.
class ControlRecord {
 public:
  using Image = std::array<uint8_t, kControlRecordSize>;

  ControlRecord() { bytes_.fill(0); }

  Image& Bytes() { return bytes_; }
  const Image& Bytes() const { return bytes_; }

  std::string HeaderText() const { return Text(ctl::kHeaderText, 20); }
  void SetHeaderText(std::string_view text) { SetText(ctl::kHeaderText, 20, text); }
  std::string VersionText() const { return Text(ctl::kVersionText, 10); }
  void SetVersionText(std::string_view text) { SetText(ctl::kVersionText, 10, text); }
  std::string SpareText1() const { return Text(ctl::kSpareText1, 10); }
  void SetSpareText1(std::string_view text) { SetText(ctl::kSpareText1, 10, text); }
  std::string SpareText2() const { return Text(ctl::kSpareText2, 10); }
  void SetSpareText2(std::string_view text) { SetText(ctl::kSpareText2, 10, text); }
  std::string FirmName() const { return Text(ctl::kFirmName, kFirmTextLength); }
  void SetFirmName(std::string_view text) { SetText(ctl::kFirmName, kFirmTextLength, text); }
  std::string FirmManager() const { return Text(ctl::kFirmManager, kFirmTextLength); }
  void SetFirmManager(std::string_view text) { SetText(ctl::kFirmManager, kFirmTextLength, text); }

  // Menu m's name, and screen name and key of its entry j. An empty entry has an empty
  // screen name and the key ' '; keys keep their case.
  std::string MenuName(int menu) const;
  void SetMenuName(int menu, std::string_view text);
  std::string ScreenName(int menu, int entry) const;
  void SetScreenName(int menu, int entry, std::string_view text);
  char EntryKey(int menu, int entry) const;
  void SetEntryKey(int menu, int entry, char key);

  int32_t CarriedValue() const;
  void SetCarriedValue(int32_t value);

  // Layout group A: flags (1 = on) and positions 1 to 15, the two colour values.
  uint8_t LayoutFlagA(int i) const;
  void SetLayoutFlagA(int i, uint8_t on);
  int16_t LayoutXA(int i) const;
  void SetLayoutXA(int i, int16_t column);
  int16_t LayoutYA(int i) const;
  void SetLayoutYA(int i, int16_t row);
  uint8_t LayoutValueA1() const { return bytes_[ctl::kLayoutValueA1]; }
  void SetLayoutValueA1(uint8_t v) { bytes_[ctl::kLayoutValueA1] = v; }
  uint8_t LayoutValueA2() const { return bytes_[ctl::kLayoutValueA2]; }
  void SetLayoutValueA2(uint8_t v) { bytes_[ctl::kLayoutValueA2] = v; }

  // Layout group B: flags 1 to 20, positions 1 to 22, the two colour values.
  uint8_t LayoutFlagB(int i) const;
  void SetLayoutFlagB(int i, uint8_t on);
  int16_t LayoutXB(int i) const;
  void SetLayoutXB(int i, int16_t column);
  int16_t LayoutYB(int i) const;
  void SetLayoutYB(int i, int16_t row);
  uint8_t LayoutValueB1() const { return bytes_[ctl::kLayoutValueB1]; }
  void SetLayoutValueB1(uint8_t v) { bytes_[ctl::kLayoutValueB1] = v; }
  uint8_t LayoutValueB2() const { return bytes_[ctl::kLayoutValueB2]; }
  void SetLayoutValueB2(uint8_t v) { bytes_[ctl::kLayoutValueB2] = v; }

  std::string LayoutText() const { return Text(ctl::kLayoutText, kLayoutTextLength); }
  void SetLayoutText(std::string_view text) { SetText(ctl::kLayoutText, kLayoutTextLength, text); }

  // A short string of at most `max` characters at `offset`; a length byte beyond `max`
  // (a damaged file) counts as `max`.
  std::string Text(std::size_t offset, std::size_t max) const;
  void SetText(std::size_t offset, std::size_t max, std::string_view text);

 private:
  int16_t Int16At(std::size_t offset) const;
  void SetInt16At(std::size_t offset, int16_t value);

  Image bytes_;
};

bool operator==(const ControlRecord& a, const ControlRecord& b);

// The program's one control record: zero when the program starts.
ControlRecord& TheControl();

// ---- The scrambling key ------------------------------------------------------------------
//
// The key is 7 characters and must be the one the door uses. It is the setting
// KADE_CTL_KEY when that holds exactly 7 characters, else the built-in default. A file
// whose header reveals another key (every save writes "KadeDoor" there) is read and written
// with the key it reveals, so a file made with the door's own tools keeps its key.

inline constexpr std::size_t kControlKeyLength = 7;
inline constexpr std::string_view kDefaultControlKey = "KdCtl97";

// The key from the setting, or the default.
std::string ControlFileKey();
// Empty when KADE_CTL_KEY is unset or valid; otherwise the message to show the sysop (the
// manager stops with it at start-up; elsewhere the setting is ignored).
std::string ControlKeySettingProblem();
// The key a stored (still scrambled) image was scrambled with, recovered from a header of
// 8 characters that unscrambles to "KadeDoor" consistently; "" when the header does not
// tell.
std::string KeyFromHeader(const ControlRecord& stored);
// The key the last LoadControlFile used; SaveControlFile writes with it. ControlFileKey()
// before any load.
std::string LoadedControlKey();

// ---- Routines ------------------------------------------------------------------------------

// Scrambles (or unscrambles: it is its own inverse) every scrambled text of `record` in
// place with `key`: header, version, the spare texts, firm name and manager, then for each
// menu its name and its ten screen names. Only the characters within each length change.
void ScrambleControlTexts(ControlRecord& record, std::string_view key);
void ScrambleControlTexts(ControlRecord& record);  // with LoadedControlKey()

// Makes sure `fileName` exists in the current layout and fills `record` from it, texts in
// clear. A missing file is created with empty texts, keys of spaces and value 0 (layout and
// reserved bytes as `record` holds them); a 645- or 725-byte file is converted in place.
// A file that exists but cannot be read, or is shorter than a record, raises a run-time I/O
// error and is left as it is; the new file is always written whole (see common/atomicfile.h).
void LoadControlFile(ControlRecord& record, std::string_view fileName);
// TheControl() from KADE.CTL in the current directory; a run-time error names the file
// ("loading KADE.CTL") for the error notice.
void LoadControlFile();

// The record that the bytes of a control file hold, texts still scrambled, as
// LoadControlFile reads it (an older layout converted in memory only); false for a size
// that is none of the three layouts.
bool ControlImageFromBytes(std::string_view bytes, ControlRecord& stored);

// Sets the header "KadeDoor" and the version "v2.0" in `record` and writes a scrambled copy
// to `fileName` whole; `record` stays in clear. A failing write raises a run-time I/O error
// and leaves the old file as it was.
void SaveControlFile(ControlRecord& record, std::string_view fileName);
void SaveControlFile();  // TheControl() to KADE.CTL; an error names it ("saving KADE.CTL")

// The layout defaults (flags, positions and colour values of a group, as the door ships
// them) and the empty layout text. Entries the defaults do not name are left as they are.
void ResetLayoutA(ControlRecord& record);
void ResetLayoutB(ControlRecord& record);
void ClearLayoutText(ControlRecord& record);
void ResetLayoutA();  // TheControl()
void ResetLayoutB();
void ClearLayoutText();

}  // namespace kade
