/*
 * Converts characters to key codes and back through one table of letter scan codes. AltCode and
 * AltChar undo each other for letters, digits, minus, equals and space, except that a letter comes
 * back in upper case. Zero means the character or key has no such form.
 */
#include "platform/term/keys.h"

#include <cctype>
#include <cstring>

namespace kade::term {

namespace {

// PC keyboard scan codes of the letters A-Z.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                     0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

}  // namespace

uint8_t ScanCodeOf(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (std::isalpha(u) && u < 0x80) return kLetterScan[std::toupper(u) - 'A'];
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(0x02 + (c - '1'));
  if (c == '0') return 0x0B;
  if (c == ' ') return 0x39;
  return 0;
}

uint16_t AltCode(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u < 0x80 && std::isalpha(u)) return static_cast<uint16_t>(kLetterScan[std::toupper(u) - 'A'] << 8);
  if (c >= '1' && c <= '9') return static_cast<uint16_t>((0x78 + (c - '1')) << 8);
  if (c == '0') return 0x8100;
  if (c == '-') return kbAltMinus;
  if (c == '=') return kbAltEqual;
  if (c == ' ') return kbAltSpace;
  return 0;
}

char AltChar(uint16_t keyCode) {
  // A non-zero low byte means the key carries a character, so it is no Alt code.
  if ((keyCode & 0xFF) != 0) return 0;
  uint8_t scan = static_cast<uint8_t>(keyCode >> 8);
  for (int i = 0; i < 26; ++i)
    if (kLetterScan[i] == scan) return static_cast<char>('A' + i);
  // The scans 0x78 to 0x80 stand for Alt-1 to Alt-9: 0x7A00 gives '3'.
  if (scan >= 0x78 && scan <= 0x80) return static_cast<char>('1' + (scan - 0x78));
  if (scan == 0x81) return '0';
  if (keyCode == kbAltMinus) return '-';
  if (keyCode == kbAltEqual) return '=';
  if (keyCode == kbAltSpace) return ' ';
  return 0;
}

uint16_t CtrlCode(char c) {
  unsigned char u = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
  if (u < 'A' || u > 'Z') return 0;
  // Either case gives the same code: 'c' and 'C' both become 0x2E03.
  return static_cast<uint16_t>((kLetterScan[u - 'A'] << 8) | (u - 0x40));
}

}  // namespace kade::term
