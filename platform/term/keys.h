// Key codes of the framework: the PC BIOS form, scan code in the high byte and the
// character in the low byte, so a sysop's old habits (Alt letters, F-keys, Ctrl-F5)
// map one to one. Plain characters arrive with a scan code of 0 and their CP437 byte.
// The framework names them in its own namespace: a name added here also gets its
// using-declaration in tv/views.h.
#pragma once

#include <cstdint>

namespace kade::term {

// Shift state bits carried with a key.
constexpr uint8_t kbRightShift = 0x01, kbLeftShift = 0x02, kbShift = 0x03, kbCtrlShift = 0x04, kbAltShift = 0x08;

constexpr uint16_t kbNoKey = 0x0000;
constexpr uint16_t kbEsc = 0x011B, kbBack = 0x0E08, kbTab = 0x0F09, kbShiftTab = 0x0F00, kbEnter = 0x1C0D,
                   kbCtrlEnter = 0x1C0A, kbSpace = 0x3920;
constexpr uint16_t kbUp = 0x4800, kbDown = 0x5000, kbLeft = 0x4B00, kbRight = 0x4D00, kbHome = 0x4700, kbEnd = 0x4F00,
                   kbPgUp = 0x4900, kbPgDn = 0x5100, kbIns = 0x5200, kbDel = 0x5300;
constexpr uint16_t kbCtrlLeft = 0x7300, kbCtrlRight = 0x7400, kbCtrlHome = 0x7700, kbCtrlEnd = 0x7500,
                   kbCtrlPgUp = 0x8400, kbCtrlPgDn = 0x7600, kbCtrlUp = 0x8D00, kbCtrlDown = 0x9100, kbCtrlIns = 0x9200,
                   kbCtrlDel = 0x9300, kbShiftIns = 0x0500, kbShiftDel = 0x0700, kbAltBack = 0x0E00;
constexpr uint16_t kbF1 = 0x3B00, kbF2 = 0x3C00, kbF3 = 0x3D00, kbF4 = 0x3E00, kbF5 = 0x3F00, kbF6 = 0x4000,
                   kbF7 = 0x4100, kbF8 = 0x4200, kbF9 = 0x4300, kbF10 = 0x4400, kbF11 = 0x8500, kbF12 = 0x8600;
constexpr uint16_t kbShiftF1 = 0x5400, kbCtrlF1 = 0x5E00, kbAltF1 = 0x6800;  // +n-1 for Fn
constexpr uint16_t kbCtrlF5 = 0x6200, kbAltF3 = 0x6A00, kbShiftF5 = 0x5800, kbAltF5 = 0x6C00, kbShiftF6 = 0x5900;
constexpr uint16_t kbAltSpace = 0x0200, kbAltMinus = 0x8200, kbAltEqual = 0x8300;

// Alt with a letter or digit: the letter's scan code and no character.
uint16_t AltCode(char c);
// The letter or digit of an Alt code, upper case, or 0.
char AltChar(uint16_t keyCode);
// Ctrl with a letter: the letter's scan code and the control character.
uint16_t CtrlCode(char c);
// The scan code of a plain character key (0 when it has none); with it a plain letter
// carries its key's scan code like the PC keyboard gives it.
uint8_t ScanCodeOf(char c);

}  // namespace kade::term
