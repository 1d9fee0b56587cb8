#include "engine/convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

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
  const Case cases[] = {
      {12.5, 8, 2, "   12.50"},
      {-1.5, 6, 2, " -1.50"},
      {-1234.5678, 3, 2, "-1234.57"},  // wider than asked
      {123456.789, 4, 2, "123456.79"},
      {42, 5, 0, "   42"},  // no point with 0 decimals
      {2.5, 0, 0, "3"},     // half away from zero
      {-2.5, 3, 0, " -3"},
      {0.5, 1, 0, "1"},
      {2.675, 0, 2, "2.68"},  // decimal half, not the binary neighbour
      {1.005, 0, 2, "1.01"},
      {0.005, 5, 2, " 0.01"},
      {0.0049, 5, 2, " 0.00"},
      {-0.001, 6, 2, "  0.00"},  // no minus for a value that rounds to zero
      {99.995, 0, 2, "100.00"},  // the carry reaches a new digit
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
  const Case cases[] = {
      {"     40000", 40000, 40000},  // a right-aligned memo or numeric field
      {"12AB", 0, 0},
      {"", 0, 0},
      {"          ", 0, 0},  // a blank numeric field
      {"-7", -7, -7},
      {"+3", 3, 3},
      {"12.5", 12.5, 0},  // not a whole number
      {" -0.25", -0.25, 0},
      {".5", 0.5, 0},
      {"5.", 5, 0},
      {"1e3", 1000, 0},
      {"2.5E-1", 0.25, 0},
      {"1e", 0, 0},
      {"12 ", 0, 0},  // nothing may follow the number
      {"1 2", 0, 0},
      {"-", 0, 0},
      {".", 0, 0},
      {"2147483647", 2147483647, 2147483647},
      {"2147483648", 2147483648.0, 0},  // beyond 32 bits
      {"-2147483648", -2147483648.0, -2147483647 - 1},
      {"99999999999", 99999999999.0, 0},
  };
  for (const Case& c : cases) {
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

// ---- The fixed-point ways of the number conversions ---------------------------------------
// Both must give exactly what the general ways give, for every text a numeric field of the
// article tables can hold where that can be counted through, a large random sample otherwise.

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The fixed-point text of units / 10^decimals, as a numeric field stores it.
std::string FieldText(int64_t units, int decimals, int width) {
  std::string digits = std::to_string(units < 0 ? -units : units);
  if (decimals > 0) {
    if (digits.size() <= static_cast<size_t>(decimals))
      digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<size_t>(decimals), ".");
  }
  if (units < 0) digits.insert(0, "-");
  return PadLeft(digits, std::max<int>(width, static_cast<int>(digits.size())));
}

void ExpectReadAsTheGeneralWay(const std::string& text) {
  const double general = detail::TextToRealGeneral(text);
  ASSERT_TRUE(SameBits(TextToReal(text), general)) << '"' << text << '"';
}

void ExpectWrittenAsTheGeneralWay(double value, int width, int decimals) {
  ASSERT_EQ(RealToText(value, width, decimals), detail::RealToTextBySignificantDigits(value, width, decimals))
      << std::hexfloat << value << " width " << width << " decimals " << decimals;
}

// The widths and decimals of the numeric fields of door and Xarvo tables.
struct FieldShape {
  int width, decimals;
};
constexpr FieldShape kCountedShapes[] = {{3, 0}, {5, 0}, {5, 2}, {6, 3}, {7, 2}};
constexpr FieldShape kSampledShapes[] = {{8, 3}, {10, 0}, {10, 2}, {12, 2}};

TEST(ConvertFixedPointTest, EveryFieldTextReadsAsTheGeneralWayReadsIt) {
  for (const FieldShape& shape : kCountedShapes) {
    SCOPED_TRACE(testing::Message() << shape.width << "." << shape.decimals);
    const int64_t top = static_cast<int64_t>(std::pow(10, shape.width - (shape.decimals > 0 ? 1 : 0)));
    for (int64_t units = -top / 10 + 1; units < top; ++units) {
      const std::string text = FieldText(units, shape.decimals, shape.width);
      ExpectReadAsTheGeneralWay(text);
      // Each value also written back in the field's shape and in the key lines' shapes.
      const double value = TextToReal(text);
      ExpectWrittenAsTheGeneralWay(value, shape.width, shape.decimals);
      for (const FieldShape& out : kSampledShapes) ExpectWrittenAsTheGeneralWay(value, out.width, out.decimals);
    }
  }
}

TEST(ConvertFixedPointTest, SampledTextsReadAsTheGeneralWayReadsThem) {
  std::mt19937_64 random(27);
  for (const FieldShape& shape : kSampledShapes) {
    const auto top = static_cast<int64_t>(std::pow(10, shape.width - (shape.decimals > 0 ? 1 : 0)));
    std::uniform_int_distribution<int64_t> units(-top / 10 + 1, top - 1);
    for (int i = 0; i < 200000; ++i) ExpectReadAsTheGeneralWay(FieldText(units(random), shape.decimals, shape.width));
  }
  // Texts of other forms: a plus sign, no integer part, a point without decimals, leading
  // zeros, more digits than a double holds, exponents, and nonsense.
  // clang-format off
  for (const char* text : {"+1.50", ".5", "-.25", "7.", "-0", "-0.00", "0000012.50", "  +000.000",
                           "123456789012345", "1234567890123456", "0.1234567890123456789", "99999999999999.9",
                           "9007199254740993", "1e3", "-2.5E-2", "1.7976931348623157e308", "1e400", "", " ", "-",
                           ".", "1.2.3", "12a", "- 1"})
    // clang-format on
    ExpectReadAsTheGeneralWay(text);
  const char alphabet[] = "0123456789.-+ eE";
  std::uniform_int_distribution<int> length(1, 20), pick(0, static_cast<int>(sizeof alphabet) - 2);
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    for (int n = length(random); n > 0; --n) text.push_back(alphabet[pick(random)]);
    ExpectReadAsTheGeneralWay(text);
  }
}

TEST(ConvertFixedPointTest, SampledValuesAreWrittenAsTheGeneralWayWritesThem) {
  // Halves at the last shown place, values a double holds only nearly, sums and products
  // as the Xarvo prices make them, and values near the ends of the fixed-point way.
  for (double value : {2.675, 1.005, 0.125, -0.5, 0.045, 1.0 / 3, 2.0 / 3, 999999999999.995, 0.1 + 0.2, 1e-8,
                       9.99999999999999e-9, 1e15 - 0.5, 999999999999999.9, 123.125, 0.0049999999999999, 5e-324,
                       0.0, -0.0, 42.0, -7.0, 999999999999999.0, 1e15, 1e300})
    for (int decimals : {-1, 0, 1, 2, 3, 4, 5, 6, 15, 16, 17, 25, 300})
      for (int width : {-1, 0, 5, 12, 20}) ExpectWrittenAsTheGeneralWay(value, width, decimals);
  std::mt19937_64 random(2027);
  std::uniform_int_distribution<int> decimalsOf(0, 8), exponentOf(-12, 17);
  std::uniform_real_distribution<double> mantissa(1, 10);
  for (int i = 0; i < 400000; ++i) {
    const double value = (i % 2 ? -1 : 1) * mantissa(random) * std::pow(10.0, exponentOf(random));
    ExpectWrittenAsTheGeneralWay(value, 12, decimalsOf(random));
  }
  std::uniform_int_distribution<int64_t> cents(0, 99999999), markups(0, 999);
  for (int i = 0; i < 200000; ++i) {
    const double cost = TextToReal(FieldText(cents(random), 2, 10));
    const double markup = TextToReal(FieldText(markups(random), 3, 6));
    ExpectWrittenAsTheGeneralWay(cost * markup + cost, 12, 2);
    ExpectWrittenAsTheGeneralWay(cost, 12, 2);
  }
  for (int i = 0; i < 200000; ++i) {
    uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    ExpectWrittenAsTheGeneralWay(value, 10, decimalsOf(random));
  }
}
}  // namespace
}  // namespace kade
