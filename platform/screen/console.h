// The console of the PC run time, writing straight into the screen buffer: 1-based cursor
// positioning, text and background colour, write, write with line end, clear.
// Text written here stays until a view over it redraws.
#pragma once

#include <cstdint>
#include <string_view>

namespace kade::console {

void GotoXY(int x, int y);  // 1-based; outside the screen is ignored
int WhereX();
int WhereY();
void TextColor(uint8_t color);       // 0-15 (+128 blink)
void TextBackground(uint8_t color);  // 0-7
void TextAttr(uint8_t attr);
uint8_t TextAttr();
// Writes at the cursor in the current colours: CR returns to column 1, LF moves down a
// row (scrolling at the bottom), BS moves left, BEL rings the speaker's bell; other bytes
// are shown as their glyphs. Wraps at the right edge.
void Write(std::string_view text);
void WriteLn(std::string_view text = {});
void ClrScr();  // fills with blanks in the current colours, cursor to 1,1
void ClrEol();  // from the cursor to the end of the row

}  // namespace kade::console
