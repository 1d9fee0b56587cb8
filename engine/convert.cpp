#include "engine/convert.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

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

// The text right-aligned in width, or as it is when it is as wide or wider.
std::string Widened(std::string text, int width) {
  if (width > static_cast<int>(text.size())) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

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

std::string detail::RealToTextBySignificantDigits(double value, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxShort) decimals = kMaxShort;
  if (width > kMaxShort) width = kMaxShort;
  std::string body;
  bool negative = false;
  if (!std::isfinite(value)) {
    body = std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    return Widened(std::move(body), width);
  }
  double magnitude = std::fabs(value);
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
    return Widened(std::move(body), width);
  }
  if (value != 0) {
    // Fifteen significant digits, d.dddddddddddddde+XX, whatever the locale says.
    char buf[40];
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
    int pointAt = exponent + 1;     // digits of mantissa before the decimal point
    int keep = pointAt + decimals;  // mantissa digits that stay
    std::string digits;
    bool roundUp = false;
    if (keep < 0) {
      digits = "0";
    } else {
      if (keep <= static_cast<int>(mantissa.size())) {
        digits = mantissa.substr(0, static_cast<size_t>(keep));
        roundUp = keep < static_cast<int>(mantissa.size()) && mantissa[static_cast<size_t>(keep)] >= '5';
      } else {
        digits = mantissa + std::string(static_cast<size_t>(keep) - mantissa.size(), '0');
      }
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
  if (body.find_first_not_of('0') == std::string::npos) negative = false;
  if (decimals > 0) body.insert(body.size() - static_cast<size_t>(decimals), 1, '.');
  if (negative) body.insert(body.begin(), '-');
  return Widened(std::move(body), width);
}

namespace {

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint64_t kWholePowersOfTen[] = {1ull,
                                          10ull,
                                          100ull,
                                          1000ull,
                                          10000ull,
                                          100000ull,
                                          1000000ull,
                                          10000000ull,
                                          100000000ull,
                                          1000000000ull,
                                          10000000000ull,
                                          100000000000ull,
                                          1000000000000ull,
                                          10000000000000ull,
                                          100000000000000ull,
                                          1000000000000000ull,
                                          10000000000000000ull,
                                          100000000000000000ull,
                                          1000000000000000000ull};

// The digits of the general case below as one number, worked out in fixed point: the
// fifteen significant digits of magnitude are the product magnitude x 10^k rounded to a whole
// number, for the k that gives fifteen digits (10^k is exact up to 10^22, and the product
// is off by at most 1/16). False where that cannot be told for sure, because the product
// lies near a half, its rounding reaches sixteen digits, or the number does not fit: the
// general case decides then.
bool FixedPointDigits(double magnitude, int decimals, uint64_t& digits) {
  if (!(magnitude >= 1e-8 && magnitude < 1e15)) return false;
  // The place of the first significant digit; a guess one off shows in the mantissa below.
  int exponent = magnitude >= 1 ? 0 : -8;
  while (exponent < 14 && magnitude >= (exponent >= -1 ? kPowersOfTen[exponent + 1] : 1 / kPowersOfTen[-exponent - 1]))
    ++exponent;
  const int k = 14 - exponent;
  if (k < 0 || k > 22) return false;
  const double product = magnitude * kPowersOfTen[k];
  // The product is below 10^16 < 2^53: its whole part as an integer is exact.
  const double whole = static_cast<double>(static_cast<uint64_t>(product)), fraction = product - whole;
  if (fraction > 0.25 && fraction < 0.75) return false;
  const uint64_t mantissa = static_cast<uint64_t>(whole) + (fraction >= 0.75 ? 1 : 0);
  if (mantissa < kWholePowersOfTen[14] || mantissa >= kWholePowersOfTen[15]) return false;
  const int keep = 15 - k + decimals;  // mantissa digits that stay
  if (keep < 0) {
    digits = 0;
  } else if (keep <= 15) {
    // mantissa / 10^drop, rounded half up: divisions by constants, which the compiler turns
    // into multiplications.
    auto rounded = [mantissa]<uint64_t kDivisor>() {
      const uint64_t whole = mantissa / kDivisor;
      return whole + (kDivisor > 1 && mantissa - whole * kDivisor >= kDivisor / 2 ? 1 : 0);
    };
    switch (15 - keep) {
      case 0: digits = mantissa; break;
      case 1: digits = rounded.operator()<10ull>(); break;
      case 2: digits = rounded.operator()<100ull>(); break;
      case 3: digits = rounded.operator()<1000ull>(); break;
      case 4: digits = rounded.operator()<10000ull>(); break;
      case 5: digits = rounded.operator()<100000ull>(); break;
      case 6: digits = rounded.operator()<1000000ull>(); break;
      case 7: digits = rounded.operator()<10000000ull>(); break;
      case 8: digits = rounded.operator()<100000000ull>(); break;
      case 9: digits = rounded.operator()<1000000000ull>(); break;
      case 10: digits = rounded.operator()<10000000000ull>(); break;
      case 11: digits = rounded.operator()<100000000000ull>(); break;
      case 12: digits = rounded.operator()<1000000000000ull>(); break;
      case 13: digits = rounded.operator()<10000000000000ull>(); break;
      case 14: digits = rounded.operator()<100000000000000ull>(); break;
      default: digits = rounded.operator()<1000000000000000ull>(); break;
    }
  } else {
    if (keep - 15 > 3) return false;
    digits = mantissa * kWholePowersOfTen[keep - 15];
  }
  return true;
}

}  // namespace

std::string_view RealToText(double value, int decimals, RealTextRoom& room) {
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxShort) decimals = kMaxShort;
  const double magnitude = std::fabs(value);
  // Digits of the value times 10^decimals as one whole number, where fixed point tells them
  // for sure; the same digits the general conversion below works out.
  uint64_t fixed = 0;
  bool known = false;
  if (decimals <= 16 && std::isfinite(value)) {
    if (value == 0) {
      known = true;  // and fixed stays 0
    } else if (magnitude < 1e15 && static_cast<double>(static_cast<uint64_t>(magnitude)) == magnitude) {
      // A whole number of at most fifteen digits keeps them all; its decimals are zeros.
      char* at = room.bytes;
      if (value < 0) *at++ = '-';
      at = std::to_chars(at, room.bytes + sizeof room.bytes, static_cast<uint64_t>(magnitude)).ptr;
      if (decimals > 0) {
        *at++ = '.';
        std::memset(at, '0', static_cast<size_t>(decimals));
        at += decimals;
      }
      return std::string_view(room.bytes, static_cast<size_t>(at - room.bytes));
    } else {
      known = FixedPointDigits(magnitude, decimals, fixed);
    }
  }
  if (!known) {
    room.spill = detail::RealToTextBySignificantDigits(value, 0, decimals);
    return room.spill;
  }
  // The digits (at least decimals + 1), the point, the sign.
  char digits[24];
  size_t count = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, fixed).ptr - digits);
  const size_t least = static_cast<size_t>(decimals) + 1;
  char* at = room.bytes;
  if (value < 0 && fixed != 0) *at++ = '-';
  const size_t zeros = count < least ? least - count : 0;  // leading zeros the digits lack
  char padded[48];
  std::memset(padded, '0', zeros);
  std::memcpy(padded + zeros, digits, count);
  const size_t integerDigits = count + zeros - static_cast<size_t>(decimals);
  std::memcpy(at, padded, integerDigits);
  at += integerDigits;
  if (decimals > 0) {
    *at++ = '.';
    std::memcpy(at, padded + integerDigits, static_cast<size_t>(decimals));
    at += decimals;
  }
  return std::string_view(room.bytes, static_cast<size_t>(at - room.bytes));
}

std::string RealToText(double value, int width, int decimals) {
  if (width > kMaxShort) width = kMaxShort;
  RealTextRoom room;
  return Widened(std::string(RealToText(value, decimals, room)), width);
}

std::string IntToText(int32_t value, int width) {
  if (width > kMaxShort) width = kMaxShort;
  std::string body = std::to_string(value);
  return Widened(std::move(body), width);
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
  // Fixed point of one to fifteen digits: the digits as a whole number and the power of ten
  // are both exact doubles, so their quotient is the nearest double to the text, as the
  // general reading gives it.
  size_t i = SkipSpaces(text);
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  uint64_t digits = 0;
  size_t count = 0, fraction = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      digits = digits * 10 + static_cast<uint64_t>(c - '0');
      ++count;
      if (point) ++fraction;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (i != text.size() || count == 0 || count > 15) return detail::TextToRealGeneral(text);
  const double value = static_cast<double>(digits) / kPowersOfTen[fraction];
  return negative ? -value : value;
}

double detail::TextToRealGeneral(std::string_view text) {
  double value = 0;
  ParseReal(text, value);
  return value;
}

bool ParseReal(std::string_view text, double& result) {
  result = 0;
  size_t i = SkipSpaces(text);
  size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t intDigits = 0, fracDigits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++intDigits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++fracDigits;
  }
  if (intDigits + fracDigits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != text.size()) return false;
  // from_chars ignores the locale but takes no plus sign.
  const char* first = text.data() + start;
  const char* last = text.data() + i;
  bool negative = *first == '-';
  if (*first == '+' || *first == '-') ++first;
  double value = 0;
  auto parsed = std::from_chars(first, last, value, std::chars_format::general);
  if (parsed.ec != std::errc() || parsed.ptr != last || !std::isfinite(value)) return false;
  result = negative ? -value : value;
  return true;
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
