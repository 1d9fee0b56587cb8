// The built KADEMGR.TVR and the manager's access to its strings.
#include "manager/resources.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <vector>

#include "tests/support/test_support.h"

namespace kade {
namespace {

std::string BuiltTvr() { return test::BinDir() + "/KADEMGR.TVR"; }

// The keys the manager uses, by range.
std::vector<uint16_t> KeysInUse() {
  std::vector<uint16_t> keys;
  auto range = [&](int from, int to) {
    for (int k = from; k <= to; ++k) keys.push_back(static_cast<uint16_t>(k));
  };
  range(1, 8);
  range(12, 12);
  range(1101, 1105);
  range(1201, 1207);
  range(1300, 1301);
  range(1303, 1320);
  range(1401, 1413);
  range(1501, 1501);
  range(1601, 1611);
  range(1701, 1713);
  range(1801, 1804);
  range(6101, 6107);
  range(6201, 6209);
  range(6501, 6511);
  range(6601, 6617);
  range(6701, 6702);
  range(6801, 6801);
  return keys;
}

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::Exists(BuiltTvr())) << BuiltTvr() << " is built by the target kade_resources";
    OpenResources(BuiltTvr());
  }
};

TEST_F(ResourcesTest, EveryKeyInUseHasAText) {
  for (uint16_t key : KeysInUse()) EXPECT_FALSE(Str(key).empty()) << "key " << key;
}

TEST_F(ResourcesTest, KeysNotInTheListGiveTheEmptyText) {
  for (uint16_t key : {0, 9, 1302, 1321, 6000, 65535}) EXPECT_EQ(Str(key), "") << "key " << key;
}

TEST_F(ResourcesTest, NothingBeforeOpeningAndAfterClosing) {
  CloseResources();
  EXPECT_FALSE(ResourcesOpen());
  EXPECT_EQ(Str(1301), "");
  OpenResources(BuiltTvr());
  EXPECT_TRUE(ResourcesOpen());
  EXPECT_EQ(Str(1306), "~D~oor");
  OpenResources("NO-SUCH.TVR");  // already open: nothing happens
  EXPECT_EQ(Str(1306), "~D~oor");
}

// The hot key of a text with exactly one ~x~ mark, lower case; 0 when it has none.
char HotKey(const std::string& text) {
  std::size_t a = text.find('~');
  if (a == std::string::npos || a + 2 >= text.size() || text[a + 2] != '~') return 0;
  if (text.find('~', a + 3) != std::string::npos) return 0;
  return static_cast<char>(std::tolower(static_cast<unsigned char>(text[a + 1])));
}

TEST_F(ResourcesTest, HotKeysDifferWithinEachMenuAndDialog) {
  const std::map<std::string, std::vector<uint16_t>> groups = {
      {"menu bar", {1303, 1306, 1317, 1311}},
      {"configuration menu", {1304, 1305}},
      {"door menu", {1320, 1307, 1308, 1309, 1310}},
      {"article menu", {1318, 1319}},
      {"options menu", {1312, 1313, 1314, 1315, 1316}},
      {"sound dialog", {1102, 1103, 1104}},
      {"configuration dialog", {6610, 6611, 6612, 6613, 6614, 6615, 6616, 6617}},
      {"paths dialog", {6604, 6605, 6606, 6607, 6608}},
      {"layout dialog", {6509, 6510}},
  };
  for (const auto& [group, keys] : groups) {
    std::set<char> seen;
    for (uint16_t key : keys) {
      char hot = HotKey(Str(key));
      EXPECT_NE(hot, 0) << group << ": key " << key << " \"" << Str(key) << "\" has no single ~x~ mark";
      EXPECT_TRUE(seen.insert(hot).second) << group << ": hot key " << hot << " twice";
    }
  }
  // Status-line items mark the whole key they name.
  const std::pair<uint16_t, const char*> status[] = {{1201, "~Alt-X~ "},   {1202, "~F1~ "},     {1203, "~Alt-F3~ "},
                                                     {1204, "~F5~ "},      {1205, "~Ctrl-F~ "}, {1206, "~F3~ "},
                                                     {1207, "~Shift-F3~ "}};
  for (auto [key, start] : status) EXPECT_EQ(Str(key).rfind(start, 0), 0u) << key << " " << Str(key);
  // Texts that are a button and a dialog title at once carry no marks.
  for (uint16_t key : {6504, 6505}) EXPECT_EQ(Str(key).find('~'), std::string::npos) << key;
}

TEST_F(ResourcesTest, TextsFitWhereTheyAreShown) {
  // The list file's header and trailer frames are 78 columns wide with 36 around the text.
  EXPECT_EQ(Str(1709).size() + 36, 78u);
  EXPECT_EQ(Str(1710).size() + 36, 78u);
  // Progress rows: 46 columns in the import dialog, 51 in the list dialog.
  for (uint16_t key : {1601, 1602}) EXPECT_LE(Str(key).size() + 10, 46u) << key;  // + "DBF001.DBF"
  EXPECT_LE(Str(1607).size() + 5, 46u);
  for (uint16_t key : {1603, 1604, 1605, 1606, 1608, 1610, 1611}) EXPECT_LE(Str(key).size(), 46u) << key;
  EXPECT_LE(Str(1701).size() + 10, 51u);
  EXPECT_LE(Str(1708).size() + 5, 51u);
  for (uint16_t key : {1702, 1703, 1705, 1706, 1707}) EXPECT_LE(Str(key).size(), 51u) << key;
  // The sound dialog is 29 columns wide: its widest text leaves room for the frame.
  EXPECT_LE(std::max(Str(1105).size(), Str(1102).size()), 26u);
  // Static texts of the layout dialogs: 24 columns for 6501, 22 for 6502/6503, 37 for
  // 6507/6508; check box items inside 33 (group A) and 38 (group B) columns.
  EXPECT_LE(Str(6501).size(), 24u);
  for (uint16_t key : {6502, 6503}) EXPECT_LE(Str(key).size(), 22u) << key;
  for (uint16_t key : {6507, 6508}) EXPECT_LE(Str(key).size(), 37u) << key;
  for (uint16_t key = 6101; key <= 6107; ++key) EXPECT_LE(Str(key).size() + 6, 33u) << key;
  for (uint16_t key = 6201; key <= 6209; ++key) EXPECT_LE(Str(key).size() + 6, 38u) << key;
}

}  // namespace
}  // namespace kade
