// The engine's growable list of pointers (ItemList) and the list of tagged text lines that
// the memo file keeps (TaggedTextList).
//
// An ItemList holds plain pointers in an array it owns. It owns the items only as far as
// FreeItem goes: the base FreeItem deletes an item as an ItemObject (the base of engine
// objects with a virtual destructor); lists of other blocks override FreeItem and call
// ReleaseAll() in their own destructor (by the time the base destructor runs, only the base
// FreeItem is left). Index
// faults report Error(213, 0), a list that cannot grow Error(214, 0); the default Error
// ends the program with that run-time error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kade {

// Base of objects that an ItemList may free with the default FreeItem.
class ItemObject {
 public:
  virtual ~ItemObject() = default;
};

class ItemList {
 public:
  static constexpr int kMaxItems = 16380;

  // Room for `limit` items, growing by `delta` when full.
  ItemList(int limit, int delta);
  // Done: frees every item with FreeItem, then the array.
  virtual ~ItemList();
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;

  // Virtual operations, in slot order.
  virtual void Error(int code, int info);
  virtual void FreeItem(void* item);
  // Position from 0 of the first entry equal to item, or -1.
  virtual int IndexOf(const void* item) const;
  // At the end.
  virtual void Insert(void* item);
  // n is raised to the count and capped at kMaxItems; a different capacity reallocates.
  virtual void SetLimit(int n);

  // Valid for 0 <= i < count, else Error(213, 0) and null.
  void* At(int i) const;
  // Valid for 0 <= i < count, else Error(213, 0); the item is not freed.
  void AtDelete(int i);
  // Valid for 0 <= i <= count, else Error(213, 0); grows by delta when full.
  void AtInsert(int i, void* item);
  // Removes the first entry equal to item (not freed).
  void Delete(const void* item);
  // Count = 0; items not freed.
  void DeleteAll();
  // FreeItem on each item, then count = 0.
  void FreeAll();

  int Count() const { return count_; }
  int Limit() const { return limit_; }
  int Delta() const { return delta_; }

 protected:
  // Frees the items and the array (for derived destructors whose FreeItem must run
  // before the base part goes away). Safe to call twice.
  void ReleaseAll();

 private:
  void** items_ = nullptr;
  int count_ = 0;
  int limit_ = 0;
  int delta_ = 0;
};

// Each item is one heap block: a tag byte, then a short string (length byte and up to 255
// characters), length + 2 bytes in use. Texts longer than 255 are cut. The blocks are all of
// the largest size, so the list keeps a few freed ones for its next items: loading memo
// after memo then allocates nothing.
class TaggedTextList : public ItemList {
 public:
  TaggedTextList(int limit, int delta) : ItemList(limit, delta) {}
  ~TaggedTextList() override;

  void FreeItem(void* item) override;
  // Sum of length + 2 over all items.
  virtual uint32_t TotalSize() const;
  // A new item at the end.
  virtual void AddLine(uint8_t tag, std::string_view text);
  // A new item at index (0 <= index <= count, else Error(213, 0)).
  virtual void InsertLine(int index, uint8_t tag, std::string_view text);

  // Reading an item: tag and text of item i (Error(213, 0) and 0 / "" when out of range).
  uint8_t TagAt(int i) const;
  std::string TextAt(int i) const;
  // The text of item i in place, valid while the item is in the list ("" out of range,
  // with the error as TextAt reports it).
  std::string_view TextViewAt(int i) const;

  // The block layout, for code that walks items itself.
  static constexpr std::size_t kItemBlockSize = 2 + 255;
  static void* MakeItem(uint8_t tag, std::string_view text);
  static uint8_t ItemTag(const void* item);
  static std::string ItemText(const void* item);

 private:
  static constexpr std::size_t kSpareBlocks = 64;
  // A block for a new item: a spare one, else a new one, filled.
  void* TakeItem(uint8_t tag, std::string_view text);
  std::vector<uint8_t*> spare_;
};

}  // namespace kade
