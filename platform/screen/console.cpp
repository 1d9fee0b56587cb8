/*
 * Emulates a PC text console on top of the shared screen buffer. Cursor and colour live in
 * file-level variables shared by all callers, so what one call sets stays in force for the next.
 * Text goes byte by byte into cells, and the presenter is then asked to show them at its own pace.
 */
#include "platform/screen/console.h"

#include <algorithm>

#include "platform/screen/screen.h"
#include "platform/screen/speaker.h"

namespace kade::console {

namespace {

// The console's own cursor (0-based) and colours; the screen may be resized under it, so
// every operation clamps the cursor to the screen first.
int g_x = 0;
int g_y = 0;
uint8_t g_attr = 0x07;

screen::ScreenBuffer& Clamped() {
  screen::ScreenBuffer& s = screen::Screen();
  g_x = std::clamp(g_x, 0, s.width() - 1);
  g_y = std::clamp(g_y, 0, s.height() - 1);
  return s;
}

// Keeps the column, so a line end needs CR as well, which is why WriteLn sends both.
void LineFeed(screen::ScreenBuffer& s) {
  if (g_y + 1 < s.height()) {
    ++g_y;
  } else {
    s.ScrollUp(0, s.height() - 1, 1, g_attr);
  }
}

}  // namespace

void GotoXY(int x, int y) {
  const screen::ScreenBuffer& s = screen::Screen();
  if (x < 1 || y < 1 || x > s.width() || y > s.height()) return;
  g_x = x - 1;
  g_y = y - 1;
}

int WhereX() {
  Clamped();
  return g_x + 1;
}

int WhereY() {
  Clamped();
  return g_y + 1;
}

void TextColor(uint8_t color) {
  // Keeps the background and drops the old blink bit: from 0x17, colour 0x8E gives 0x9E.
  g_attr = static_cast<uint8_t>((g_attr & 0x70) | (color & 0x0F));
  if (color > 0x0F) g_attr |= 0x80;
}

void TextBackground(uint8_t color) { g_attr = static_cast<uint8_t>((g_attr & 0x8F) | ((color & 0x07) << 4)); }

void TextAttr(uint8_t attr) { g_attr = attr; }
uint8_t TextAttr() { return g_attr; }

void Write(std::string_view text) {
  screen::ScreenBuffer& s = Clamped();
  for (char c : text) {
    switch (static_cast<uint8_t>(c)) {
      case 7:
        screen::CurrentSpeaker().Bell();
        break;
      case 8:
        if (g_x > 0) --g_x;
        break;
      case 10:
        LineFeed(s);
        break;
      case 13:
        g_x = 0;
        break;
      default:
        s.Put(g_x, g_y, static_cast<uint8_t>(c), g_attr);
        // The wrap comes at once, not with the next character: a byte put in the last cell of the
        // bottom row already scrolls the screen.
        if (++g_x >= s.width()) {
          g_x = 0;
          LineFeed(s);
        }
    }
  }
  screen::PresentSoon();
}

void WriteLn(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void ClrScr() {
  screen::Screen().Clear(g_attr);
  g_x = 0;
  g_y = 0;
}

void ClrEol() {
  screen::ScreenBuffer& s = Clamped();
  s.Fill(g_x, g_y, s.width() - g_x, screen::Cell{' ', g_attr});
}

}  // namespace kade::console
