// Texts for the HTML pages the tools write: every text from outside (the message base,
// KADE.CTL) reaches a page as text, never as markup.
#pragma once

#include <string>
#include <string_view>

namespace kade {

// UTF-8 text with &, <, >, " and ' as character references, safe in element content and
// in quoted attribute values alike.
std::string HtmlEscape(std::string_view utf8);

// A CP437 text converted to UTF-8 (every byte as its glyph, so no control character
// remains) and escaped as HtmlEscape does.
std::string HtmlFromCp437(std::string_view cp437);

}  // namespace kade
