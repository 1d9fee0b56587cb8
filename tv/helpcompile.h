// The help source language, compiled by tools/kadehc into a help file (helpfile.h).
//
// A source is CP437 text, read line by line:
//
//   ; a comment (a ';' in the first column; the line is ignored)
//   .topic Name=4            starts the topic of help context 4, called Name in references
//   .topic Other=17,23       one topic shown for several contexts
//   Text lines that start with a letter or sign are joined into one paragraph that the
//   help window flows into its width.
//    A line that starts with a blank is one screen line, shown as written without that
//    first blank (further blanks indent it).
//   An empty line ends a paragraph and leaves an empty line.
//
// A cross-reference is written {shown text:Name}, or {Name} when the shown text is the
// topic's name; "{{" is a literal brace. Names are letters, digits and '_', compared
// without regard to case. Text before the first .topic line (other than comments and empty
// lines) is an error. Every error names its line; nothing is built when there is one.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tv/helpfile.h"

namespace kade::tv {

struct HelpSource {
  std::vector<THelpTopic> topics;
  std::vector<std::string> names;  // the name of each topic
  std::vector<uint16_t> contexts;  // every context ...
  std::vector<size_t> topicOf;     // ... and the topic that shows it
};

// Compiles source (named sourceName in messages). Returns false and fills errors
// ("NAME:LINE: message") when the source is wrong.
bool CompileHelpSource(std::string_view source, std::string_view sourceName, HelpSource& out,
                       std::vector<std::string>& errors);

// Parses a context list such as "0-2,4-21,23,24"; false for a malformed list.
bool ParseContextList(std::string_view list, std::set<uint16_t>& out);

}  // namespace kade::tv
