// The key decoder: bytes and time in, framework key codes and mouse reports out, one row
// per terminal variant.
#include "platform/term/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/term/keys.h"

namespace kade::term {
namespace {

// Feeds all bytes at time 1000 to a fresh decoder with a timeout of 25. The Expire() at 1100 is
// well past 1025, so a lone Esc still held back comes out as a key; with expire false only what
// Feed() delivers by itself is returned.
std::vector<InputEvent> Decode(std::string_view bytes, bool expire = true) {
  InputDecoder d(25);
  std::vector<InputEvent> out;
  d.Feed(bytes, 1000, out);
  if (expire) d.Expire(1100, out);
  return out;
}

// A keyCode of 0 is not an expected code: it marks the row that the loop checks in its own branch.
struct KeyRow {
  const char* variant;
  std::string bytes;
  uint16_t keyCode;
};

TEST(InputDecoder, KeyTableOfTerminalVariants) {
  // The Alt-1 bytes are written as two literals because a hex escape takes in every hex digit that
  // follows, so the 1 would become part of the escape.
  const KeyRow rows[] = {
      // xterm (normal and application cursor mode)
      {"xterm up", "\x1b[A", kbUp},
      {"xterm app down", "\x1bOB", kbDown},
      {"xterm home", "\x1b[H", kbHome},
      {"xterm app end", "\x1bOF", kbEnd},
      {"xterm F1", "\x1bOP", kbF1},
      {"xterm F4", "\x1bOS", kbF4},
      {"xterm F5", "\x1b[15~", kbF5},
      {"xterm F10", "\x1b[21~", kbF10},
      {"xterm F12", "\x1b[24~", kbF12},
      {"xterm Ctrl-F5", "\x1b[15;5~", kbCtrlF5},
      {"xterm Alt-F3", "\x1b[1;3R", kbAltF3},
      {"xterm Shift-F1", "\x1b[1;2P", kbShiftF1},
      {"xterm Ctrl-Left", "\x1b[1;5D", kbCtrlLeft},
      {"xterm Del", "\x1b[3~", kbDel},
      {"xterm Ins", "\x1b[2~", kbIns},
      {"xterm PgDn", "\x1b[6~", kbPgDn},
      {"xterm Shift-Tab", "\x1b[Z", kbShiftTab},
      // PuTTY (ESC [ n ~ for F1-F4, Home and End)
      {"putty F1", "\x1b[11~", kbF1},
      {"putty F3", "\x1b[13~", kbF3},
      {"putty home", "\x1b[1~", kbHome},
      {"putty end", "\x1b[4~", kbEnd},
      {"putty Alt-F3 (Esc first)", "\x1b\x1b[13~", 0},  // Alt as a leading Esc: not an Alt F-key code
      // rxvt
      {"rxvt home", "\x1b[7~", kbHome},
      {"rxvt end", "\x1b[8~", kbEnd},
      {"rxvt Ctrl-F5", "\x1b[15^", kbCtrlF5},
      {"rxvt Ctrl-Up", "\x1bOa", kbCtrlUp},
      {"rxvt Alt-Up", "\x1b\x1b[A", 0x9800},
      // Linux console
      {"linux F1", "\x1b[[A", kbF1},
      {"linux F5", "\x1b[[E", kbF5},
      {"linux home", "\x1b[1~", kbHome},
      // control keys
      {"enter", "\r", kbEnter},
      {"tab", "\t", kbTab},
      {"backspace DEL", "\x7f", kbBack},
      {"backspace ^H", "\x08", kbBack},
      {"Ctrl-A", "\x01", CtrlCode('A')},
      // Alt as Esc and a letter
      {"Alt-X", "\x1bx", AltCode('X')},
      {"Alt-X upper", "\x1bX", AltCode('X')},
      {"Alt-1",
       "\x1b"
       "1",
       AltCode('1')},
      {"Alt-Space", "\x1b ", kbAltSpace},
      {"lone Esc", "\x1b", kbEsc},
  };
  for (const KeyRow& r : rows) {
    auto out = Decode(r.bytes);
    // Here the code stays plain kbF3 and Alt is found only in the shift bits, unlike xterm's
    // Alt-F3 above, which has the code kbAltF3.
    if (r.keyCode == 0) {
      // PuTTY's Alt-F3: Alt plus F3 is no PC code of its own; what matters is that it is
      // one key and not an Esc followed by garbage.
      ASSERT_EQ(out.size(), 1u) << r.variant;
      EXPECT_EQ(out[0].key.keyCode, kbF3) << r.variant;
      EXPECT_TRUE(out[0].key.shift & kbAltShift) << r.variant;
      continue;
    }
    // ASSERT rather than EXPECT, because out[0] must exist for the checks below. It leaves the
    // whole test, so the rows after a failing one are not run.
    ASSERT_EQ(out.size(), 1u) << r.variant;
    EXPECT_EQ(out[0].kind, InputEvent::kKey) << r.variant;
    EXPECT_EQ(out[0].key.keyCode, r.keyCode) << r.variant << std::hex << " got " << out[0].key.keyCode;
  }
}

// rxvt's own forms say Shift and Ctrl in the sequence itself (ESC [ 26 ~ is Shift-F4, a
// final '^' is Ctrl, '@' Ctrl and Shift): the key carries that shift too.
TEST(InputDecoder, RxvtFormsCarryTheirShift) {
  struct Row {
    const char* variant;
    std::string bytes;
    uint16_t keyCode;
    uint8_t shift;
  };
  // Codes of shifted function keys rise by 0x0100 per key: F4 is three after F1, hence kbShiftF1 +
  // 0x0300, and F10 nine after it. Shift-Up keeps the plain kbUp, so only the shift field tells it
  // apart, and Ctrl-Shift-PgUp has the Ctrl code with both shift bits.
  const Row rows[] = {
      {"rxvt Shift-F4", "\x1b[26~", static_cast<uint16_t>(kbShiftF1 + 0x0300), kbLeftShift},
      {"rxvt Shift-F10", "\x1b[34~", static_cast<uint16_t>(kbShiftF1 + 0x0900), kbLeftShift},
      {"rxvt Shift-Del", "\x1b[3$", kbShiftDel, kbLeftShift},
      {"rxvt Ctrl-F5", "\x1b[15^", kbCtrlF5, kbCtrlShift},
      {"rxvt Ctrl-Shift-PgUp", "\x1b[5@", kbCtrlPgUp, kbCtrlShift | kbLeftShift},
      {"rxvt Shift-Up", "\x1b[a", kbUp, kbLeftShift},
      {"rxvt Ctrl-Left", "\x1bOd", kbCtrlLeft, kbCtrlShift},
  };
  for (const Row& r : rows) {
    auto out = Decode(r.bytes);
    ASSERT_EQ(out.size(), 1u) << r.variant;
    EXPECT_EQ(out[0].key.keyCode, r.keyCode) << r.variant << std::hex << " got " << out[0].key.keyCode;
    // Compared as a whole, so an extra shift bit fails as well as a missing one.
    EXPECT_EQ(out[0].key.shift, r.shift) << r.variant;
  }
}

// An Esc byte may be the key or the start of a sequence, and only time tells. Fed at 1000 with a
// timeout of 25 it is due at 1025, so at 1010 there are 15 left.
TEST(InputDecoder, LoneEscWaitsForTheTimeout) {
  InputDecoder d(25);
  std::vector<InputEvent> out;
  d.Feed("\x1b", 1000, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(d.PendingTimeout(1010), 15);
  // An early Expire() must neither deliver the Esc nor lose it, since the call at 1025, the exact
  // due time, has to deliver it.
  d.Expire(1010, out);
  EXPECT_TRUE(out.empty()) << "too early";
  d.Expire(1025, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key.keyCode, kbEsc);
  // With nothing held back the answer is -1, which poll() takes as no time limit.
  EXPECT_EQ(d.PendingTimeout(1030), -1);
}

TEST(InputDecoder, SequenceSplitAcrossReadsStaysOneKey) {
  InputDecoder d(25);
  std::vector<InputEvent> out;
  // Neither part is a key by itself; joined they are ESC [ 21 ~, which is F10. The second part
  // comes 5 after the first, within the timeout of 25.
  d.Feed("\x1b[2", 1000, out);
  d.Feed("1~", 1005, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key.keyCode, kbF10);
}

TEST(InputDecoder, PrintableAndUtf8TextBecomesCp437) {
  // Four characters go in and three keys come out: U+00E4 becomes 0x84, U+2591 becomes 0xB0, and
  // U+20AC is dropped without a substitute.
  auto out = Decode("a\xC3\xA4\xE2\x96\x91\xE2\x82\xAC");  // a, a-umlaut, light shade, euro
  ASSERT_EQ(out.size(), 3u) << "the euro sign has no CP437 form";
  EXPECT_EQ(out[0].key.charCode, 'a');
  // The high byte is the PC scan code of the A key, 0x1E, and the low byte is the character, 0x61.
  EXPECT_EQ(out[0].key.keyCode, 0x1E61);
  EXPECT_EQ(out[1].key.charCode, 0x84);
  EXPECT_EQ(out[2].key.charCode, 0xB0);
}

TEST(InputDecoder, MouseReports) {
  struct Row {
    const char* what;
    std::string bytes;
    MouseReport expected;
  };
  // Reports count columns and rows from 1, the decoder from 0, so 10;5 becomes 9, 4. In the SGR
  // button number 32 marks motion and 16 Ctrl; a final M is a press and m a release. X10 adds 32
  // to each value: char(33 + 9) is column 10, and the release byte 35 is button 3, since that form
  // doesn't say which button was let go.
  const Row rows[] = {
      {"SGR press", "\x1b[<0;10;5M", {9, 4, 0, MouseReport::kPress, 0}},
      {"SGR release", "\x1b[<0;10;5m", {9, 4, 0, MouseReport::kRelease, 0}},
      {"SGR right", "\x1b[<2;1;1M", {0, 0, 2, MouseReport::kPress, 0}},
      {"SGR drag", "\x1b[<32;120;40M", {119, 39, 0, MouseReport::kMotion, 0}},
      {"SGR wheel", "\x1b[<65;3;3M", {2, 2, 3, MouseReport::kWheelDown, 0}},
      {"SGR ctrl click", "\x1b[<16;2;2M", {1, 1, 0, MouseReport::kPress, kbCtrlShift}},
      {"X10 press", std::string("\x1b[M") + char(32) + char(33 + 9) + char(33 + 4), {9, 4, 0, MouseReport::kPress, 0}},
      {"X10 release", std::string("\x1b[M") + char(35) + char(33) + char(33), {0, 0, 3, MouseReport::kRelease, 0}},
  };
  for (const Row& r : rows) {
    // No Expire() here: a report has to be delivered as soon as its last byte is in.
    auto out = Decode(r.bytes, false);
    ASSERT_EQ(out.size(), 1u) << r.what;
    EXPECT_EQ(out[0].kind, InputEvent::kMouse) << r.what;
    EXPECT_EQ(out[0].mouse, r.expected) << r.what;
  }
}

TEST(InputDecoder, UnknownSequencesAndTerminalAnswersAreDropped) {
  EXPECT_TRUE(Decode("\x1b[?1;2c").empty());
  EXPECT_TRUE(Decode("\x1b[99~").empty());
  // The unknown sequence must be swallowed up to its final ~ and no further, so that the x after
  // it arrives as an ordinary character.
  auto out = Decode("\x1b[99~x");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key.charCode, 'x');
}

TEST(Keys, AltCodesRoundTrip) {
  // AltChar() gives the upper-case letter, so only capitals and digits are tried for the round
  // trip.
  for (char c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(AltChar(AltCode(c)), c);
  for (char c = '0'; c <= '9'; ++c) EXPECT_EQ(AltChar(AltCode(c)), c);
  // A lower-case letter is accepted too. The low byte is zero because an Alt key carries no
  // character.
  EXPECT_EQ(AltCode('x'), 0x2D00);
  // A code that is not an Alt letter or digit gives 0.
  EXPECT_EQ(AltChar(kbF1), 0);
  // Scan code of the C key in the high byte and the control character 3 in the low one.
  EXPECT_EQ(CtrlCode('c'), 0x2E03);
}

}  // namespace
}  // namespace kade::term
