// Reads arbitrary bytes as import text, in small pieces of varying size so that lines and
// records cross the reader's buffer boundaries. Checks that no stored line is longer than a line may be.
#include "articles/import_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the piece size the source hands out.
  size_t piece = 1 + data[0] % 64;
  const uint8_t* text = data + 1;
  size_t left = size - 1;
  kade::ImportTextReader reader([&](char* buffer, size_t want) -> size_t {
    size_t n = std::min({want, piece, left});
    std::memcpy(buffer, text, n);
    text += n;
    left -= n;
    return n;
  });
  kade::ArticleRecord record;
  while (reader.Next(record)) {
    for (const auto& line : record.description)
      if (line.size() > kade::kMaxImportLine) std::abort();
    if (record.item.size() > kade::kMaxImportLine || record.recType.size() > kade::kMaxImportLine) std::abort();
  }
  return 0;
}
