// The rules of the door's menu tree in KADE.CTL, without any screen: what a screen name and
// a key may hold, the whole-tree check the menu editor runs when it is confirmed, and the
// transfer block of one menu column (what the editor's input lines hold) with its mapping
// to and from the control record.
//
// Screen names (and menu names) are screen file names without extension, submenu
// references "*1*" to "*4*", or database references "*DBFnnn*". A key is one character; a
// space (or the code 0 another tool may have stored) means the entry has no key.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/controlfile.h"

namespace kade {

// Resource strings of the checks.
inline constexpr uint16_t kMsgSubmenuNumber = 1401;    // "*5*": only four submenus
inline constexpr uint16_t kMsgScreenName = 1402;       // characters outside the set
inline constexpr uint16_t kMsgKeyChars = 1403;         // a key outside the set
inline constexpr uint16_t kMsgKeyReserved = 1404;      // P, B, D (either case)
inline constexpr uint16_t kMsgSubEntryNoKey = 1405;    // submenu: screen name without key
inline constexpr uint16_t kMsgSubKeyNoEntry = 1406;    // submenu: key without screen name
inline constexpr uint16_t kMsgSubKeysNoName = 1407;    // submenu with keys but no name
inline constexpr uint16_t kMsgMainNoName = 1408;       // the main menu has no name
inline constexpr uint16_t kMsgMainEntryNoKey = 1409;   // main menu: screen name without key
inline constexpr uint16_t kMsgMainKeyNoEntry = 1410;   // main menu: key without screen name
inline constexpr uint16_t kMsgSubmenuUnnamed = 1411;   // "*n*" called, submenu n unnamed
inline constexpr uint16_t kMsgSubmenuUncalled = 1412;  // submenu n named, never called
inline constexpr uint16_t kMsgDatabaseRef = 1413;      // "*DBxnnn*" or "*DBFnnx*"

// True for a key that leaves its entry without a key: a space or the code 0.
bool IsEmptyKey(char key);

// The check of a screen or menu name field. Removes leading and trailing blanks from
// `text` (the field shows the result), then returns 0 when it is valid, else the resource
// string of the refusal: the empty text and names of the allowed characters are valid;
// otherwise only a submenu reference "*1*" to "*4*" (another digit or sign: 1401) and a
// database reference "*DBFnnn*" (other letters or a non-digit: 1413) are; anything else is
// 1402.
uint16_t CheckScreenName(std::string& text);

// The check of a key field. Replaces `text` by one character: its first, or a space when
// it is empty or the single code 0. Returns 0 for a space, a letter but X, a digit or one
// of # ` ~ ? ! @ $ % ^ & ( ) _ { }, except the reserved letters P, B and D of either case
// (1404); any other character is 1403.
uint16_t CheckEntryKey(std::string& text);

// Where a refusal of the whole-tree check lies: which part of which entry of which menu
// (menus 1 to 5, entries 1 to 10; entry 0 for the menu's name).
struct MenuTreeProblem {
  enum Part { kMenuName, kScreenName, kKey };
  uint16_t message = 0;  // 0: the tree passed
  int menu = 0;
  int entry = 0;
  Part part = kMenuName;
  explicit operator bool() const { return message != 0; }
};

// The whole-tree check of the menu editor, on the values in `record`, stopping at the first
// refusal, in this order: the main menu's name (1408); each main-menu entry, a key without
// screen name (1410) or a screen name without key (1409); a submenu called by a main-menu
// entry "*n*" without a name (1411), else a named submenu that is not called (1412); each
// submenu entry, key without screen name (1406) or screen name without key (1405); a
// submenu with keys but no name (1407). Duplicate keys are allowed.
MenuTreeProblem CheckMenuTree(const ControlRecord& record);

// A short string as the framework's transfer blocks hold it: a length byte and N bytes.
template <std::size_t N>
struct TransferString {
  uint8_t length = 0;
  std::array<uint8_t, N> chars{};

  std::string Get() const { return std::string(reinterpret_cast<const char*>(chars.data()), length <= N ? length : N); }
  // Cuts `text` to N characters; the bytes behind it become zero.
  void Set(std::string_view text) {
    chars.fill(0);
    length = static_cast<uint8_t>(text.size() < N ? text.size() : N);
    for (std::size_t i = 0; i < length; ++i) chars[i] = static_cast<uint8_t>(text[i]);
  }
};

// The transfer block of one menu column, in the order of its input lines: the menu name,
// then for each of the ten rows the screen name and the key.
struct MenuColumnData {
  TransferString<kMenuNameLength> name;
  struct Row {
    TransferString<kScreenNameLength> screen;
    TransferString<1> key;
  };
  std::array<Row, kControlMenuEntries> rows;
};
static_assert(sizeof(MenuColumnData) == (kMenuNameLength + 1) + kControlMenuEntries * (kScreenNameLength + 1 + 2),
              "the transfer block must have the layout of the column's input lines");

// Menu `menu` of `record` as the editor shows it: its name, its screen names and each key
// as a one-character text (a space for an entry without key).
MenuColumnData FillMenuColumnData(const ControlRecord& record, int menu);

// Stores a column into menu `menu` of `record`: the name and the screen names without
// leading and trailing blanks (cut to 8 characters), each key as the first character of
// its field, or a space when the field is empty or holds the code 0.
void StoreMenuColumnData(ControlRecord& record, int menu, const MenuColumnData& data);

}  // namespace kade
