/*
 * Pins down by example how the conversion functions trim, pad, cut and turn numbers and logicals
 * into text and back. The tests share no state and can run in any order. The larger ones walk a
 * table and put the current case into a trace, so that a failure names its row. The expected
 * values also fix what happens at the edges: widths and counts below 1, text that is no number,
 * and values too large for the result.
 */
#include "engine/convert.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace kade {
namespace {

TEST(ConvertTest, CaseAndTrimming) {
  EXPECT_EQ(UpperText("abc xyz-09{}"), "ABC XYZ-09{}");
  EXPECT_EQ(UpperText("\x81\xe9"), "\x81\xe9");  // only a..z change, CP437 letters stay
  EXPECT_EQ(TrimLeading("  a b  "), "a b  ");
  EXPECT_EQ(TrimTrailing("  a b  "), "  a b");
  EXPECT_EQ(TrimLeading("\ta"), "\ta");  // only the space character
  EXPECT_EQ(TrimTrailing("a\t"), "a\t");
  EXPECT_EQ(TrimLeading("    "), "");
  EXPECT_EQ(TrimTrailing(""), "");
}

// Each function keeps the end its text is aligned to: cut to 3, "12345" gives "345" from PadLeft
// and "123" from PadRight. A width of 0 or less gives an empty text.
TEST(ConvertTest, PaddingCutsFromTheRightSide) {
  struct Case {
    const char* text;
    int width;
    const char* left;
    const char* right;
  };
  const Case cases[] = {
      {"12345", 3, "345", "123"}, {"7", 3, "  7", "7  "}, {"abc", 3, "abc", "abc"},
      {"", 2, "  ", "  "},        {"abc", 0, "", ""},     {"abc", -1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " to " + std::to_string(c.width));
    EXPECT_EQ(PadLeft(c.text, c.width), c.left);
    EXPECT_EQ(PadRight(c.text, c.width), c.right);
  }
}

// Positions count from 1. A start below 1 is moved to 1 without shortening the count, so -5 with 2
// still gives "AB"; a start past the end or a count below 1 gives an empty text.
TEST(ConvertTest, SubTextClampsStartAndCount) {
  EXPECT_EQ(SubText("ABCDE", 2, 3), "BCD");
  EXPECT_EQ(SubText("ABCDE", 0, 2), "AB");
  EXPECT_EQ(SubText("ABCDE", -5, 2), "AB");
  EXPECT_EQ(SubText("ABCDE", 4, 10), "DE");
  EXPECT_EQ(SubText("ABCDE", 5, 1), "E");
  EXPECT_EQ(SubText("ABCDE", 6, 1), "");
  EXPECT_EQ(SubText("ABCDE", 2, 0), "");
  EXPECT_EQ(SubText("ABCDE", 2, -1), "");
}

TEST(ConvertTest, FixedAreas) {
  // The X and Y after the first NUL stand for leftovers in the area and must not reach the name.
  const char area[11] = {'N', 'A', 'M', 'E', 0, 'X', 'Y', 0, 0, 0, 0};
  EXPECT_EQ(NameFromArea(area, 11), "NAME");
  EXPECT_EQ(NameFromArea("ABCDEFGH", 3), "ABC");  // no NUL inside the size

  unsigned char out[6];
  // The filler shows whether a byte beyond the given size is touched.
  std::memset(out, 0xEE, sizeof out);
  // A name that fills the area gets no closing NUL, so whoever reads it back has to pass the size,
  // as NameFromArea asks.
  NameToArea("PRICE", out, 4);
  const unsigned char cut[6] = {'P', 'R', 'I', 'C', 0xEE, 0xEE};
  EXPECT_EQ(std::memcmp(out, cut, 6), 0);
  NameToArea("AB", out, 6);
  const unsigned char padded[6] = {'A', 'B', 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(out, padded, 6), 0);
}

TEST(ConvertTest, RealToText) {
  struct Case {
    double value;
    int width, decimals;
    const char* text;
  };
  // The width is a minimum that pads on the left and never cuts; decimals below 0 count as 0.
  // Halves are rounded on the decimal digits: 2.675 is stored slightly below its half, yet has to
  // give 2.68.
  const Case cases[] = {
      {12.5, 8, 2, "   12.50"},
      {-1.5, 6, 2, " -1.50"},
      {-1234.5678, 3, 2, "-1234.57"},     // wider than asked
      {123456.789, 4, 2, "123456.79"},
      {42, 5, 0, "   42"},                 // no point with 0 decimals
      {2.5, 0, 0, "3"},                    // half away from zero
      {-2.5, 3, 0, " -3"},
      {0.5, 1, 0, "1"},
      {2.675, 0, 2, "2.68"},               // decimal half, not the binary neighbour
      {1.005, 0, 2, "1.01"},
      {0.005, 5, 2, " 0.01"},
      {0.0049, 5, 2, " 0.00"},
      {-0.001, 6, 2, "  0.00"},            // no minus for a value that rounds to zero
      {99.995, 0, 2, "100.00"},            // the carry reaches a new digit
      {0, 4, 0, "   0"},
      {0, 0, 3, "0.000"},
      {1e-20, 0, 2, "0.00"},
      {123456789012.0, 12, 0, "123456789012"},
      {12345678.901, 0, 3, "12345678.901"},  // 11 significant digits survive
      {7, 3, -2, "  7"},
      {-7, 6, 2, " -7.00"},
      {-0.0, 4, 1, " 0.0"},
      {999999999999999.0, 0, 2, "999999999999999.00"},  // the largest whole number laid out directly
      {1e15, 0, 0, "1000000000000000"},
      {12345678901234567.0, 0, 0, "12345678901234600"},  // 15 significant digits, rounded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RealToText(c.value, c.width, c.decimals), c.text);
  }
  // Whole numbers below 10^15 are exact, as the C library prints them.
  char expected[64];
  // The steps 1, 4, 13, 40 and so on give numbers of every length up to 15 digits. A double holds
  // them all exactly, so snprintf has nothing to round and can serve as the reference.
  for (double v = 1; v < 1e15; v = v * 3 + 1) {
    for (double value : {v, -v}) {
      for (int decimals : {0, 2, 5}) {
        std::snprintf(expected, sizeof expected, "%12.*f", decimals, value);
        EXPECT_EQ(RealToText(value, 12, decimals), expected) << value;
      }
    }
  }
}

TEST(ConvertTest, IntAndLogicalToText) {
  EXPECT_EQ(IntToText(-42, 5), "  -42");
  EXPECT_EQ(IntToText(123456, 3), "123456");
  EXPECT_EQ(IntToText(0, 0), "0");
  // Written as a subtraction because 2147483648 does not fit an int before the minus is applied.
  EXPECT_EQ(IntToText(-2147483647 - 1, 1), "-2147483648");
  EXPECT_EQ(IntToText(5, 1000).size(), 255u);  // a short string at most
  EXPECT_EQ(RealToText(1.5, 100000, 1).size(), 255u);
  // The limit holds for the width and the number of decimals, not for the whole text: one digit,
  // the point and 255 decimals make 257.
  EXPECT_EQ(RealToText(1.5, 0, 100000).size(), 257u);  // 255 decimals
  EXPECT_EQ(LogicalToText(true), "T");
  EXPECT_EQ(LogicalToText(false), "F");
}

TEST(ConvertTest, TextToNumbers) {
  struct Case {
    const char* text;
    double real;
    int32_t whole;
  };
  // Both functions read the same text, and 0 stands for text they can't use, so a caller can't
  // tell it from a real zero. Blanks may come before the number but not after it. TextToInt takes
  // neither a point nor an exponent: "5." and "1e3" are 5 and 1000 as reals but 0 as whole
  // numbers.
  const Case cases[] = {
      {"     40000", 40000, 40000},  // a right-aligned memo or numeric field
      {"12AB", 0, 0},
      {"", 0, 0},
      {"          ", 0, 0},          // a blank numeric field
      {"-7", -7, -7},
      {"+3", 3, 3},
      {"12.5", 12.5, 0},             // not a whole number
      {" -0.25", -0.25, 0},
      {".5", 0.5, 0},
      {"5.", 5, 0},
      {"1e3", 1000, 0},
      {"2.5E-1", 0.25, 0},
      {"1e", 0, 0},
      {"12 ", 0, 0},                 // nothing may follow the number
      {"1 2", 0, 0},
      {"-", 0, 0},
      {".", 0, 0},
      {"2147483647", 2147483647, 2147483647},
      {"2147483648", 2147483648.0, 0},  // beyond 32 bits
      {"-2147483648", -2147483648.0, -2147483647 - 1},
      {"99999999999", 99999999999.0, 0},
  };
  for (const Case& c : cases) {
    // The quotes make empty and blank texts visible in a failure message.
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    EXPECT_DOUBLE_EQ(TextToReal(c.text), c.real);
    EXPECT_EQ(TextToInt(c.text), c.whole);
  }
}

// The length counts as much as the letter: "YES" and " T" are false although they hold a valid
// one. Any other text is simply false, with no error.
TEST(ConvertTest, TextToLogicalWantsOneLetter) {
  EXPECT_TRUE(TextToLogical("Y"));
  EXPECT_TRUE(TextToLogical("y"));
  EXPECT_TRUE(TextToLogical("T"));
  EXPECT_TRUE(TextToLogical("t"));
  EXPECT_FALSE(TextToLogical("YES"));
  EXPECT_FALSE(TextToLogical("F"));
  EXPECT_FALSE(TextToLogical("N"));
  EXPECT_FALSE(TextToLogical(" "));
  EXPECT_FALSE(TextToLogical(""));
  EXPECT_FALSE(TextToLogical(" T"));
}

}  // namespace
}  // namespace kade
