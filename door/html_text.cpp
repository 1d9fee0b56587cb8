/*
 * Escapes text for HTML in one pass, converting CP437 to UTF-8 first.
 */
#include "door/html_text.h"

#include "platform/codepage/cp437.h"

namespace kade {

std::string HtmlEscape(std::string_view utf8) {
  std::string out;
  // Only a minimum, since '&' alone grows from 1 byte to 5.
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      // Multi-byte UTF-8 passes intact, its bytes all being 0x80 or above.
      default:
        out += c;
    }
  }
  return out;
}

std::string HtmlFromCp437(std::string_view cp437) { return HtmlEscape(codepage::Cp437ToUtf8(cp437)); }

}  // namespace kade
