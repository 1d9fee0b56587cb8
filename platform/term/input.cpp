#include "platform/term/input.h"

#include <cctype>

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
    case kUp: return alt ? 0x9800 : ctrl ? kbCtrlUp : kbUp;
    case kDown: return alt ? 0xA000 : ctrl ? kbCtrlDown : kbDown;
    case kRight: return alt ? 0x9D00 : ctrl ? kbCtrlRight : kbRight;
    case kLeft: return alt ? 0x9B00 : ctrl ? kbCtrlLeft : kbLeft;
    case kHome: return alt ? 0x9700 : ctrl ? kbCtrlHome : kbHome;
    case kEnd: return alt ? 0x9F00 : ctrl ? kbCtrlEnd : kbEnd;
    case kPgUp: return alt ? 0x9900 : ctrl ? kbCtrlPgUp : kbPgUp;
    case kPgDn: return alt ? 0xA100 : ctrl ? kbCtrlPgDn : kbPgDn;
    case kIns: return ctrl ? kbCtrlIns : (shift & kbShift) ? kbShiftIns : kbIns;
    case kDel: return ctrl ? kbCtrlDel : (shift & kbShift) ? kbShiftDel : kbDel;
  }
  return 0;
}

// Letters after CSI or SS3 that name a cursor key or F1-F4.
bool FinalLetterKey(char f, uint8_t shift, uint16_t& code) {
  switch (f) {
    case 'A': code = CursorKey(kUp, shift); return true;
    case 'B': code = CursorKey(kDown, shift); return true;
    case 'C': code = CursorKey(kRight, shift); return true;
    case 'D': code = CursorKey(kLeft, shift); return true;
    case 'H': code = CursorKey(kHome, shift); return true;
    case 'F': code = CursorKey(kEnd, shift); return true;
    case 'P': code = FunctionKey(1, shift); return true;
    case 'Q': code = FunctionKey(2, shift); return true;
    case 'R': code = FunctionKey(3, shift); return true;
    case 'S': code = FunctionKey(4, shift); return true;
    default: return false;
  }
}

// The number in ESC [ n ~ (VT220 style, used by xterm, PuTTY, rxvt and the Linux console).
bool TildeKey(int n, uint8_t shift, uint16_t& code) {
  switch (n) {
    case 1: case 7: code = CursorKey(kHome, shift); return true;
    case 2: code = CursorKey(kIns, shift); return true;
    case 3: code = CursorKey(kDel, shift); return true;
    case 4: case 8: code = CursorKey(kEnd, shift); return true;
    case 5: code = CursorKey(kPgUp, shift); return true;
    case 6: code = CursorKey(kPgDn, shift); return true;
    case 11: case 12: case 13: case 14: case 15: code = FunctionKey(n - 10, shift); return true;
    case 17: case 18: case 19: case 20: case 21: code = FunctionKey(n - 11, shift); return true;
    case 23: case 24: code = FunctionKey(n - 12, shift); return true;
    // rxvt: Shift-F3 to Shift-F10 without a modifier parameter.
    case 25: case 26: code = FunctionKey(n - 22, shift | kbLeftShift); return true;
    case 28: case 29: code = FunctionKey(n - 23, shift | kbLeftShift); return true;
    case 31: case 32: case 33: case 34: code = FunctionKey(n - 24, shift | kbLeftShift); return true;
    default: return false;
  }
}

KeyPress ControlByte(uint8_t b) {
  switch (b) {
    case 0x0D: return {kbEnter, 0x0D, 0};
    case 0x0A: return {kbCtrlEnter, 0x0A, kbCtrlShift};
    case 0x09: return {kbTab, 0x09, 0};
    case 0x08: case 0x7F: return {kbBack, 0x08, 0};
    case 0x1B: return {kbEsc, 0x1B, 0};
    default: break;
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

}  // namespace

int InputDecoder::DecodeSequence(size_t at, KeyPress& key, MouseReport& mouse, bool& isMouse,
                                 bool& ignore) {
  const std::string& p = pending_;
  size_t n = p.size() - at;
  isMouse = false;
  ignore = false;
  if (n < 2) return 0;
  char intro = p[at + 1];
  if (intro == 'O') {  // SS3
    size_t i = at + 2;
    int param = 0;
    while (i < p.size() && std::isdigit(static_cast<unsigned char>(p[i]))) param = param * 10 + (p[i++] - '0');
    if (i >= p.size()) return 0;
    char f = p[i];
    uint8_t shift = ModifierShift(param);
    uint16_t code = 0;
    if (FinalLetterKey(f, shift, code)) {
      key = {code, 0, shift};
    } else if (f >= 'a' && f <= 'd') {  // rxvt Ctrl-arrows
      const Cursor c[] = {kUp, kDown, kRight, kLeft};
      key = {CursorKey(c[f - 'a'], kbCtrlShift), 0, kbCtrlShift};
    } else if (f == 'M') {
      key = {kbEnter, 0x0D, 0};
    } else if (f >= 'j' && f <= 'y') {  // keypad in application mode
      const char kp[] = "*+,-./0123456789";
      char ch = kp[f - 'j'];
      key = PlainChar(static_cast<uint8_t>(ch));
    } else {
      ignore = true;
    }
    return static_cast<int>(i - at + 1);
  }
  if (intro != '[') return -1;
  if (n < 3) return 0;
  char third = p[at + 2];
  if (third == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (n < 4) return 0;
    char f = p[at + 3];
    if (f >= 'A' && f <= 'E') key = {FunctionKey(f - 'A' + 1, 0), 0, 0};
    else ignore = true;
    return 4;
  }
  if (third == 'M') {  // X10 mouse: ESC [ M b x y
    if (n < 6) return 0;
    int b = static_cast<uint8_t>(p[at + 3]) - 32;
    mouse.x = static_cast<uint8_t>(p[at + 4]) - 33;
    mouse.y = static_cast<uint8_t>(p[at + 5]) - 33;
    mouse.shift = static_cast<uint8_t>(((b & 4) ? kbLeftShift : 0) | ((b & 8) ? kbAltShift : 0) |
                                       ((b & 16) ? kbCtrlShift : 0));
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
    isMouse = true;
    return 6;
  }
  // Generic CSI: private marker, parameters, intermediates, final byte.
  size_t i = at + 2;
  char marker = 0;
  if (p[i] == '<' || p[i] == '?' || p[i] == '>' || p[i] == '=') marker = p[i++];
  std::vector<int> params;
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
  while (i < p.size() && p[i] >= 0x20 && p[i] <= 0x2F) ++i;
  if (i >= p.size()) return 0;
  char f = p[i];
  int used = static_cast<int>(i - at + 1);
  if (f < 0x40 || f > 0x7E) {
    // rxvt puts '$', '^' or '@' where others put '~'.
    if (f != '$' && f != '^' && f != '@') return -1;
  }
  auto param = [&](size_t k, int def) { return k < params.size() ? params[k] : def; };
  if (marker == '<' && (f == 'M' || f == 'm')) {  // SGR mouse
    int b = param(0, 0);
    mouse.x = param(1, 1) - 1;
    mouse.y = param(2, 1) - 1;
    mouse.shift = static_cast<uint8_t>(((b & 4) ? kbLeftShift : 0) | ((b & 8) ? kbAltShift : 0) |
                                       ((b & 16) ? kbCtrlShift : 0));
    if (b & 64) {
      mouse.action = (b & 1) ? MouseReport::kWheelDown : MouseReport::kWheelUp;
      mouse.button = 3;
    } else {
      mouse.button = static_cast<uint8_t>(b & 3);
      if (f == 'm') mouse.action = MouseReport::kRelease;
      else if (b & 32) mouse.action = MouseReport::kMotion;
      else mouse.action = MouseReport::kPress;
    }
    isMouse = true;
    return used;
  }
  if (marker != 0) {
    ignore = true;  // answers of the terminal
    return used;
  }
  uint16_t code = 0;
  if (f == '~' || f == '$' || f == '^' || f == '@') {
    uint8_t shift = ModifierShift(param(1, 1));
    if (f == '$') shift |= kbLeftShift;
    if (f == '^') shift |= kbCtrlShift;
    if (f == '@') shift |= kbCtrlShift | kbLeftShift;
    if (TildeKey(param(0, 0), shift, code)) key = {code, 0, shift};
    else ignore = true;
    return used;
  }
  if (f == 'Z') {
    key = {kbShiftTab, 0, kbLeftShift};
    return used;
  }
  if (f >= 'a' && f <= 'd') {  // rxvt Shift-arrows
    const Cursor c[] = {kUp, kDown, kRight, kLeft};
    key = {CursorKey(c[f - 'a'], kbLeftShift), 0, kbLeftShift};
    return used;
  }
  uint8_t shift = ModifierShift(param(1, 1));
  if (FinalLetterKey(f, shift, code)) {
    key = {code, 0, shift};
    return used;
  }
  ignore = true;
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
  int ch = screen::UnicodeToCp437(cp);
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
