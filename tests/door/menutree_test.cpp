// The menu tree's rules: the field checks of names and keys, the whole-tree check in its
// order, and the column transfer block to and from the control record.
#include "door/menutree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/door/menutree_support.h"

namespace kade {
namespace {

// The check rewrites its text in place, so a row pins two results: the message number returned and
// the text left in the field.
struct FieldCase {
  std::string input;
  std::string shown;  // what the field holds after the check
  uint16_t message;   // 0: accepted
};

void ExpectFieldChecks(const std::vector<FieldCase>& cases, uint16_t (*check)(std::string&)) {
  for (const auto& c : cases) {
    // The check changes its argument, so it works on a copy; c.input stays whole for the failure
    // text.
    std::string text = c.input;
    EXPECT_EQ(check(text), c.message) << "'" << c.input << "'";
    EXPECT_EQ(text, c.shown) << "'" << c.input << "'";
  }
}

// A name takes one of three forms. Three characters with a star at both ends are a submenu call,
// where only 1 to 4 pass; eight such characters are a database reference, which needs DBF in
// capitals and three digits. Anything else is held to the plain name signs. So "*ABCDEF*" (8 long)
// gives kMsgDatabaseRef, but "*1**" (4) and "*DBF01*" (7) give kMsgScreenName. The letter X is
// refused big and small.
TEST(MenuTreeTest, ScreenNameCheck) {
  const std::vector<FieldCase> cases = {
      {"", "", 0},
      {"   ", "", 0},
      {" MENU1 ", "MENU1", 0},
      {"WELCOME", "WELCOME", 0},
      {"#`~!@$%^", "#`~!@$%^", 0},
      {"&()-_{}", "&()-_{}", 0},
      {"Yz09wW", "Yz09wW", 0},
      {"TEXT.ANS", "TEXT.ANS", kMsgScreenName},
      {"SCREENX", "SCREENX", kMsgScreenName},
      {"bored", "bored", 0},
      {"xray", "xray", kMsgScreenName},
      {"A B", "A B", kMsgScreenName},  // inner blanks stay and are refused
      {"a?b", "a?b", kMsgScreenName},  // '?' is a key sign, not a name sign
      {"a.b", "a.b", kMsgScreenName},
      {"\x84TEST", "\x84TEST", kMsgScreenName},
      {std::string("A\0B", 3), std::string("A\0B", 3), kMsgScreenName},
      {"\tA", "\tA", kMsgScreenName},  // only blanks are trimmed
      {"*1*", "*1*", 0},
      {" *3* ", "*3*", 0},
      {"*4*", "*4*", 0},
      {"*0*", "*0*", kMsgSubmenuNumber},
      {"*5*", "*5*", kMsgSubmenuNumber},
      {"*a*", "*a*", kMsgSubmenuNumber},
      {"*1", "*1", kMsgScreenName},
      {"*1**", "*1**", kMsgScreenName},
      {"*DBF001*", "*DBF001*", 0},
      {"*DBF999*", "*DBF999*", 0},
      {"*DBFA01*", "*DBFA01*", kMsgDatabaseRef},
      {"*DBF00x*", "*DBF00x*", kMsgDatabaseRef},
      {"*DBX001*", "*DBX001*", kMsgDatabaseRef},
      {"*dbf001*", "*dbf001*", kMsgDatabaseRef},
      {"*ABCDEF*", "*ABCDEF*", kMsgDatabaseRef},
      {"*DBF001x", "*DBF001x", kMsgScreenName},
      {"*ABC", "*ABC", kMsgScreenName},
      {"*DBF01*", "*DBF01*", kMsgScreenName},
  };
  ExpectFieldChecks(cases, CheckScreenName);
}

// An empty text and code 0 both become a space, the value for "no key". Letters keep their case,
// yet B, D and P are refused big and small with a message of their own; X gets the message for
// wrong characters instead.
TEST(MenuTreeTest, EntryKeyCheck) {
  const std::vector<FieldCase> cases = {
      {"", " ", 0},
      {std::string(1, '\0'), " ", 0},
      {" ", " ", 0},
      {"A", "A", 0},
      {"z", "z", 0},
      {"7", "7", 0},
      {"?", "?", 0},
      {"#", "#", 0},
      {"}", "}", 0},
      {"AB", "A", 0},  // only the first character counts
      {"x", "x", kMsgKeyChars},
      {"X", "X", kMsgKeyChars},
      {"-", "-", kMsgKeyChars},
      {".", ".", kMsgKeyChars},
      {"*", "*", kMsgKeyChars},
      {"\x81", "\x81", kMsgKeyChars},
      {"\t", "\t", kMsgKeyChars},
      {"p", "p", kMsgKeyReserved},
      {"P", "P", kMsgKeyReserved},
      {"B", "B", kMsgKeyReserved},
      {"b", "b", kMsgKeyReserved},
      {"d", "d", kMsgKeyReserved},
      {"D", "D", kMsgKeyReserved},
  };
  ExpectFieldChecks(cases, CheckEntryKey);
}

using test::GoodTree;

// Each row changes a fresh good tree and names the one problem reported. Rows with two faults pin
// which comes first: the main menu's name goes before its entries, these before calls of unnamed
// submenus, and such calls before names that nothing calls.
TEST(MenuTreeTest, TreeChecksInTheirOrder) {
  using P = MenuTreeProblem;
  struct Case {
    const char* what;
    std::function<void(ControlRecord&)> change;
    // Entry 0 goes with kMenuName, as a menu's name belongs to no entry; {} means that the tree
    // passes.
    MenuTreeProblem expected;
  };
  const std::vector<Case> cases = {
      {"passes", [](ControlRecord&) {}, {}},
      {"duplicate keys pass",
       [](ControlRecord& r) {
         r.SetScreenName(1, 2, "MORE");
         r.SetEntryKey(1, 2, 'N');
       },
       {}},
      {"a submenu entry may call a submenu",
       [](ControlRecord& r) {
         // Submenu n is menu n + 1, so "*2*" in menu 3 calls the very menu it stands in, and
         // passes.
         r.SetScreenName(3, 2, "*2*");
         r.SetEntryKey(3, 2, 'S');
       },
       {}},
      {"a key of code 0 is no key",
       [](ControlRecord& r) {
         // Both entries have no screen, so a key counted here would give kMsgMainKeyNoEntry for
         // menu 1 or kMsgSubKeyNoEntry for menu 5.
         r.SetEntryKey(1, 9, '\0');
         r.SetEntryKey(5, 9, '\0');
       },
       {}},
      {"main menu without name", [](ControlRecord& r) { r.SetMenuName(1, ""); }, {kMsgMainNoName, 1, 0, P::kMenuName}},
      {"the name comes before the entries",
       [](ControlRecord& r) {
         r.SetMenuName(1, "");
         r.SetEntryKey(1, 2, 'Q');
       },
       {kMsgMainNoName, 1, 0, P::kMenuName}},
      {"main key without screen",
       [](ControlRecord& r) { r.SetEntryKey(1, 6, 'Q'); },
       {kMsgMainKeyNoEntry, 1, 6, P::kScreenName}},
      {"main screen without key",
       [](ControlRecord& r) { r.SetScreenName(1, 7, "HELP"); },
       {kMsgMainEntryNoKey, 1, 7, P::kKey}},
      {"main entries in their order",
       [](ControlRecord& r) {
         r.SetScreenName(1, 3, "HELP");
         // Set last but reported first, as entry 2 stands before the half-filled entry 3.
         r.SetEntryKey(1, 2, 'Q');
       },
       {kMsgMainKeyNoEntry, 1, 2, P::kScreenName}},
      {"called submenu without name",
       [](ControlRecord& r) { r.SetMenuName(3, ""); },
       {kMsgSubmenuUnnamed, 1, 4, P::kScreenName}},
      {"the first entry calling it",
       [](ControlRecord& r) {
         // Menu 5, which "*4*" calls, has no name in the good tree. Entries 2 and 9 are both
         // complete, so only the missing name is left to report, at the lower entry.
         r.SetScreenName(1, 2, "*4*");
         r.SetEntryKey(1, 2, 'F');
         r.SetScreenName(1, 9, "*4*");
         r.SetEntryKey(1, 9, 'G');
       },
       {kMsgSubmenuUnnamed, 1, 2, P::kScreenName}},
      {"named submenu not called",
       [](ControlRecord& r) { r.SetMenuName(4, "SUB3"); },
       {kMsgSubmenuUncalled, 4, 0, P::kMenuName}},
      {"an unnamed call goes before an uncalled name",
       [](ControlRecord& r) {
         // Menu 2 now has a name and no caller, and menu 5 a caller and no name. The second is
         // reported although menu 2 has the lower number.
         r.SetMenuName(2, "SUB1");
         r.SetScreenName(1, 5, "*4*");
         r.SetEntryKey(1, 5, '4');
       },
       {kMsgSubmenuUnnamed, 1, 5, P::kScreenName}},
      {"a call must be exactly *n*",
       [](ControlRecord& r) { r.SetScreenName(1, 4, " *2*"); },
       {kMsgSubmenuUncalled, 3, 0, P::kMenuName}},
      {"main entries go before submenus",
       [](ControlRecord& r) {
         r.SetMenuName(3, "");
         // Entry 10 is the last, and entry 4 already calls the unnamed menu 3. The main entries
         // are thus all checked for halves before the called names are.
         r.SetEntryKey(1, 10, 'Z');
       },
       {kMsgMainKeyNoEntry, 1, 10, P::kScreenName}},
      {"submenu key without screen",
       [](ControlRecord& r) { r.SetEntryKey(3, 5, 'K'); },
       {kMsgSubKeyNoEntry, 3, 5, P::kScreenName}},
      {"submenu screen without key",
       [](ControlRecord& r) { r.SetScreenName(3, 2, "LIST"); },
       {kMsgSubEntryNoKey, 3, 2, P::kKey}},
      {"submenu entries menu by menu",
       [](ControlRecord& r) {
         r.SetScreenName(5, 1, "LIST");
         // Menu 5 fails at entry 1 and menu 2 only at entry 10; the lower menu wins.
         r.SetEntryKey(2, 10, 'K');
       },
       {kMsgSubKeyNoEntry, 2, 10, P::kScreenName}},
      {"an unnamed submenu with complete entries",
       [](ControlRecord& r) {
         r.SetScreenName(5, 3, "LIST");
         // With its key the entry is complete, which leaves the menu's missing name as the fault
         // to report.
         r.SetEntryKey(5, 3, 'L');
       },
       {kMsgSubKeysNoName, 5, 0, P::kMenuName}},
      {"an unnamed submenu with a half entry",
       [](ControlRecord& r) { r.SetEntryKey(5, 3, 'L'); },
       {kMsgSubKeyNoEntry, 5, 3, P::kScreenName}},
      {"screens without keys in an unnamed submenu",
       [](ControlRecord& r) { r.SetScreenName(2, 1, "LIST"); },
       {kMsgSubEntryNoKey, 2, 1, P::kKey}},
  };
  for (const auto& c : cases) {
    ControlRecord r = GoodTree();
    c.change(r);
    MenuTreeProblem p = CheckMenuTree(r);
    EXPECT_EQ(p.message, c.expected.message) << c.what;
    EXPECT_EQ(p.menu, c.expected.menu) << c.what;
    EXPECT_EQ(p.entry, c.expected.entry) << c.what;
    EXPECT_EQ(p.part, c.expected.part) << c.what;
  }
}

TEST(MenuTreeTest, ColumnDataFromTheRecord) {
  ControlRecord r = GoodTree();
  r.SetEntryKey(3, 2, '\0');
  MenuColumnData d = FillMenuColumnData(r, 3);
  EXPECT_EQ(d.name.Get(), "SUB2");
  // Rows count from 0 and entries from 1: rows[0] is entry 1.
  EXPECT_EQ(d.rows[0].screen.Get(), "PRICES");
  EXPECT_EQ(d.rows[0].key.Get(), "R");
  EXPECT_EQ(d.rows[1].screen.Get(), "");
  EXPECT_EQ(d.rows[1].key.Get(), " ") << "a key of code 0 shows as a space";
  EXPECT_EQ(d.rows[9].key.Get(), " ");

  // A length byte beyond the field (another tool's file) shows the field's 8 characters.
  r.Bytes()[ctl::kMenuNames] = 200;
  // The copy brings no zero byte along, so the field's size alone must bound the text; taking the
  // length byte at its word would read 200 characters.
  std::memcpy(&r.Bytes()[ctl::kMenuNames + 1], "ABCDEFGH", 8);
  EXPECT_EQ(FillMenuColumnData(r, 1).name.Get(), "ABCDEFGH");
}

TEST(MenuTreeTest, ColumnDataIntoTheRecord) {
  ControlRecord r = GoodTree();
  const ControlRecord before = r;
  // Filled from the record first, so the rows not set below go back with the values they came
  // with.
  MenuColumnData d = FillMenuColumnData(r, 2);
  d.name.Set(" SUB1   ");
  d.rows[0].screen.Set("  NEWS ");
  d.rows[0].key.Set("n");
  d.rows[1].screen.Set("*1*");
  // An empty key and, in the next row, a key of code 0 are both stored as a space.
  d.rows[1].key.Set("");
  d.rows[2].key.Set(std::string(1, '\0'));
  StoreMenuColumnData(r, 2, d);
  EXPECT_EQ(r.MenuName(2), "SUB1");
  EXPECT_EQ(r.ScreenName(2, 1), "NEWS");
  EXPECT_EQ(r.EntryKey(2, 1), 'n');
  EXPECT_EQ(r.ScreenName(2, 2), "*1*");
  EXPECT_EQ(r.EntryKey(2, 2), ' ');
  EXPECT_EQ(r.EntryKey(2, 3), ' ');
  // Nothing but menu 2 changed.
  for (int m = 1; m <= kControlMenus; ++m) {
    if (m == 2) continue;
    EXPECT_EQ(r.MenuName(m), before.MenuName(m));
    for (int e = 1; e <= kControlMenuEntries; ++e) {
      EXPECT_EQ(r.ScreenName(m, e), before.ScreenName(m, e));
      EXPECT_EQ(r.EntryKey(m, e), before.EntryKey(m, e));
    }
  }
  // A name the input line cannot hold longer than 8 arrives cut.
  MenuColumnData cut;
  cut.name.Set("ABCDEFGHIJ");
  EXPECT_EQ(cut.name.Get(), "ABCDEFGH");
}

}  // namespace
}  // namespace kade
