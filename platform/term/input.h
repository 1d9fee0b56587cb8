// Terminal input turned into framework events: keys in the PC key-code form (keys.h),
// mouse reports and resizes. InputDecoder is a pure class: bytes and the time they came
// in go in, events come out; it knows the xterm, PuTTY, rxvt and Linux-console variants
// of the function and cursor keys (one table of sequences in input.cpp), SGR (1006) and
// X10 mouse reports, UTF-8 text (turned into CP437; characters without a CP437 form are
// dropped) and Alt as a leading Esc.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kade::term {

struct KeyPress {
  uint16_t keyCode = 0;  // scan code << 8 | character
  uint8_t charCode = 0;  // the CP437 character, 0 for function keys
  uint8_t shift = 0;     // kbShift / kbCtrlShift / kbAltShift bits
  bool operator==(const KeyPress&) const = default;
};

struct MouseReport {
  enum Action : uint8_t { kPress, kRelease, kMotion, kWheelUp, kWheelDown };
  int x = 0, y = 0;    // 0-based cell
  uint8_t button = 0;  // 0 left, 1 middle, 2 right, 3 none
  Action action = kPress;
  uint8_t shift = 0;
  bool operator==(const MouseReport&) const = default;
};

struct InputEvent {
  enum Kind : uint8_t { kKey, kMouse, kResize };
  Kind kind = kKey;
  KeyPress key;
  MouseReport mouse;
  int width = 0, height = 0;  // kResize
  bool operator==(const InputEvent&) const = default;

  static InputEvent Key(uint16_t code, uint8_t ch = 0, uint8_t shift = 0) {
    InputEvent e;
    e.key = {code, ch, shift};
    return e;
  }
  static InputEvent Mouse(MouseReport m) {
    InputEvent e;
    e.kind = kMouse;
    e.mouse = m;
    return e;
  }
  static InputEvent Resize(int w, int h) {
    InputEvent e;
    e.kind = kResize;
    e.width = w;
    e.height = h;
    return e;
  }
};

class InputDecoder {
 public:
  // escTimeoutMs: how long a lone Esc (or the start of a sequence) waits for more bytes.
  explicit InputDecoder(int escTimeoutMs = 25) : timeout_(escTimeoutMs) {}

  // Adds bytes read at time nowMs and appends every event they complete.
  void Feed(std::string_view bytes, uint64_t nowMs, std::vector<InputEvent>& out);
  // Call when no byte came for a while: bytes that waited at least the timeout become
  // keys (a lone Esc is the Esc key).
  void Expire(uint64_t nowMs, std::vector<InputEvent>& out);
  // Milliseconds until Expire has something to do, or -1 when nothing waits.
  int PendingTimeout(uint64_t nowMs) const;
  bool HasPending() const { return !pending_.empty(); }

 private:
  // Decodes from the front of pending_; returns false when more bytes are needed.
  bool DecodeOne(bool force, std::vector<InputEvent>& out);
  // Decodes an escape sequence starting at pending_[at] (the Esc); returns the bytes used,
  // 0 when incomplete, or -1 when it is not a known form.
  int DecodeSequence(size_t at, KeyPress& key, MouseReport& mouse, bool& isMouse, bool& ignore);

  int timeout_;
  std::string pending_;
  uint64_t lastByte_ = 0;
};

}  // namespace kade::term
