// The menu editor in the real kademgr, reached by keys, and the KADE.CTL it writes, read
// back byte by byte with the scrambling key learnt from the file's own header.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "tests/e2e/tmux.h"
#include "tests/support/test_support.h"

namespace kade::test {
namespace {

std::string Manager() { return BinDir() + "/kademgr"; }

// KADE.CTL as the door reads it: one 2831-byte record; texts are short strings whose
// characters are XORed with a 7-character key, and every save writes the header
// "KadeDoor", so the header gives the key away.
class DoorControlFile {
 public:
  explicit DoorControlFile(std::string bytes) : bytes_(std::move(bytes)) {}
  size_t size() const { return bytes_.size(); }
  // The key from the header; empty when the header is not a scrambled "KadeDoor".
  std::string Key() const {
    static const std::string kHeader = "KadeDoor";
    if (bytes_.size() < 21 || static_cast<uint8_t>(bytes_[0]) != kHeader.size()) return "";
    std::string key(7, '\0');
    for (size_t i = 0; i < 7; ++i) key[i] = static_cast<char>(bytes_[1 + i] ^ kHeader[i]);
    if (static_cast<char>(bytes_[8] ^ kHeader[7]) != key[0]) return "";
    return key;
  }
  std::string Text(size_t offset) const {
    const std::string key = Key();
    const size_t length = static_cast<uint8_t>(bytes_.at(offset));
    std::string text = bytes_.substr(offset + 1, length);
    for (size_t j = 0; j < text.size(); ++j) text[j] = static_cast<char>(text[j] ^ key[j % key.size()]);
    return text;
  }
  std::string MenuName(int menu) const { return Text(176 + static_cast<size_t>(menu - 1) * 9); }
  std::string ScreenName(int menu, int entry) const {
    return Text(221 + static_cast<size_t>((menu - 1) * 10 + entry - 1) * 9);
  }
  char EntryKey(int menu, int entry) const { return bytes_.at(671 + static_cast<size_t>((menu - 1) * 10 + entry - 1)); }

 private:
  std::string bytes_;
};

// Each text typed into the next field (Tab, then the text).
void TypeIntoNextFields(const TmuxSession& s, std::initializer_list<const char*> texts) {
  for (const char* text : texts) {
    s.Keys("Tab");
    s.Literal(text);
  }
}

TEST(E2eMenuEditor, ASubmenuTypedAndSavedReachesKadeCtl) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(Exists(Manager()));
  TempDir dir;
  WriteFile(dir.File("KADEMGR.TVR"), ReadFile(BinDir() + "/KADEMGR.TVR"));
  const std::string key = "Tq7pZ2w";  // the door's key, as the sysop set it
  TmuxSession s(dir.path(), "env KADE_CTL_KEY=" + key + " " + Manager());
  ASSERT_TRUE(s.WaitFor("ZuveRidozod v2.10")) << s.Screen();
  s.Keys("Enter");
  ASSERT_TRUE(s.WaitGone("ZuveRidozod")) << s.Screen();

  // Door menu by F10 and the arrows, then the item's letter.
  s.Keys("F10");
  s.Keys("Right");
  s.Keys("Right");
  s.Keys("Down");
  ASSERT_TRUE(s.WaitFor("Menu editor")) << s.Screen();
  s.Keys("m");
  ASSERT_TRUE(s.WaitFor("Roriroz: Menu-Editor")) << s.Screen();
  EXPECT_TRUE(Exists(dir.File("KADE.CTL"))) << "created when the editor opens";

  // The main menu: its name and an entry that calls submenu 1.
  TypeIntoNextFields(s, {"MAIN", "*1*", "1"});
  // Submenu 1 in the submenu editor: its name, a screen and its key.
  s.Keys("M-s");
  ASSERT_TRUE(s.WaitFor("Roriroz: SubMenu-Editor")) << s.Screen();
  TypeIntoNextFields(s, {"SUB1", "INTRO", "i"});
  ASSERT_TRUE(s.WaitFor("INTRO")) << s.Screen();
  s.Keys("M-o");
  ASSERT_TRUE(s.WaitGone("SubMenu-Editor")) << s.Screen();
  s.Keys("M-o");
  ASSERT_TRUE(s.WaitFor("Save Roriroz-Data ?")) << s.Screen();
  s.Keys("M-y");
  ASSERT_TRUE(s.WaitGone("Save Roriroz-Data")) << s.Screen();
  EXPECT_EQ(s.Screen().find("Menu-Editor"), std::string::npos) << s.Screen();

  const DoorControlFile ctl(ReadFile(dir.File("KADE.CTL")));
  ASSERT_EQ(ctl.size(), 2831u);
  EXPECT_EQ(ctl.Key(), key) << "scrambled with the configured key";
  EXPECT_EQ(ctl.Text(21), "v2.0");
  EXPECT_EQ(ctl.MenuName(1), "MAIN");
  EXPECT_EQ(ctl.ScreenName(1, 1), "*1*");
  EXPECT_EQ(ctl.EntryKey(1, 1), '1');
  EXPECT_EQ(ctl.MenuName(2), "SUB1");
  EXPECT_EQ(ctl.ScreenName(2, 1), "INTRO");
  EXPECT_EQ(ctl.EntryKey(2, 1), 'i');
  EXPECT_EQ(ctl.EntryKey(2, 2), ' ');
  EXPECT_EQ(ctl.MenuName(3), "");

  s.Keys("M-x");
  EXPECT_EQ(s.ExitCode(), 0) << s.Screen();
}

}  // namespace
}  // namespace kade::test
