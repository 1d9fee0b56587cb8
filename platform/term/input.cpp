#include "platform/term/input.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/codepage/cp437.h"
#include "platform/screen/screen.h"
#include "platform/term/keys.h"

namespace kade::term {

namespace {

constexpr char kEsc = 0x1B;

// xterm modifier parameter (1 + bits: 1 shift, 2 alt, 4 ctrl) to our shift bits.
uint8_t ModifierShift(int param) {
  if (param < 2) return 0;
  int m = param - 1;
  uint8_t s = 0;
  if (m & 1) s |= kbLeftShift;
  if (m & 2) s |= kbAltShift;
  if (m & 4) s |= kbCtrlShift;
  return s;
}

// Function key n (1-12) with a shift state, in the PC codes.
uint16_t FunctionKey(int n, uint8_t shift) {
  if (n >= 11) {
    int base = n == 11 ? 0x85 : 0x86;
    if (shift & kbAltShift) base += 6;
    else if (shift & kbCtrlShift) base += 4;
    else if (shift & kbShift) base += 2;
    return static_cast<uint16_t>(base << 8);
  }
  int scan = 0x3B + n - 1;
  if (shift & kbAltShift) scan = 0x68 + n - 1;
  else if (shift & kbCtrlShift) scan = 0x5E + n - 1;
  else if (shift & kbShift) scan = 0x54 + n - 1;
  return static_cast<uint16_t>(scan << 8);
}

enum Cursor { kUp, kDown, kRight, kLeft, kHome, kEnd, kIns, kDel, kPgUp, kPgDn };

uint16_t CursorKey(Cursor c, uint8_t shift) {
  bool ctrl = shift & kbCtrlShift, alt = shift & kbAltShift;
  switch (c) {
    case kUp:
      return alt ? 0x9800 : ctrl ? kbCtrlUp : kbUp;
    case kDown:
      return alt ? 0xA000 : ctrl ? kbCtrlDown : kbDown;
    case kRight:
      return alt ? 0x9D00 : ctrl ? kbCtrlRight : kbRight;
    case kLeft:
      return alt ? 0x9B00 : ctrl ? kbCtrlLeft : kbLeft;
    case kHome:
      return alt ? 0x9700 : ctrl ? kbCtrlHome : kbHome;
    case kEnd:
      return alt ? 0x9F00 : ctrl ? kbCtrlEnd : kbEnd;
    case kPgUp:
      return alt ? 0x9900 : ctrl ? kbCtrlPgUp : kbPgUp;
    case kPgDn:
      return alt ? 0xA100 : ctrl ? kbCtrlPgDn : kbPgDn;
    case kIns:
      return ctrl ? kbCtrlIns : (shift & kbShift) ? kbShiftIns : kbIns;
    case kDel:
      return ctrl ? kbCtrlDel : (shift & kbShift) ? kbShiftDel : kbDel;
  }
  return 0;
}

KeyPress ControlByte(uint8_t b) {
  switch (b) {
    case 0x0D:
      return {kbEnter, 0x0D, 0};
    case 0x0A:
      return {kbCtrlEnter, 0x0A, kbCtrlShift};
    case 0x09:
      return {kbTab, 0x09, 0};
    case 0x08:
    case 0x7F:
      return {kbBack, 0x08, 0};
    case 0x1B:
      return {kbEsc, 0x1B, 0};
    default:
      break;
  }
  if (b >= 1 && b <= 26) return {CtrlCode(static_cast<char>('A' + b - 1)), b, kbCtrlShift};
  return {0, 0, 0};
}

KeyPress PlainChar(uint8_t ch) {
  uint16_t code = ch;
  if (ch < 0x80) code = static_cast<uint16_t>((ScanCodeOf(static_cast<char>(ch)) << 8) | ch);
  return {code, ch, 0};
}

// Length of a UTF-8 sequence from its first byte, 0 for a byte that cannot start one.
int Utf8Length(uint8_t b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 0;
}

// ---- The table of key sequences ----
// Escape sequences of the function, cursor and keypad keys, as xterm, PuTTY, rxvt and the
// Linux console send them. A sequence is its introducer, for the VT220 form the number
// before the final byte, and the final byte; an xterm modifier parameter (ESC [ 1 ; 5 D,
// ESC [ 15 ; 5 ~, ESC O 2 P) adds Shift, Alt and Ctrl to the shift a form carries itself.

enum Introducer : uint8_t {
  kCsi = 1,      // ESC [
  kSs3 = 2,      // ESC O
  kLinuxFn = 4,  // ESC [ [ (the Linux console's F1 to F5)
};

// kRxvtArrow: an arrow whose form carries its shift and takes no modifier.
enum class KeyKind : uint8_t { kCursor, kRxvtArrow, kFunction, kBackTab, kKeypadEnter, kKeypadChar };

struct Sequence {
  uint8_t introducers;  // Introducer bits
  int number;           // the number of the VT220 form ESC [ n ~, -1 for the letter forms
  char final;
  KeyKind kind;
  uint8_t key;    // a Cursor, the function key's number or the keypad's character
  uint8_t shift;  // the shift that the form itself carries
};

constexpr uint8_t kBoth = kCsi | kSs3;
using enum KeyKind;

constexpr Sequence kSequences[] = {
    // Cursor keys and F1-F4 as letters: xterm in normal (ESC [) and application (ESC O)
    // cursor mode, PuTTY, the Linux console.
    {kBoth, -1, 'A', kCursor, kUp, 0},
    {kBoth, -1, 'B', kCursor, kDown, 0},
    {kBoth, -1, 'C', kCursor, kRight, 0},
    {kBoth, -1, 'D', kCursor, kLeft, 0},
    {kBoth, -1, 'H', kCursor, kHome, 0},
    {kBoth, -1, 'F', kCursor, kEnd, 0},
    {kBoth, -1, 'P', kFunction, 1, 0},
    {kBoth, -1, 'Q', kFunction, 2, 0},
    {kBoth, -1, 'R', kFunction, 3, 0},
    {kBoth, -1, 'S', kFunction, 4, 0},
    {kCsi, -1, 'Z', kBackTab, 0, 0},
    // The VT220 form ESC [ n ~: xterm, PuTTY (also for F1-F4, Home and End), rxvt (Home 7,
    // End 8), the Linux console.
    {kCsi, 1, '~', kCursor, kHome, 0},
    {kCsi, 7, '~', kCursor, kHome, 0},
    {kCsi, 2, '~', kCursor, kIns, 0},
    {kCsi, 3, '~', kCursor, kDel, 0},
    {kCsi, 4, '~', kCursor, kEnd, 0},
    {kCsi, 8, '~', kCursor, kEnd, 0},
    {kCsi, 5, '~', kCursor, kPgUp, 0},
    {kCsi, 6, '~', kCursor, kPgDn, 0},
    {kCsi, 11, '~', kFunction, 1, 0},
    {kCsi, 12, '~', kFunction, 2, 0},
    {kCsi, 13, '~', kFunction, 3, 0},
    {kCsi, 14, '~', kFunction, 4, 0},
    {kCsi, 15, '~', kFunction, 5, 0},
    {kCsi, 17, '~', kFunction, 6, 0},
    {kCsi, 18, '~', kFunction, 7, 0},
    {kCsi, 19, '~', kFunction, 8, 0},
    {kCsi, 20, '~', kFunction, 9, 0},
    {kCsi, 21, '~', kFunction, 10, 0},
    {kCsi, 23, '~', kFunction, 11, 0},
    {kCsi, 24, '~', kFunction, 12, 0},
    // rxvt: Shift-F3 to Shift-F10 without a modifier parameter.
    {kCsi, 25, '~', kFunction, 3, kbLeftShift},
    {kCsi, 26, '~', kFunction, 4, kbLeftShift},
    {kCsi, 28, '~', kFunction, 5, kbLeftShift},
    {kCsi, 29, '~', kFunction, 6, kbLeftShift},
    {kCsi, 31, '~', kFunction, 7, kbLeftShift},
    {kCsi, 32, '~', kFunction, 8, kbLeftShift},
    {kCsi, 33, '~', kFunction, 9, kbLeftShift},
    {kCsi, 34, '~', kFunction, 10, kbLeftShift},
    // rxvt: Shift-arrows ESC [ a..d, Ctrl-arrows ESC O a..d.
    {kCsi, -1, 'a', kRxvtArrow, kUp, kbLeftShift},
    {kCsi, -1, 'b', kRxvtArrow, kDown, kbLeftShift},
    {kCsi, -1, 'c', kRxvtArrow, kRight, kbLeftShift},
    {kCsi, -1, 'd', kRxvtArrow, kLeft, kbLeftShift},
    {kSs3, -1, 'a', kRxvtArrow, kUp, kbCtrlShift},
    {kSs3, -1, 'b', kRxvtArrow, kDown, kbCtrlShift},
    {kSs3, -1, 'c', kRxvtArrow, kRight, kbCtrlShift},
    {kSs3, -1, 'd', kRxvtArrow, kLeft, kbCtrlShift},
    // The Linux console's F1 to F5.
    {kLinuxFn, -1, 'A', kFunction, 1, 0},
    {kLinuxFn, -1, 'B', kFunction, 2, 0},
    {kLinuxFn, -1, 'C', kFunction, 3, 0},
    {kLinuxFn, -1, 'D', kFunction, 4, 0},
    {kLinuxFn, -1, 'E', kFunction, 5, 0},
    // The keypad in application mode.
    {kSs3, -1, 'M', kKeypadEnter, 0, 0},
    {kSs3, -1, 'j', kKeypadChar, '*', 0},
    {kSs3, -1, 'k', kKeypadChar, '+', 0},
    {kSs3, -1, 'l', kKeypadChar, ',', 0},
    {kSs3, -1, 'm', kKeypadChar, '-', 0},
    {kSs3, -1, 'n', kKeypadChar, '.', 0},
    {kSs3, -1, 'o', kKeypadChar, '/', 0},
    {kSs3, -1, 'p', kKeypadChar, '0', 0},
    {kSs3, -1, 'q', kKeypadChar, '1', 0},
    {kSs3, -1, 'r', kKeypadChar, '2', 0},
    {kSs3, -1, 's', kKeypadChar, '3', 0},
    {kSs3, -1, 't', kKeypadChar, '4', 0},
    {kSs3, -1, 'u', kKeypadChar, '5', 0},
    {kSs3, -1, 'v', kKeypadChar, '6', 0},
    {kSs3, -1, 'w', kKeypadChar, '7', 0},
    {kSs3, -1, 'x', kKeypadChar, '8', 0},
    {kSs3, -1, 'y', kKeypadChar, '9', 0},
};

// rxvt ends the VT220 form with '$' (Shift), '^' (Ctrl) or '@' (Ctrl and Shift) where the
// others put '~' and a modifier parameter.
struct RxvtFinal {
  char final;
  uint8_t shift;
};
constexpr RxvtFinal kRxvtFinals[] = {{'$', kbLeftShift}, {'^', kbCtrlShift}, {'@', kbCtrlShift | kbLeftShift}};

// The row of the table for a sequence, or nullptr.
const Sequence* FindSequence(Introducer introducer, int number, char final) {
  for (const Sequence& s : kSequences)
    if ((s.introducers & introducer) && s.final == final && (s.number < 0 || s.number == number)) return &s;
  return nullptr;
}

// The key of a row, with the shift of the modifier parameter.
KeyPress KeyOf(const Sequence& s, uint8_t modifiers) {
  const uint8_t shift = s.shift | modifiers;
  switch (s.kind) {
    case kCursor:
      return {CursorKey(static_cast<Cursor>(s.key), shift), 0, shift};
    case kRxvtArrow:
      return {CursorKey(static_cast<Cursor>(s.key), s.shift), 0, s.shift};
    case kFunction:
      return {FunctionKey(s.key, shift), 0, shift};
    case kBackTab:
      return {kbShiftTab, 0, kbLeftShift};
    case kKeypadEnter:
      return {kbEnter, 0x0D, 0};
    case kKeypadChar:
      return PlainChar(s.key);
  }
  return {};
}

// Looks the sequence up: its key, or nothing to give (ignore) when the table does not
// know it.
void TableKey(Introducer introducer, int number, char final, uint8_t modifiers, KeyPress& key, bool& ignore) {
  const Sequence* s = FindSequence(introducer, number, final);
  if (s) key = KeyOf(*s, modifiers);
  else ignore = true;
}

// The parts of a CSI sequence from p[i] (behind ESC [): the private marker (0 for none)
// and the parameters; returns the index of the final byte, p.size() when it has not come.
size_t ParseCsi(const std::string& p, size_t i, char& marker, std::vector<int>& params) {
  if (p[i] == '<' || p[i] == '?' || p[i] == '>' || p[i] == '=') marker = p[i++];
  int cur = -1;
  for (; i < p.size(); ++i) {
    char c = p[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      cur = (cur < 0 ? 0 : cur * 10) + (c - '0');
      if (cur > 100000) cur = 100000;
    } else if (c == ';' || c == ':') {
      params.push_back(cur < 0 ? 0 : cur);
      cur = -1;
    } else {
      break;
    }
  }
  if (cur >= 0) params.push_back(cur);
  // Intermediate bytes, but for rxvt's final '$' (an intermediate by its value) of a key.
  while (i < p.size() && p[i] >= 0x20 && p[i] <= 0x2F && !(p[i] == '$' && marker == 0)) ++i;
  return std::min(i, p.size());
}

// ---- Mouse reports ----
uint8_t MouseShift(int b) {
  return static_cast<uint8_t>(((b & 4) ? kbLeftShift : 0) | ((b & 8) ? kbAltShift : 0) | ((b & 16) ? kbCtrlShift : 0));
}

// X10 form ESC [ M b x y, each a byte offset by 32 (the coordinates 1-based).
MouseReport X10Mouse(uint8_t cb, uint8_t cx, uint8_t cy) {
  MouseReport mouse;
  const int b = cb - 32;
  mouse.x = cx - 33;
  mouse.y = cy - 33;
  mouse.shift = MouseShift(b);
  if (b & 64) {
    mouse.action = (b & 1) ? MouseReport::kWheelDown : MouseReport::kWheelUp;
    mouse.button = 3;
  } else if ((b & 3) == 3) {
    mouse.action = (b & 32) ? MouseReport::kMotion : MouseReport::kRelease;
    mouse.button = 3;
  } else {
    mouse.button = static_cast<uint8_t>(b & 3);
    mouse.action = (b & 32) ? MouseReport::kMotion : MouseReport::kPress;
  }
  return mouse;
}

// SGR form ESC [ < b ; x ; y M (press, motion) or m (release).
MouseReport SgrMouse(int b, int x, int y, bool release) {
  MouseReport mouse;
  mouse.x = x - 1;
  mouse.y = y - 1;
  mouse.shift = MouseShift(b);
  if (b & 64) {
    mouse.action = (b & 1) ? MouseReport::kWheelDown : MouseReport::kWheelUp;
    mouse.button = 3;
  } else {
    mouse.button = static_cast<uint8_t>(b & 3);
    if (release) mouse.action = MouseReport::kRelease;
    else if (b & 32) mouse.action = MouseReport::kMotion;
    else mouse.action = MouseReport::kPress;
  }
  return mouse;
}

}  // namespace

int InputDecoder::DecodeSequence(size_t at, KeyPress& key, MouseReport& mouse, bool& isMouse, bool& ignore) {
  const std::string& p = pending_;
  size_t n = p.size() - at;
  isMouse = false;
  ignore = false;
  if (n < 2) return 0;
  char intro = p[at + 1];
  if (intro == 'O') {  // SS3, its digits an xterm modifier: ESC O 2 P
    size_t i = at + 2;
    int param = 0;
    while (i < p.size() && std::isdigit(static_cast<unsigned char>(p[i]))) param = param * 10 + (p[i++] - '0');
    if (i >= p.size()) return 0;
    TableKey(kSs3, -1, p[i], ModifierShift(param), key, ignore);
    return static_cast<int>(i - at + 1);
  }
  if (intro != '[') return -1;
  if (n < 3) return 0;
  char third = p[at + 2];
  if (third == '[') {  // ESC [ [ A..E
    if (n < 4) return 0;
    TableKey(kLinuxFn, -1, p[at + 3], 0, key, ignore);
    return 4;
  }
  if (third == 'M') {  // X10 mouse: ESC [ M b x y
    if (n < 6) return 0;
    mouse = X10Mouse(static_cast<uint8_t>(p[at + 3]), static_cast<uint8_t>(p[at + 4]), static_cast<uint8_t>(p[at + 5]));
    isMouse = true;
    return 6;
  }
  // Generic CSI: private marker, parameters, intermediates, final byte.
  char marker = 0;
  std::vector<int> params;
  const size_t i = ParseCsi(p, at + 2, marker, params);
  if (i >= p.size()) return 0;
  char f = p[i];
  const int used = static_cast<int>(i - at + 1);
  uint8_t implied = 0;
  for (const RxvtFinal& r : kRxvtFinals)
    if (f == r.final) {
      f = '~';
      implied = r.shift;
    }
  if ((f < 0x40 || f > 0x7E) && implied == 0) return -1;
  auto param = [&](size_t k, int def) { return k < params.size() ? params[k] : def; };
  if (marker == '<' && (f == 'M' || f == 'm')) {
    mouse = SgrMouse(param(0, 0), param(1, 1), param(2, 1), f == 'm');
    isMouse = true;
    return used;
  }
  if (marker != 0) {
    ignore = true;  // answers of the terminal
    return used;
  }
  // ESC [ n ; m ~ carries its number first; the letter forms (ESC [ 1 ; m A) a 1 there.
  const int number = f == '~' ? param(0, 0) : -1;
  TableKey(kCsi, number, f, static_cast<uint8_t>(implied | ModifierShift(param(1, 1))), key, ignore);
  return used;
}

bool InputDecoder::DecodeOne(bool force, std::vector<InputEvent>& out) {
  const uint8_t b = static_cast<uint8_t>(pending_[0]);
  if (b == kEsc) {
    if (pending_.size() == 1) {
      if (!force) return false;
      pending_.erase(0, 1);
      out.push_back(InputEvent::Key(kbEsc, 0x1B));
      return true;
    }
    KeyPress key;
    MouseReport mouse;
    bool isMouse = false, ignore = false;
    size_t at = 0;
    uint8_t extraAlt = 0;
    // rxvt sends Alt with a cursor key as Esc before the whole sequence.
    if (pending_[1] == kEsc && pending_.size() > 2 && (pending_[2] == '[' || pending_[2] == 'O')) {
      at = 1;
      extraAlt = kbAltShift;
    }
    int used = DecodeSequence(at, key, mouse, isMouse, ignore);
    if (used == 0) {
      if (!force) return false;
      used = -1;  // incomplete and timed out: take the Esc as Alt with the next byte
    }
    if (used > 0) {
      pending_.erase(0, static_cast<size_t>(used) + at);
      if (ignore) return true;
      if (isMouse) {
        out.push_back(InputEvent::Mouse(mouse));
      } else {
        key.shift |= extraAlt;
        if (extraAlt) {
          if (key.keyCode == kbUp) key.keyCode = 0x9800;
          else if (key.keyCode == kbDown) key.keyCode = 0xA000;
          else if (key.keyCode == kbLeft) key.keyCode = 0x9B00;
          else if (key.keyCode == kbRight) key.keyCode = 0x9D00;
        }
        out.push_back(InputEvent::Key(key.keyCode, key.charCode, key.shift));
      }
      return true;
    }
    // Esc and one more character: Alt with that character.
    uint8_t c = static_cast<uint8_t>(pending_[1]);
    if (c == kEsc) {
      pending_.erase(0, 1);
      out.push_back(InputEvent::Key(kbEsc, 0x1B));
      return true;
    }
    int len = Utf8Length(c);
    if (len > 1) {  // Alt with a non-ASCII character: no PC code, take the character
      pending_.erase(0, 1);
      return true;
    }
    pending_.erase(0, 2);
    uint16_t code = 0;
    if (c == 0x7F || c == 0x08) code = kbAltBack;
    else if (c < 0x80) code = AltCode(static_cast<char>(c));
    if (code == 0 && c >= 1 && c <= 26) code = CtrlCode(static_cast<char>('A' + c - 1));
    if (code != 0) out.push_back(InputEvent::Key(code, 0, kbAltShift));
    else if (c >= 0x20) out.push_back(InputEvent::Key(c, c, kbAltShift));
    return true;
  }
  if (b < 0x20 || b == 0x7F) {
    pending_.erase(0, 1);
    KeyPress k = ControlByte(b);
    if (k.keyCode != 0) out.push_back(InputEvent::Key(k.keyCode, k.charCode, k.shift));
    return true;
  }
  if (b < 0x80) {
    pending_.erase(0, 1);
    KeyPress k = PlainChar(b);
    out.push_back(InputEvent::Key(k.keyCode, k.charCode, 0));
    return true;
  }
  int len = Utf8Length(b);
  if (len == 0) {  // a stray continuation byte
    pending_.erase(0, 1);
    return true;
  }
  if (static_cast<int>(pending_.size()) < len) {
    if (!force) return false;
    pending_.clear();
    return true;
  }
  char32_t cp = b & (0xFF >> (len + 1));
  for (int i = 1; i < len; ++i) {
    uint8_t cb = static_cast<uint8_t>(pending_[static_cast<size_t>(i)]);
    if ((cb & 0xC0) != 0x80) {  // broken sequence: drop the lead byte only
      pending_.erase(0, 1);
      return true;
    }
    cp = (cp << 6) | (cb & 0x3F);
  }
  pending_.erase(0, static_cast<size_t>(len));
  int ch = codepage::UnicodeToCp437(cp);
  if (ch >= 0x20) out.push_back(InputEvent::Key(static_cast<uint16_t>(ch), static_cast<uint8_t>(ch), 0));
  return true;
}

void InputDecoder::Feed(std::string_view bytes, uint64_t nowMs, std::vector<InputEvent>& out) {
  pending_.append(bytes);
  if (!bytes.empty()) lastByte_ = nowMs;
  while (!pending_.empty() && DecodeOne(false, out)) {
  }
}

void InputDecoder::Expire(uint64_t nowMs, std::vector<InputEvent>& out) {
  if (pending_.empty() || nowMs - lastByte_ < static_cast<uint64_t>(timeout_)) return;
  while (!pending_.empty()) {
    if (!DecodeOne(false, out)) DecodeOne(true, out);
  }
}

int InputDecoder::PendingTimeout(uint64_t nowMs) const {
  if (pending_.empty()) return -1;
  uint64_t due = lastByte_ + static_cast<uint64_t>(timeout_);
  return nowMs >= due ? 0 : static_cast<int>(due - nowMs);
}

}  // namespace kade::term
