#include "door/menutree.h"

#include "common/utils.h"

namespace kade {

namespace {

constexpr int kSubmenus = kControlMenus - 1;

// Letters but X and x, and digits: what names and keys share.
bool IsNameLetterOrDigit(char c) {
  if (c == 'X' || c == 'x') return false;
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsScreenNameChar(char c) {
  return IsNameLetterOrDigit(c) || std::string_view("#`~!@$%^&()-_{}").find(c) != std::string_view::npos;
}

// The key set has '?' and a space but no '-'.
bool IsKeyChar(char c) {
  return c == ' ' || IsNameLetterOrDigit(c) || std::string_view("#`~?!@$%^&()_{}").find(c) != std::string_view::npos;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "*n*": the main-menu entry that calls submenu n.
std::string SubmenuReference(int n) { return std::string("*") + static_cast<char>('0' + n) + "*"; }

}  // namespace

bool IsEmptyKey(char key) { return key == ' ' || key == '\0'; }

uint16_t CheckScreenName(std::string& text) {
  text = TrimBoth(text);
  bool plain = true;
  for (char c : text) plain = plain && IsScreenNameChar(c);
  if (plain) return 0;  // the empty text too
  if (text.size() == 3 && text.front() == '*' && text.back() == '*')
    return text[1] >= '1' && text[1] <= '0' + kSubmenus ? 0 : kMsgSubmenuNumber;
  if (text.size() == 8 && text.front() == '*' && text.back() == '*') {
    bool ok = text.compare(1, 3, "DBF") == 0 && IsDigit(text[4]) && IsDigit(text[5]) && IsDigit(text[6]);
    return ok ? 0 : kMsgDatabaseRef;
  }
  return kMsgScreenName;
}

uint16_t CheckEntryKey(std::string& text) {
  text = text.empty() || text == std::string(1, '\0') ? std::string(" ") : text.substr(0, 1);
  const char c = text[0];
  if (!IsKeyChar(c)) return kMsgKeyChars;
  if (std::string_view("PBDpbd").find(c) != std::string_view::npos) return kMsgKeyReserved;
  return 0;
}

MenuTreeProblem CheckMenuTree(const ControlRecord& record) {
  using P = MenuTreeProblem;
  if (record.MenuName(1).empty()) return {kMsgMainNoName, 1, 0, P::kMenuName};

  // The entries of one menu: both halves or neither.
  auto checkEntries = [&record](int menu, uint16_t keyWithoutScreen, uint16_t screenWithoutKey) -> P {
    for (int e = 1; e <= kControlMenuEntries; ++e) {
      const bool hasKey = !IsEmptyKey(record.EntryKey(menu, e));
      const bool hasScreen = !record.ScreenName(menu, e).empty();
      if (hasKey && !hasScreen) return {keyWithoutScreen, menu, e, P::kScreenName};
      if (hasScreen && !hasKey) return {screenWithoutKey, menu, e, P::kKey};
    }
    return {};
  };
  if (P p = checkEntries(1, kMsgMainKeyNoEntry, kMsgMainEntryNoKey)) return p;

  // Which submenus the main menu calls, and from which entry first.
  std::array<int, kSubmenus + 1> calledFrom{};
  for (int n = 1; n <= kSubmenus; ++n)
    for (int e = kControlMenuEntries; e >= 1; --e)
      if (record.ScreenName(1, e) == SubmenuReference(n)) calledFrom[static_cast<std::size_t>(n)] = e;
  for (int n = 1; n <= kSubmenus; ++n)
    if (calledFrom[static_cast<std::size_t>(n)] != 0 && record.MenuName(n + 1).empty())
      return {kMsgSubmenuUnnamed, 1, calledFrom[static_cast<std::size_t>(n)], P::kScreenName};
  for (int n = 1; n <= kSubmenus; ++n)
    if (calledFrom[static_cast<std::size_t>(n)] == 0 && !record.MenuName(n + 1).empty())
      return {kMsgSubmenuUncalled, n + 1, 0, P::kMenuName};

  for (int menu = 2; menu <= kControlMenus; ++menu)
    if (P p = checkEntries(menu, kMsgSubKeyNoEntry, kMsgSubEntryNoKey)) return p;

  for (int menu = 2; menu <= kControlMenus; ++menu) {
    if (!record.MenuName(menu).empty()) continue;
    for (int e = 1; e <= kControlMenuEntries; ++e)
      if (!IsEmptyKey(record.EntryKey(menu, e))) return {kMsgSubKeysNoName, menu, 0, P::kMenuName};
  }
  return {};
}

MenuColumnData FillMenuColumnData(const ControlRecord& record, int menu) {
  MenuColumnData data;
  data.name.Set(record.MenuName(menu));
  for (int e = 1; e <= kControlMenuEntries; ++e) {
    auto& row = data.rows[static_cast<std::size_t>(e - 1)];
    row.screen.Set(record.ScreenName(menu, e));
    const char key = record.EntryKey(menu, e);
    row.key.Set(std::string(1, IsEmptyKey(key) ? ' ' : key));
  }
  return data;
}

void StoreMenuColumnData(ControlRecord& record, int menu, const MenuColumnData& data) {
  record.SetMenuName(menu, TrimBoth(data.name.Get()));
  for (int e = 1; e <= kControlMenuEntries; ++e) {
    const auto& row = data.rows[static_cast<std::size_t>(e - 1)];
    record.SetScreenName(menu, e, TrimBoth(row.screen.Get()));
    const std::string key = row.key.Get();
    record.SetEntryKey(menu, e, key.empty() || IsEmptyKey(key[0]) ? ' ' : key[0]);
  }
}

}  // namespace kade
