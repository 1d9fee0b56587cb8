// The string and number conversions of the table engine: trimming, padding, cutting, fixed
// byte areas, and the text forms of reals, whole numbers and logicals.
//
// Texts are code page 437 bytes held in std::string (the engine's short strings). No
// conversion fails loudly: a text that is not a valid number reads as 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kade {

// Every letter a..z upper-cased; all other bytes unchanged.
std::string UpperText(std::string_view text);
// Removes leading / trailing space characters (only ' ').
std::string TrimLeading(std::string_view text);
std::string TrimTrailing(std::string_view text);

// Right-aligns in width: a shorter text gets spaces in front; a longer text keeps its last
// width characters. A width of 0 or below gives an empty text.
std::string PadLeft(std::string_view text, int width);
// Left-aligns: exactly width characters, the text followed by spaces, or its first width
// characters.
std::string PadRight(std::string_view text, int width);

// The count characters from the 1-based position start. A start of 0 or below is taken as
// 1, a start past the end gives "", and the count is cut at the end of the text.
std::string SubText(std::string_view text, int start, int count);

// The first size bytes of a fixed area, cut before the first NUL byte.
std::string NameFromArea(const void* area, std::size_t size);
// Fills the area with NUL bytes, then copies at most size characters of text into it.
void NameToArea(std::string_view text, void* area, std::size_t size);

// Fixed-point text of value with exactly decimals digits after the point (no point for 0
// decimals), a leading minus for negative values, right-aligned in width and wider when
// the value needs more room. The value is first taken to 15 significant digits (what a
// double holds reliably), then the last shown digit is rounded half away from zero, so
// 2.675 gives "2.68" and -0.5 with 0 decimals gives "-1". A value that rounds to zero has
// no minus. Negative decimals count as 0; width and decimals above 255 (the longest short
// string) count as 255.
std::string RealToText(double value, int width, int decimals);
// Room for the text of a number without padding, so a writer of many numbers makes no
// string for each: nearly every text fits `bytes`; the few the general conversion lays out
// go to `spill`.
struct RealTextRoom {
  char bytes[40];
  std::string spill;
};
// RealToText(value, 0, decimals), held in `room` (valid until its next use).
std::string_view RealToText(double value, int decimals, RealTextRoom& room);
// Decimal text right-aligned in width (wider when needed; a width above 255 counts as 255).
std::string IntToText(int32_t value, int width);
// "T" or "F".
std::string LogicalToText(bool value);

// The decimal value of text: leading spaces are skipped; then an optional sign, digits with
// an optional fraction, and an optional exponent (E or e, optional sign, digits); nothing
// may follow. 0 for anything else (an empty or all-blank text included).
double TextToReal(std::string_view text);
// The same reading, telling whether the text was a number in full.
bool ParseReal(std::string_view text, double& value);
// The value of text as a whole 32-bit number: leading spaces skipped, an optional sign,
// digits, nothing after them. 0 when not valid or out of range.
int32_t TextToInt(std::string_view text);
// The same reading, telling whether the text was a valid number (used by the date module).
bool ParseInt(std::string_view text, int32_t& value);
// True only for a one-character text "T", "t", "Y" or "y".
bool TextToLogical(std::string_view text);

namespace detail {
// The general forms behind RealToText and TextToReal, which take a faster way in fixed point
// wherever it gives the same result: RealToText through fifteen significant digits as text,
// TextToReal as the correctly rounded reading of the text.
std::string RealToTextBySignificantDigits(double value, int width, int decimals);
double TextToRealGeneral(std::string_view number);
}  // namespace detail

}  // namespace kade
