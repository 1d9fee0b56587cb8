/*
 * Keeps an ordered array of raw pointers that grows by a fixed step, and on top of it a list of
 * tagged short strings. Additions end in AtInsert, which grows the array when it is full, and
 * freeing goes through the virtual FreeItem, so a derived list decides what becomes of an item.
 * TaggedTextList uses this to park freed blocks in a spare pool that TakeItem draws from before it
 * allocates.
 */
#include "engine/itemlist.h"

#include <cstring>

#include "platform/runtime/runtime.h"

namespace kade {

namespace {
constexpr int kIndexError = 213;
constexpr int kOverflowError = 214;
}  // namespace

ItemList::ItemList(int limit, int delta) : delta_(delta < 0 ? 0 : delta) { SetLimit(limit); }

ItemList::~ItemList() { ReleaseAll(); }

void ItemList::ReleaseAll() {
  // Leaves a zero count and, below, a null array, so a second run from the base destructor finds
  // nothing to free.
  FreeAll();
  delete[] items_;
  items_ = nullptr;
  limit_ = 0;
}

void ItemList::Error(int code, int info) { RaiseRunError(static_cast<uint16_t>(code), static_cast<uint16_t>(info)); }

void ItemList::FreeItem(void* item) { delete static_cast<ItemObject*>(item); }

int ItemList::IndexOf(const void* item) const {
  for (int i = 0; i < count_; ++i) {
    if (items_[i] == item) return i;
  }
  return -1;
}

void ItemList::Insert(void* item) { AtInsert(count_, item); }

void ItemList::SetLimit(int n) {
  if (n < count_) n = count_;
  if (n > kMaxItems) n = kMaxItems;
  if (n == limit_) return;
  void** fresh = n > 0 ? new void*[static_cast<size_t>(n)] : nullptr;
  if (count_ > 0) std::memcpy(fresh, items_, static_cast<size_t>(count_) * sizeof(void*));
  delete[] items_;
  items_ = fresh;
  limit_ = n;
}

void* ItemList::At(int i) const {
  if (i < 0 || i >= count_) {
    const_cast<ItemList*>(this)->Error(kIndexError, 0);
    return nullptr;
  }
  return items_[i];
}

void ItemList::AtDelete(int i) {
  if (i < 0 || i >= count_) {
    Error(kIndexError, 0);
    return;
  }
  std::memmove(items_ + i, items_ + i + 1, static_cast<size_t>(count_ - i - 1) * sizeof(void*));
  --count_;
}

void ItemList::AtInsert(int i, void* item) {
  if (i < 0 || i > count_) {
    Error(kIndexError, 0);
    return;
  }
  if (count_ == limit_) {
    // With a delta of 0 or at the cap the limit stays put and the second test reports the
    // overflow; from 16378 with delta 5 the limit becomes 16380, leaving room for two.
    SetLimit(limit_ + delta_);
    if (count_ == limit_) {
      Error(kOverflowError, 0);
      return;
    }
  }
  std::memmove(items_ + i + 1, items_ + i, static_cast<size_t>(count_ - i) * sizeof(void*));
  items_[i] = item;
  ++count_;
}

void ItemList::Delete(const void* item) {
  int i = IndexOf(item);
  if (i >= 0) AtDelete(i);
}

void ItemList::DeleteAll() { count_ = 0; }

void ItemList::FreeAll() {
  for (int i = 0; i < count_; ++i) {
    if (items_[i] != nullptr) FreeItem(items_[i]);
  }
  count_ = 0;
}

// ---- TaggedTextList --------------------------------------------------------------------------

TaggedTextList::~TaggedTextList() {
  // FreeItem moves blocks into spare_, so the items must be released before the pool is emptied,
  // and while this class's FreeItem is still the one called.
  ReleaseAll();
  for (uint8_t* block : spare_) delete[] block;
}

namespace {

void* FillItem(uint8_t* block, uint8_t tag, std::string_view text) {
  size_t length = text.size() > 255 ? 255 : text.size();
  block[0] = tag;
  block[1] = static_cast<uint8_t>(length);
  std::memcpy(block + 2, text.data(), length);
  return block;
}

}  // namespace

void* TaggedTextList::MakeItem(uint8_t tag, std::string_view text) {
  return FillItem(new uint8_t[kItemBlockSize], tag, text);
}

void* TaggedTextList::TakeItem(uint8_t tag, std::string_view text) {
  if (spare_.empty()) return MakeItem(tag, text);
  uint8_t* block = spare_.back();
  spare_.pop_back();
  return FillItem(block, tag, text);
}

uint8_t TaggedTextList::ItemTag(const void* item) { return item ? static_cast<const uint8_t*>(item)[0] : 0; }

std::string TaggedTextList::ItemText(const void* item) {
  if (item == nullptr) return std::string();
  const auto* block = static_cast<const uint8_t*>(item);
  return std::string(reinterpret_cast<const char*>(block + 2), block[1]);
}

void TaggedTextList::FreeItem(void* item) {
  auto* block = static_cast<uint8_t*>(item);
  if (block != nullptr && spare_.size() < kSpareBlocks) {
    spare_.push_back(block);
    return;
  }
  delete[] block;
}

// Lines "AB" and "" give 4 + 2 = 6, which is also what MemoFile::BuildText writes for them, since
// each text is followed there by its tag and a line feed.
uint32_t TaggedTextList::TotalSize() const {
  uint32_t total = 0;
  for (int i = 0; i < Count(); ++i) {
    const auto* block = static_cast<const uint8_t*>(At(i));
    if (block != nullptr) total += block[1] + 2u;
  }
  return total;
}

void TaggedTextList::AddLine(uint8_t tag, std::string_view text) { InsertLine(Count(), tag, text); }

void TaggedTextList::InsertLine(int index, uint8_t tag, std::string_view text) {
  if (index < 0 || index > Count()) {
    Error(kIndexError, 0);
    return;
  }
  void* item = TakeItem(tag, text);
  // An Error override may return, so AtInsert can fail without throwing; an unchanged count then
  // shows that the block is still owned here.
  int before = Count();
  try {
    AtInsert(index, item);
  } catch (...) {
    FreeItem(item);
    throw;
  }
  if (Count() == before) FreeItem(item);  // the list could not take it
}

uint8_t TaggedTextList::TagAt(int i) const { return ItemTag(At(i)); }

std::string TaggedTextList::TextAt(int i) const { return ItemText(At(i)); }

// Growing the array moves only pointers, so the view survives it; once the item is freed, its
// block may be refilled with another line.
std::string_view TaggedTextList::TextViewAt(int i) const {
  const auto* block = static_cast<const uint8_t*>(At(i));
  if (block == nullptr) return {};
  return std::string_view(reinterpret_cast<const char*>(block + 2), block[1]);
}

}  // namespace kade
