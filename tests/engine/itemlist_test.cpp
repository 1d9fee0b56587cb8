#include "engine/itemlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/runtime.h"

namespace kade {
namespace {

// Records the errors instead of ending the program.
template <typename Base>
class Recording : public Base {
 public:
  using Base::Base;
  void Error(int code, int info) override { errors.push_back(code * 1000 + info); }
  std::vector<int> errors;
};

int Tokens[8];
void* Item(int i) { return &Tokens[i]; }

// A list of tokens that are not heap objects: emptied before it dies, so nothing is freed.
class TokenList : public Recording<ItemList> {
 public:
  using Recording<ItemList>::Recording;
  ~TokenList() override { DeleteAll(); }
};

TEST(ItemListTest, InsertAndDeleteKeepOrder) {
  TokenList list(2, 2);
  list.Insert(Item(0));
  list.Insert(Item(2));
  list.AtInsert(1, Item(1));
  list.AtInsert(list.Count(), Item(3));  // at the count: appends
  ASSERT_EQ(list.Count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list.At(i), Item(i));
  EXPECT_EQ(list.Limit(), 4);  // grew by delta
  EXPECT_EQ(list.IndexOf(Item(2)), 2);
  EXPECT_EQ(list.IndexOf(Item(5)), -1);
  list.Delete(Item(1));
  list.AtDelete(0);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.At(0), Item(2));
  EXPECT_EQ(list.At(1), Item(3));
  list.Delete(Item(7));  // not in the list: nothing
  EXPECT_EQ(list.Count(), 2);
  EXPECT_TRUE(list.errors.empty());
  list.DeleteAll();
  EXPECT_EQ(list.Count(), 0);
}

TEST(ItemListTest, IndexFaultsReport213) {
  TokenList list(4, 4);
  list.Insert(Item(0));
  EXPECT_EQ(list.At(1), nullptr);  // At(count)
  EXPECT_EQ(list.At(-1), nullptr);
  list.AtDelete(1);
  list.AtInsert(2, Item(1));
  EXPECT_EQ(list.errors, (std::vector<int>{213000, 213000, 213000, 213000}));
  EXPECT_EQ(list.Count(), 1);

  ItemList plain(4, 4);  // empty
  try {
    plain.At(0);
    FAIL() << "no run-time error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 213);
  }
}

TEST(ItemListTest, LimitFollowsTheRules) {
  TokenList list(0, 3);
  EXPECT_EQ(list.Limit(), 0);
  for (int i = 0; i < 5; ++i) list.Insert(Item(i));
  EXPECT_EQ(list.Limit(), 6);
  list.SetLimit(2);  // raised to the count
  EXPECT_EQ(list.Limit(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list.At(i), Item(i));
  list.SetLimit(100000);
  EXPECT_EQ(list.Limit(), ItemList::kMaxItems);

  TokenList fixed(1, 0);  // cannot grow
  fixed.Insert(Item(0));
  fixed.Insert(Item(1));
  EXPECT_EQ(fixed.Count(), 1);
  EXPECT_EQ(fixed.errors, std::vector<int>{214000});
}

struct Counted : ItemObject {
  explicit Counted(int* deaths) : deaths_(deaths) {}
  ~Counted() override { ++*deaths_; }
  int* deaths_;
};

TEST(ItemListTest, FreeingCallsTheItemsDestructors) {
  int deaths = 0;
  {
    ItemList list(4, 4);
    list.Insert(new Counted(&deaths));
    list.Insert(nullptr);  // a null item is skipped
    list.Insert(new Counted(&deaths));
    list.FreeAll();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(list.Count(), 0);
    list.Insert(new Counted(&deaths));
  }
  EXPECT_EQ(deaths, 3);  // the destructor frees what is left
}

TEST(TaggedTextListTest, LinesWithTags) {
  Recording<TaggedTextList> lines(2, 1);
  lines.AddLine(0x0D, "first");
  lines.AddLine(0x8D, "");
  lines.InsertLine(1, 0x0D, "middle");
  lines.InsertLine(9, 0x0D, "nowhere");
  ASSERT_EQ(lines.Count(), 3);
  EXPECT_EQ(lines.TextAt(0), "first");
  EXPECT_EQ(lines.TextAt(1), "middle");
  EXPECT_EQ(lines.TextAt(2), "");
  EXPECT_EQ(lines.TagAt(2), 0x8D);
  EXPECT_EQ(lines.TotalSize(), (5u + 2) + (6u + 2) + (0u + 2));
  EXPECT_EQ(lines.errors, std::vector<int>{213000});

  lines.AddLine(0x0D, std::string(300, 'x'));  // a short string holds 255
  EXPECT_EQ(lines.TextAt(3), std::string(255, 'x'));
  const auto* block = static_cast<const uint8_t*>(lines.At(3));
  EXPECT_EQ(block[0], 0x0D);
  EXPECT_EQ(block[1], 255);
  lines.FreeAll();
  EXPECT_EQ(lines.TotalSize(), 0u);
  lines.AddLine(0x0D, "kept until the list dies");
}

// Freed blocks are taken again for new lines: a long line's block then holds a short one,
// and every text, tag and size is the new line's.
TEST(TaggedTextListTest, FreedBlocksServeTheNextLines) {
  TaggedTextList lines(100, 10);
  for (int i = 0; i < 80; ++i) lines.AddLine(0x8D, std::string(255, static_cast<char>('a' + i % 26)));
  lines.FreeAll();
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 80; ++i) lines.AddLine(static_cast<uint8_t>(round), std::string(static_cast<size_t>(i), 'q'));
    uint32_t total = 0;
    for (int i = 0; i < 80; ++i) {
      EXPECT_EQ(lines.TextViewAt(i), std::string(static_cast<size_t>(i), 'q'));
      EXPECT_EQ(lines.TagAt(i), round);
      total += static_cast<uint32_t>(i) + 2;
    }
    EXPECT_EQ(lines.TotalSize(), total);
    lines.FreeAll();
  }
}

}  // namespace
}  // namespace kade
