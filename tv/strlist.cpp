/*
 * Writes a keyed text table to a stream and reads single texts back from it. The stored order is
 * count, size of the text area, index entries of key and offset, then the texts, each behind a
 * length byte. Loading checks the whole index once, and lookups then rely on those checks for
 * binary search and bounds.
 */
#include "tv/strlist.h"

#include <algorithm>

namespace kade::tv {

// ---- TStringList ---------------------------------------------------------------------------

TStringList::TStringList(TStream& stream) : stream_(stream) {
  uint16_t count = stream.ReadU16();
  uint32_t textsSize = stream.ReadU32();
  std::vector<Entry> entries;
  entries.reserve(count);
  for (uint16_t i = 0; i < count && stream.ok(); ++i) {
    Entry e;
    e.key = stream.ReadU16();
    e.offset = stream.ReadU32();
    entries.push_back(e);
  }
  if (!stream.ok()) return;
  uint32_t textsPosition = stream.GetPos();
  // The first test keeps the 32-bit sum in the second from wrapping around.
  bool consistent = textsSize <= UINT32_MAX - textsPosition && textsPosition + textsSize <= stream.GetSize();
  // Strictly rising keys are what the binary search in Find needs, and they rule out duplicates.
  // Each offset below textsSize leaves room for at least the length byte.
  for (std::size_t i = 0; consistent && i < entries.size(); ++i)
    consistent = entries[i].offset < textsSize && (i == 0 || entries[i - 1].key < entries[i].key);
  if (!consistent) {
    stream.Error(stReadError, 0);
    return;
  }
  // The members are filled only after every check has passed, so a failed load leaves an empty
  // index.
  index_ = std::move(entries);
  textsPosition_ = textsPosition;
  textsSize_ = textsSize;
  stream.Seek(textsPosition + textsSize);
}

const TStringList::Entry* TStringList::Find(uint16_t key) const {
  auto it = std::lower_bound(index_.begin(), index_.end(), key, [](const Entry& e, uint16_t k) { return e.key < k; });
  return it != index_.end() && it->key == key ? &*it : nullptr;
}

bool TStringList::Has(uint16_t key) const { return Find(key) != nullptr; }

std::string TStringList::Get(uint16_t key) const {
  const Entry* e = Find(key);
  if (e == nullptr || !stream_.ok()) return {};
  stream_.Seek(textsPosition_ + e->offset);
  uint8_t length = stream_.ReadU8();
  if (!stream_.ok()) return {};
  // Cannot go below zero because the constructor made sure offset < textsSize_. With 10 bytes of
  // texts and offset 6, a length up to 3 fits.
  if (length > textsSize_ - e->offset - 1) {
    stream_.Error(stReadError, 0);
    return {};
  }
  return stream_.ReadBytes(length);
}

std::vector<uint16_t> TStringList::Keys() const {
  std::vector<uint16_t> keys;
  keys.reserve(index_.size());
  for (const Entry& e : index_) keys.push_back(e.key);
  return keys;
}

// ---- TStrListMaker -------------------------------------------------------------------------

bool TStrListMaker::Put(uint16_t key, std::string_view text) {
  if (text.size() > 255) text = text.substr(0, 255);
  if (texts_.size() == UINT16_MAX) return false;  // the stored count is 16-bit
  return texts_.emplace(key, std::string(text)).second;
}

void TStrListMaker::Store(TStream& stream) const {
  uint32_t textsSize = 0;
  // The extra 1 is the length byte. Texts "ab" and "c" take 5 bytes and get offsets 0 and 3.
  for (const auto& [key, text] : texts_) textsSize += 1 + static_cast<uint32_t>(text.size());
  stream.WriteU16(static_cast<uint16_t>(texts_.size()));
  stream.WriteU32(textsSize);
  uint32_t offset = 0;
  for (const auto& [key, text] : texts_) {
    stream.WriteU16(key);
    stream.WriteU32(offset);
    offset += 1 + static_cast<uint32_t>(text.size());
  }
  // Must run in the same map order as the index loop, or the offsets would point at the wrong
  // texts.
  for (const auto& [key, text] : texts_) stream.WriteString(text);
}

void RegisterStringListType() {
  if (IsTypeRegistered(kStringListType)) return;
  TStreamRec rec;
  rec.objType = kStringListType;
  rec.type = typeid(TStrListMaker);
  rec.build = [](TStream& s) -> std::unique_ptr<TStreamable> { return std::make_unique<TStringList>(s); };
  // The unchecked cast is valid only for a TStrListMaker, the type set in rec.type.
  rec.store = [](const TStreamable& obj, TStream& s) { static_cast<const TStrListMaker&>(obj).Store(s); };
  rec.name = "TStringList";
  RegisterType(std::move(rec));
}

}  // namespace kade::tv
