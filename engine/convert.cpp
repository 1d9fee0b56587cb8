/*
 * Pure conversions between text, numbers and fixed byte areas: results depend on the arguments
 * alone and no state is kept between calls. A real becomes text through a string of significant
 * digits, so cutting, rounding and placing the point work on characters, not in binary arithmetic.
 * Real text is checked against the accepted form before it is converted, and malformed input ends
 * as 0. The number formatters finish in PadLeft, which cuts long texts, so they pass it a width no
 * smaller than the text.
 */
#include "engine/convert.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/utils.h"

namespace kade {

std::string UpperText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // A plain range test keeps the result independent of the locale; accented CP437 letters lie
    // above 127 and stay as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string TrimLeading(std::string_view text) { return TrimLeft(text); }

std::string TrimTrailing(std::string_view text) { return TrimRight(text); }

std::string PadLeft(std::string_view text, int width) {
  if (width <= 0) return std::string();
  size_t w = static_cast<size_t>(width);
  // The front is lost here: "12345" in width 3 gives "345", where PadRight gives "123".
  if (text.size() >= w) return std::string(text.substr(text.size() - w));
  return std::string(w - text.size(), ' ') + std::string(text);
}

std::string PadRight(std::string_view text, int width) {
  if (width <= 0) return std::string();
  size_t w = static_cast<size_t>(width);
  if (text.size() >= w) return std::string(text.substr(0, w));
  return std::string(text) + std::string(w - text.size(), ' ');
}

std::string SubText(std::string_view text, int start, int count) {
  // Raising start does not shorten count: start -1 with count 2 still gives the first two
  // characters.
  if (start < 1) start = 1;
  size_t from = static_cast<size_t>(start) - 1;
  // substr throws for a start past the end, and a negative count would turn into a huge unsigned
  // one, so both are answered first.
  if (from >= text.size() || count <= 0) return std::string();
  return std::string(text.substr(from, static_cast<size_t>(count)));
}

std::string NameFromArea(const void* area, std::size_t size) {
  const char* p = static_cast<const char*>(area);
  // The search is bounded by size, so an area filled to its last byte, with no NUL, is read whole.
  const void* nul = std::memchr(p, 0, size);
  size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : size;
  return std::string(p, n);
}

void NameToArea(std::string_view text, void* area, std::size_t size) {
  // Clearing first removes the tail of a longer earlier name. A text of size bytes or more leaves
  // no closing NUL, which NameFromArea accepts.
  std::memset(area, 0, size);
  std::memcpy(area, text.data(), text.size() < size ? text.size() : size);
}

namespace {

// The longest short string.
constexpr int kMaxShort = 255;

// Adds one to the decimal digit string, carrying; may grow it by a leading "1".
void IncrementDigits(std::string& digits) {
  // Works from the last digit: "1999" becomes "2000", while "99" turns into "00" and then gains a
  // digit in front, "100".
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

std::string RealToText(double value, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxShort) decimals = kMaxShort;
  if (width > kMaxShort) width = kMaxShort;
  std::string body;
  bool negative = false;
  if (!std::isfinite(value)) {
    body = std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    // The wider of width and text is passed, since PadLeft would otherwise cut leading characters.
    return PadLeft(body, width < static_cast<int>(body.size()) ? static_cast<int>(body.size()) : width);
  }
  double magnitude = std::fabs(value);
  // Zero is kept out so that it takes the branch below that gives no minus sign, even for negative
  // zero.
  if (value != 0 && magnitude < 1e15 && magnitude == std::floor(magnitude)) {
    // A whole number of at most fifteen digits: those are its significant digits, so
    // nothing is rounded and its own digits are the integer part.
    char whole[24];
    auto written = std::to_chars(whole, whole + sizeof whole, static_cast<uint64_t>(magnitude));
    body.reserve(static_cast<size_t>(written.ptr - whole) + static_cast<size_t>(decimals) + 2);
    if (value < 0) body.push_back('-');
    body.append(whole, written.ptr);
    if (decimals > 0) {
      body.push_back('.');
      body.append(static_cast<size_t>(decimals), '0');
    }
    return PadLeft(body, width < static_cast<int>(body.size()) ? static_cast<int>(body.size()) : width);
  }
  if (value != 0) {
    // Fifteen significant digits, d.dddddddddddddde+XX, whatever the locale says.
    char buf[40];
    // At most 21 characters are written (16 for the digits and point, 5 for an exponent such as
    // e+308), so the closing NUL fits.
    auto written = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    *written.ptr = '\0';
    negative = value < 0;
    std::string mantissa;
    for (const char* p = buf; *p && *p != 'e'; ++p) {
      if (*p != '.') mantissa.push_back(*p);
    }
    int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    // The value is 0.mantissa x 10^(exponent + 1); lay it out as integer digits of
    // (value x 10^decimals), keeping one more digit for rounding.
    int pointAt = exponent + 1;  // digits of mantissa before the decimal point
    // For 2.675 with 2 decimals the mantissa is 267500000000000 and pointAt 1, so keep is 3: "267"
    // stays, the next digit 5 rounds it to "268", and the point makes it "2.68".
    int keep = pointAt + decimals; // mantissa digits that stay
    std::string digits;
    bool roundUp = false;
    // The value is then below a tenth of the last shown place, so it cannot round up: 0.004 with 1
    // decimal has keep -1.
    if (keep < 0) {
      digits = "0";
    } else {
      if (keep <= static_cast<int>(mantissa.size())) {
        digits = mantissa.substr(0, static_cast<size_t>(keep));
        roundUp = keep < static_cast<int>(mantissa.size()) && mantissa[static_cast<size_t>(keep)] >= '5';
      } else {
        // Places beyond the fifteen digits become zeros: 1234567890123456 prints as
        // 1234567890123460.
        digits = mantissa + std::string(static_cast<size_t>(keep) - mantissa.size(), '0');
      }
      // With keep 0 no digit stays but the first may still round: 0.5 with 0 decimals goes from
      // "0" to "1".
      if (digits.empty()) digits = "0";
      if (roundUp) IncrementDigits(digits);
    }
    // At least decimals + 1 digits, so there is a digit before the point.
    if (digits.size() < static_cast<size_t>(decimals) + 1) {
      digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
    }
    body = digits;
  } else {
    body = std::string(static_cast<size_t>(decimals) + 1, '0');
  }
  // Tested after rounding, so -0.001 with 2 decimals gives "0.00" without a minus.
  if (body.find_first_not_of('0') == std::string::npos) negative = false;
  if (decimals > 0) body.insert(body.size() - static_cast<size_t>(decimals), 1, '.');
  if (negative) body.insert(body.begin(), '-');
  return PadLeft(body, width < static_cast<int>(body.size()) ? static_cast<int>(body.size()) : width);
}

std::string IntToText(int32_t value, int width) {
  if (width > kMaxShort) width = kMaxShort;
  std::string body = std::to_string(value);
  return PadLeft(body, width < static_cast<int>(body.size()) ? static_cast<int>(body.size()) : width);
}

std::string LogicalToText(bool value) { return value ? "T" : "F"; }

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The position of the first character that is not a space.
size_t SkipSpaces(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

}  // namespace

double TextToReal(std::string_view text) {
  size_t i = SkipSpaces(text);
  size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t intDigits = 0, fracDigits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++intDigits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++fracDigits;
  }
  // One digit on either side of the point is enough, so "5." and ".5" pass, while "." and "e5" do
  // not.
  if (intDigits + fracDigits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++expDigits;
    if (expDigits == 0) return 0;
  }
  if (i != text.size()) return 0;
  // from_chars ignores the locale but takes no plus sign.
  const char* first = text.data() + start;
  const char* last = text.data() + i;
  bool negative = *first == '-';
  // The minus is taken off along with the plus and put back on the result.
  if (*first == '+' || *first == '-') ++first;
  double value = 0;
  auto parsed = std::from_chars(first, last, value, std::chars_format::general);
  // A well-formed number can still be out of range, such as 1e400; it also reads as 0.
  if (parsed.ec != std::errc() || parsed.ptr != last || !std::isfinite(value)) return 0;
  return negative ? -value : value;
}

bool ParseInt(std::string_view text, int32_t& value) {
  value = 0;
  size_t i = SkipSpaces(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
    v = v * 10 + (text[i] - '0');
    // One above the largest value is let through because -2147483648 needs it before the sign is
    // applied; checking at each digit also keeps v from overflowing on long input.
    if (v > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return false;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) return false;
  value = static_cast<int32_t>(v);
  return true;
}

int32_t TextToInt(std::string_view text) {
  int32_t value;
  // A result of 0 may mean the number 0 or a refused text; ParseInt tells them apart.
  return ParseInt(text, value) ? value : 0;
}

bool TextToLogical(std::string_view text) {
  // Longer words are false, "True" and "Yes" included.
  return text.size() == 1 && (text[0] == 'T' || text[0] == 't' || text[0] == 'Y' || text[0] == 'y');
}

}  // namespace kade
