// History lists: the texts the sysop entered into input lines, kept per history id for the
// whole run and saved with the desktop.
//
// All lists share one block of at most kHistoryBlockSize bytes, as records of an id byte,
// a length byte and the text (docs/formats/dsk.md). Adding a text moves it to the newest
// place of its list (a text is never twice in one list); when the block is full the oldest
// records of any list make room.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tv/objstream.h"

namespace kade::tv {

inline constexpr size_t kHistoryBlockSize = 1024;

// Adds text (cut to 255 bytes) to list id; an empty text is not added.
void HistoryAdd(uint8_t id, std::string_view text);
// Number of texts in list id, and text index (0 the oldest); "" beyond the end.
size_t HistoryCount(uint8_t id);
std::string HistoryStr(uint8_t id, size_t index);
void ClearHistory();

// The block as the desktop file stores it: a 16-bit byte count, then the records.
void StoreHistory(TStream& s);
// Replaces the lists by the stored block. A block that is too large or whose records do
// not fill it exactly is Error(stReadError, 0) and leaves the lists empty.
void LoadHistory(TStream& s);

}  // namespace kade::tv
