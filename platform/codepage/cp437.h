// The PC character set: code page 437 and Unicode, for the terminal back ends, for batch
// output and for the reports, which show table and message texts as their glyphs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kade::codepage {

// CP437 <-> Unicode, all 256 glyphs (0x00-0x1F and 0x7F as their PC glyphs).
char32_t Cp437ToUnicode(uint8_t ch);
// The CP437 byte for a code point, or -1 when it has none.
int UnicodeToCp437(char32_t cp);
// Bytes in CP437 to UTF-8 text, every byte as its glyph (control bytes included), so text
// from outside cannot drive a terminal.
std::string Cp437ToUtf8(std::string_view bytes);

// A host path or name (the host's UTF-8, as a command line or the folder gives it) in CP437,
// for a sentence that is shown through Cp437ToUtf8 again, so that it reads as the host spells
// it; a character without a CP437 glyph becomes "?", and a byte that is no UTF-8 stays as it
// is.
std::string Utf8ToCp437(std::string_view host);

}  // namespace kade::codepage
