// String lists: texts under 16-bit keys, stored in a resource file.
//
// TStrListMaker collects texts and stores them; TStringList is what loading gives back. The
// loaded list keeps only its index in memory and reads each text from the stream when it
// is asked for, so the stream must stay open (and positioned anywhere) as long as the list
// is used. Both travel under stream type 52 (kStringListType); the stored form is
// described in docs/formats/tvr.md.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tv/objstream.h"

namespace kade::tv {

inline constexpr uint16_t kStringListType = 52;

class TStringList : public TStreamable {
 public:
  // Loads the index from the stream (which it keeps using) and leaves the stream behind the
  // stored texts. Keys out of order or texts outside the list are Error(stReadError, 0);
  // the list is then empty.
  explicit TStringList(TStream& stream);

  // The text of key; the empty text when the key is not in the list. A text that cannot be
  // read (the stream failed) is the empty text too, after the stream's Error.
  std::string Get(uint16_t key) const;
  bool Has(uint16_t key) const;
  std::size_t Count() const { return index_.size(); }
  // The keys in ascending order.
  std::vector<uint16_t> Keys() const;

 private:
  struct Entry {
    uint16_t key;
    uint32_t offset;  // from the start of the texts
  };
  const Entry* Find(uint16_t key) const;

  TStream& stream_;
  std::vector<Entry> index_;  // ascending keys
  uint32_t textsPosition_ = 0;
  uint32_t textsSize_ = 0;
};

class TStrListMaker : public TStreamable {
 public:
  // Adds a text (cut to 255 bytes). Returns false, and keeps the first text, when the key is
  // already there (or the list is full: 65535 texts).
  bool Put(uint16_t key, std::string_view text);
  bool Has(uint16_t key) const { return texts_.count(key) != 0; }
  std::size_t Count() const { return texts_.size(); }
  void Store(TStream& stream) const;

 private:
  std::map<uint16_t, std::string> texts_;
};

// Registers stream type 52: TStrListMaker is written, TStringList is what reading gives.
// Does nothing when type 52 is already registered.
void RegisterStringListType();

}  // namespace kade::tv
