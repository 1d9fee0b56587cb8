// String lists: storing with the maker, reading texts on demand, damaged lists.
#include "tv/strlist.h"

#include <gtest/gtest.h>

#include "tv/bufstream.h"

namespace kade::tv {
namespace {

class StringListTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterStringListType(); }

  static std::string Stored(const TStrListMaker& maker) {
    TMemoryStream s;
    s.Put(&maker);
    s.WriteU32(0xCAFEF00D);  // something behind the list
    return s.data();
  }
};

TEST_F(StringListTest, TextsComeBackByKeyAndMissingKeysAreEmpty) {
  TStrListMaker maker;
  EXPECT_TRUE(maker.Put(1301, "~A~bout..."));
  EXPECT_TRUE(maker.Put(1, "first"));
  EXPECT_TRUE(maker.Put(65535, "last \xF0"));
  EXPECT_TRUE(maker.Put(7, ""));
  EXPECT_FALSE(maker.Put(1, "second"));  // a key keeps its first text
  TMemoryStream s(Stored(maker));
  auto list = s.GetAs<TStringList>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(s.ReadU32(), 0xCAFEF00Du);  // the stream is left behind the list
  EXPECT_EQ(list->Count(), 4u);
  EXPECT_EQ(list->Keys(), (std::vector<uint16_t>{1, 7, 1301, 65535}));
  // Asked in any order, each read from the stream.
  EXPECT_EQ(list->Get(65535), "last \xF0");
  EXPECT_EQ(list->Get(1), "first");
  EXPECT_EQ(list->Get(1301), "~A~bout...");
  EXPECT_EQ(list->Get(7), "");
  EXPECT_TRUE(list->Has(7));
  EXPECT_EQ(list->Get(2), "");
  EXPECT_FALSE(list->Has(2));
  EXPECT_TRUE(s.ok());
}

TEST_F(StringListTest, LongTextsAreCutTo255) {
  TStrListMaker maker;
  maker.Put(5, std::string(400, 'z'));
  TMemoryStream s(Stored(maker));
  auto list = s.GetAs<TStringList>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Get(5), std::string(255, 'z'));
}

TEST_F(StringListTest, DamagedListsFailAsReadErrors) {
  TStrListMaker maker;
  maker.Put(10, "ten");
  maker.Put(20, "twenty");
  const std::string good = Stored(maker);
  // Layout: type(2) count(2) textsSize(4) then entries of key(2) offset(4).
  struct Case {
    const char* what;
    std::size_t at;
    char byte;
  };
  const Case cases[] = {
      {"keys out of order", 14, 5},           // second key 20 -> 5
      {"offset outside the texts", 10, 100},  // first offset -> 100
      {"texts beyond the end", 4, 120},       // textsSize -> 120
  };
  for (const Case& c : cases) {
    std::string bad = good;
    bad[c.at] = c.byte;
    TMemoryStream s(bad);
    EXPECT_EQ(s.Get(), nullptr) << c.what;
    EXPECT_EQ(s.status(), stReadError) << c.what;
  }
  for (std::size_t cut = 2; cut < good.size() - 4; ++cut) {
    TMemoryStream s(good.substr(0, cut));
    EXPECT_EQ(s.Get(), nullptr) << "cut at " << cut;
    EXPECT_NE(s.status(), stOk) << "cut at " << cut;
  }
}

TEST_F(StringListTest, ATextRunningOutOfTheListFailsWhenAskedFor) {
  TStrListMaker maker;
  maker.Put(10, "ten");
  maker.Put(20, "twenty");
  std::string bad = Stored(maker);
  bad[20] = 11;  // length byte of "ten": now runs past the end of the texts
  TMemoryStream s(bad);
  auto list = s.GetAs<TStringList>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Get(20), "twenty");
  EXPECT_EQ(list->Get(10), "");
  EXPECT_EQ(s.status(), stReadError);
}

}  // namespace
}  // namespace kade::tv
