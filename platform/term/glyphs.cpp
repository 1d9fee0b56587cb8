/*
 * Turns a CP437 byte into one printable ASCII character, by trying plain ASCII, blanks, a list of
 * single glyphs and a range in that order, with '?' for the rest.
 */
#include "platform/term/glyphs.h"

namespace kade::term {

char AsciiStandIn(uint8_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<char>(c);
  if (c == 0x00 || c == 0xFF) return ' ';
  switch (c) {
    case 0xB3:
    case 0xBA:
      return '|';
    case 0xC4:
    case 0xCD:
      return '-';
    case 0xB0:
    case 0xB1:
    case 0xB2:
    case 0xDB:
    case 0xDC:
    case 0xDD:
    case 0xDE:
    case 0xDF:
      return '#';
    case 0x10:
    case 0x1A:
      return '>';
    case 0x11:
    case 0x1B:
      return '<';
    case 0x18:
    case 0x1E:
      return '^';
    case 0x19:
    case 0x1F:
      return 'v';
    case 0x07:
    case 0x09:
    case 0xF9:
    case 0xFA:
    case 0xFE:
      return '*';
    case 0xF0:
      return '=';
    case 0x12:
    case 0x17:
    case 0x1D:
      return '|';
    default:
      break;
  }
  if (c >= 0xB4 && c <= 0xDA) return '+';  // box corners and joints
  return '?';
}

}  // namespace kade::term
