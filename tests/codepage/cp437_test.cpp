#include "platform/codepage/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace kade::codepage {
namespace {

TEST(Cp437, EveryByteHasItsOwnGlyphAndReadsBack) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    char32_t cp = Cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(seen.insert(cp).second) << "byte " << b;
    EXPECT_EQ(UnicodeToCp437(cp), b) << "byte " << b;
    // No glyph is a control character of the terminal.
    EXPECT_FALSE(cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) << "byte " << b;
  }
}

TEST(Cp437, KnownGlyphs) {
  struct Row {
    uint8_t byte;
    char32_t cp;
  } rows[] = {
      {0x01, 0x263A}, {0x07, 0x2022}, {0x1B, 0x2190}, {0x20, 0x20},   {0x41, 'A'},
      {0x7F, 0x2302}, {0x80, 0x00C7}, {0x9E, 0x20A7}, {0xB3, 0x2502}, {0xC9, 0x2554},
      {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xF0, 0x2261}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  for (const Row& r : rows) EXPECT_EQ(Cp437ToUnicode(r.byte), r.cp) << int(r.byte);
}

TEST(Cp437, InputSide) {
  EXPECT_EQ(UnicodeToCp437(0x1B), 0x1B);    // a control code is its own byte
  EXPECT_EQ(UnicodeToCp437(0x03BC), 0xE6);  // mu is the micro sign of the PC
  EXPECT_EQ(UnicodeToCp437(0x20AC), -1);    // the euro sign has no PC form
  EXPECT_EQ(UnicodeToCp437(0x1F600), -1);
}

TEST(Cp437, Utf8ShowsControlBytesAsGlyphs) {
  EXPECT_EQ(Cp437ToUtf8("Ab"), "Ab");
  EXPECT_EQ(Cp437ToUtf8("\x1b[2J"), "\u2190[2J");  // an escape sequence cannot reach the terminal
  EXPECT_EQ(Cp437ToUtf8("\xFE\x82\x0D\x0A"), "\u25A0\u00E9\u266A\u25D9");
  EXPECT_EQ(Cp437ToUtf8(std::string_view("\0", 1)), "\u2007");
}

}  // namespace
}  // namespace kade::codepage
