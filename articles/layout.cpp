/*
 * Reads a table's number and name out of DOS file names, and turns numbers into text that fits a
 * fixed-width numeric field.
 */
#include "articles/layout.h"

#include "engine/convert.h"
#include "platform/dos/dos.h"

namespace kade {

std::optional<int> DatabaseNumber(std::string_view fileName) {
  std::string dir, file;
  dos::SplitName(fileName, dir, file);
  // The length test comes first, so indexes 0 to 5 below exist; a bare DBF001 without a dot passes
  // too.
  if (file.size() < 6 || (file.size() > 6 && file[6] != '.')) return std::nullopt;
  for (int i = 0; i < 3; ++i) {
    char c = file[static_cast<size_t>(i)];
    if ((c | 0x20) != "dbf"[i]) return std::nullopt;
  }
  int number = 0;
  for (size_t i = 3; i < 6; ++i) {
    char c = file[i];
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

std::string TableNameOf(std::string_view fileName) {
  std::string dir, file;
  dos::SplitName(fileName, dir, file);
  auto dot = file.find('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

double StoredNumber::Value() const { return TextToReal(text); }

StoredNumber FitNumber(double value, int length, int decimals) {
  const std::size_t places = static_cast<std::size_t>(length);
  for (int d = decimals; d >= 0; --d) {
    std::string text = RealToText(value, length, d);
    if (text.size() <= places) return {std::move(text), d, true};
  }
  // Reached when the value is too wide even without decimals. With `decimals` at least 0, the loop
  // has already found this text longer than the field, so the subtraction cannot wrap.
  std::string text = RealToText(value, length, decimals);
  return {text.substr(text.size() - places), decimals, false};
}

}  // namespace kade
