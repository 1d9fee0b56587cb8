// ASCII stand-ins for the CP437 glyphs, for terminals whose locale is not UTF-8: frames
// become + - |, blocks and shades #, and other non-ASCII characters a near letter or '?'.
#pragma once

#include <cstdint>

namespace kade::term {

char AsciiStandIn(uint8_t cp437);

}  // namespace kade::term
