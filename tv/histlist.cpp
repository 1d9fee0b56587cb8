/*
 * Keeps the texts of all history ids in one vector, oldest first, within a shared byte budget.
 * HistoryAdd moves a repeated text to the end and drops records from the front when the budget is
 * exceeded; the readers pick out one id by scanning. StoreHistory and LoadHistory carry the vector
 * through a stream as one counted block.
 */
#include "tv/histlist.h"

#include <vector>

namespace kade::tv {

namespace {

struct Record {
  uint8_t id;
  std::string text;
};

std::vector<Record>& Records() {
  static std::vector<Record> records;  // oldest first
  return records;
}

// Counts what the records take in the stream: "abc" needs 5 bytes, two of them for id and length.
size_t BlockBytes(const std::vector<Record>& records) {
  size_t n = 0;
  for (const Record& r : records) n += 2 + r.text.size();
  return n;
}

}  // namespace

void HistoryAdd(uint8_t id, std::string_view text) {
  if (text.empty()) return;
  if (text.size() > 255) text = text.substr(0, 255);
  auto& records = Records();
  for (auto it = records.begin(); it != records.end(); ++it) {
    if (it->id == id && it->text == text) {
      records.erase(it);
      break;
    }
  }
  records.push_back({id, std::string(text)});
  while (BlockBytes(records) > kHistoryBlockSize) records.erase(records.begin());
}

size_t HistoryCount(uint8_t id) {
  size_t n = 0;
  for (const Record& r : Records()) n += r.id == id;
  return n;
}

std::string HistoryStr(uint8_t id, size_t index) {
  for (const Record& r : Records()) {
    if (r.id != id) continue;
    if (index == 0) return r.text;
    --index;
  }
  return {};
}

void ClearHistory() { Records().clear(); }

void StoreHistory(TStream& s) {
  const auto& records = Records();
  s.WriteU16(static_cast<uint16_t>(BlockBytes(records)));
  for (const Record& r : records) {
    s.WriteU8(r.id);
    s.WriteString(r.text);
  }
}

void LoadHistory(TStream& s) {
  auto& records = Records();
  records.clear();
  uint16_t size = s.ReadU16();
  if (!s.ok()) return;
  if (size > kHistoryBlockSize) {
    s.Error(stReadError, 0);
    return;
  }
  // Records are gathered aside, so a block that fails halfway leaves the lists empty instead of
  // half filled.
  std::vector<Record> loaded;
  size_t used = 0;
  while (used < size && s.ok()) {
    Record r;
    r.id = s.ReadU8();
    r.text = s.ReadString();
    used += 2 + r.text.size();
    loaded.push_back(std::move(r));
  }
  if (!s.ok()) return;
  if (used != size) {
    s.Error(stReadError, 0);
    return;
  }
  records = std::move(loaded);
}

}  // namespace kade::tv
