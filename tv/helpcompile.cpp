/*
 * Turns help source text into topics, their names and a table of contexts, and parses lists of
 * context numbers. Run hands each line to Line, which opens topics, adds fixed lines at once and
 * gathers flowing text in raw_ until EndParagraph makes a paragraph of it. AddText takes the
 * references out of the text and queues them, because a reference may name a topic that comes
 * later; Resolve looks the names up once the whole source is read. Errors are added to a list and
 * the work goes on, so one run can report several, and success means that the list did not grow.
 */
#include "tv/helpcompile.h"

#include <cctype>
#include <map>

namespace kade::tv {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters for CP437 text: a char above 127 can be negative, and std::tolower is
  // undefined for such a value.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool IsName(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!IsNameChar(c)) return false;
  return true;
}

// The limit of five characters keeps the sum at 99999 or less, so it cannot overflow; the last
// test then turns away 65536 to 99999. Signs and blanks fail, so callers trim first, and value may
// have changed even when the result is false.
bool ParseNumber(std::string_view s, uint32_t& value) {
  if (s.empty() || s.size() > 5) return false;
  value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return value <= 65535;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A reference waiting for the names of all topics to be known.
struct PendingRef {
  size_t topic;
  // The target in here stays 0; Resolve sets it in the copy it adds to the topic.
  HelpCrossRef ref;
  std::string name;
  size_t line;
};

class Compiler {
 public:
  Compiler(std::string_view name, HelpSource& out, std::vector<std::string>& errors)
      : sourceName_(name), out_(out), errors_(errors) {}

  void Run(std::string_view source) {
    size_t lineNo = 0;
    size_t pos = 0;
    // With <= a source that is empty or ends in a newline gives one more, empty line; the break
    // below ends the loop after it.
    while (pos <= source.size()) {
      size_t end = source.find('\n', pos);
      if (end == std::string_view::npos) end = source.size();
      std::string_view line = source.substr(pos, end - pos);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++lineNo;
      Line(line, lineNo);
      if (end == source.size()) break;
      pos = end + 1;
    }
    // No later line closes the last paragraph, and closing it can queue references, so this has to
    // come before Resolve.
    EndParagraph();
    DropTrailingEmptyLines();
    Resolve();
  }

 private:
  void Error(size_t line, const std::string& message) {
    errors_.push_back(std::string(sourceName_) + ":" + std::to_string(line) + ": " + message);
  }

  void Line(std::string_view line, size_t lineNo) {
    if (!line.empty() && line[0] == ';') return;
    if (line.substr(0, 7) == ".topic " || line == ".topic") {
      // Text still in raw_ belongs to the topic before. Current() is the last topic, so the text
      // must be written out before Topic adds another.
      EndParagraph();
      DropTrailingEmptyLines();
      Topic(Trim(line.substr(6)), lineNo);
      return;
    }
    if (!line.empty() && line[0] == '.') {
      Error(lineNo, "unknown directive (only .topic is known; start a text line with a blank to show a dot)");
      return;
    }
    if (Trim(line).empty()) {
      if (out_.topics.empty()) return;
      // Closing the paragraph first lets it count in the test below; otherwise the empty line
      // after a topic's first flowing paragraph would be dropped.
      EndParagraph();
      // Empty lines right after .topic are dropped, as are those at a topic's end.
      if (!Current().paragraphs.empty()) Current().paragraphs.push_back({false, {}});
      return;
    }
    if (out_.topics.empty()) {
      Error(lineNo, "text before the first .topic line");
      return;
    }
    if (line[0] == ' ' || line[0] == '\t') {
      EndParagraph();
      // The one blank that marks the line is not shown; further blanks indent it.
      HelpParagraph& fixed = Current().paragraphs.emplace_back(HelpParagraph{false, {}});
      AddText(fixed, Current().paragraphs.size() - 1, line.substr(1), lineNo);
      StripRight(Current().paragraphs.back().text);
      return;
    }
    // A flowing paragraph is collected whole first, so a reference may go on to the next line.
    if (!inParagraph_) {
      inParagraph_ = true;
      raw_.clear();
      // Messages about a flowing paragraph name its first line, since the joined text no longer
      // shows where the later lines began.
      rawLine_ = lineNo;
    } else {
      raw_ += ' ';
    }
    raw_ += Trim(line);
  }

  static void StripRight(std::string& s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  }

  // Appends a line's text to a paragraph, turning {text:name} into cross-references.
  void AddText(HelpParagraph& p, size_t paragraph, std::string_view text, size_t lineNo) {
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c == '\t') {
        p.text += ' ';
        continue;
      }
      if (c != '{') {
        p.text += c;
        continue;
      }
      // This test comes before the search for '}', so "a{{b" gives "a{b" and opens no reference.
      if (i + 1 < text.size() && text[i + 1] == '{') {
        p.text += '{';
        ++i;
        continue;
      }
      size_t close = text.find('}', i + 1);
      if (close == std::string_view::npos) {
        Error(lineNo, "'{' without '}' (a reference must end in its paragraph; write {{ for a brace)");
        return;
      }
      std::string_view inner = text.substr(i + 1, close - i - 1);
      std::string_view shown = inner, name = inner;
      // The last colon divides, so the shown text may hold colons itself: {Note: keys:Keys} shows
      // "Note: keys" and leads to Keys. Without a colon the whole inner text serves as both and is
      // not trimmed, so a blank in it is an error.
      size_t colon = inner.rfind(':');
      if (colon != std::string_view::npos) {
        shown = inner.substr(0, colon);
        name = Trim(inner.substr(colon + 1));
      }
      // The limits follow the fields of HelpCrossRef: length has 8 bits and offset 16, so the
      // casts below lose nothing of either.
      if (shown.empty() || shown.size() > 255) {
        Error(lineNo, "a reference needs a shown text of 1 to 255 characters");
      } else if (!IsName(name)) {
        Error(lineNo, "a reference's topic name may hold only letters, digits and '_': " + std::string(name));
      } else if (p.text.size() + shown.size() > 65535) {
        Error(lineNo, "paragraph too long");
      } else {
        PendingRef r;
        r.topic = out_.topics.size() - 1;
        r.ref.paragraph = static_cast<uint16_t>(paragraph);
        // The offset counts bytes of the finished text, so it is taken before the shown text is
        // appended. "See {the keys:Keys}" gives offset 4 and length 8.
        r.ref.offset = static_cast<uint16_t>(p.text.size());
        r.ref.length = static_cast<uint8_t>(shown.size());
        r.name = Lower(name);
        r.line = lineNo;
        pending_.push_back(r);
        p.text += shown;
      }
      // Goes on after the brace even when the reference was wrong, so later mistakes in the same
      // text are reported too.
      i = close;
    }
    if (p.text.size() > 65535) Error(lineNo, "paragraph too long (at most 65535 characters)");
    if (paragraph > 65535) Error(lineNo, "topic too long");
  }

  void Topic(std::string_view spec, size_t lineNo) {
    // The topic and its name are added before anything is checked. That keeps names in step with
    // topics, and the text after a faulty .topic line still has a topic to go to.
    out_.topics.emplace_back();
    size_t topic = out_.topics.size() - 1;
    size_t eq = spec.find('=');
    std::string_view name = eq == std::string_view::npos ? spec : Trim(spec.substr(0, eq));
    out_.names.emplace_back(name);
    if (eq == std::string_view::npos || !IsName(name)) {
      Error(lineNo, "write .topic Name=Number[,Number...]");
      return;
    }
    // emplace leaves an existing entry alone, so the first topic keeps the name; the contexts of
    // the second are still read and checked.
    if (!names_.emplace(Lower(name), topic).second) Error(lineNo, "topic name given twice: " + std::string(name));
    std::string_view list = Trim(spec.substr(eq + 1));
    bool any = false;
    while (!list.empty()) {
      size_t comma = list.find(',');
      std::string_view item = Trim(list.substr(0, comma));
      uint32_t value = 0;
      if (!ParseNumber(item, value)) {
        Error(lineNo, "a help context is a number from 0 to 65535: " + std::string(item));
      } else if (!contextLine_.emplace(value, lineNo).second) {
        Error(lineNo, "help context " + std::to_string(value) + " already has a topic (line " +
                          std::to_string(contextLine_[value]) + ")");
      } else {
        // These two lists grow together: contexts[i] is shown by topic topicOf[i]. If the second
        // topic is written Other=17,23, both 17 and 23 are added with topic index 1.
        out_.contexts.push_back(static_cast<uint16_t>(value));
        out_.topicOf.push_back(topic);
        any = true;
      }
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
    if (!any) Error(lineNo, "the topic has no help context");
  }

  // Does nothing when no text is being collected, so it can be called at each possible end.
  // inParagraph_ is set only after a topic exists, which makes Current() valid here.
  void EndParagraph() {
    if (!inParagraph_) return;
    inParagraph_ = false;
    HelpParagraph& p = Current().paragraphs.emplace_back(HelpParagraph{true, {}});
    AddText(p, Current().paragraphs.size() - 1, raw_, rawLine_);
  }

  // Line adds an empty paragraph before it is known whether more text follows; the ones that turn
  // out to be last are taken off here.
  void DropTrailingEmptyLines() {
    if (out_.topics.empty()) return;
    auto& ps = Current().paragraphs;
    while (!ps.empty() && !ps.back().wrap && ps.back().text.empty()) ps.pop_back();
  }

  void Resolve() {
    for (const PendingRef& r : pending_) {
      auto it = names_.find(r.name);
      if (it == names_.end()) {
        Error(r.line, "reference to an unknown topic: " + r.name);
        continue;
      }
      // A topic shown for several contexts is reached through its first one.
      size_t target = it->second;
      // Contexts stand in source order, so a reference to a topic written Other=17,23 gets target
      // 17. A topic without any context adds no reference, and Topic has already reported it.
      for (size_t i = 0; i < out_.contexts.size(); ++i) {
        if (out_.topicOf[i] == target) {
          HelpCrossRef ref = r.ref;
          ref.target = out_.contexts[i];
          out_.topics[r.topic].crossRefs.push_back(ref);
          break;
        }
      }
    }
    // Runs after the trailing empty lines are gone, so a topic of nothing but empty lines counts
    // as having no text.
    for (size_t t = 0; t < out_.topics.size(); ++t)
      if (out_.topics[t].paragraphs.empty())
        errors_.push_back(std::string(sourceName_) + ": topic " + out_.names[t] + " has no text");
  }

  THelpTopic& Current() { return out_.topics.back(); }

  std::string_view sourceName_;
  HelpSource& out_;
  std::vector<std::string>& errors_;
  std::map<std::string, size_t> names_;
  std::map<uint32_t, size_t> contextLine_;
  std::vector<PendingRef> pending_;
  bool inParagraph_ = false;
  std::string raw_;     // the flowing paragraph being collected
  size_t rawLine_ = 0;  // the line it starts on
};

}  // namespace

bool CompileHelpSource(std::string_view source, std::string_view sourceName, HelpSource& out,
                       std::vector<std::string>& errors) {
  out = HelpSource{};
  // The caller's list may already hold messages; only those added from here on decide the result.
  size_t before = errors.size();
  Compiler(sourceName, out, errors).Run(source);
  if (out.topics.empty() && errors.size() == before)
    errors.push_back(std::string(sourceName) + ": the source holds no topic");
  return errors.size() == before;
}

// Adds to out without clearing it, and items before a malformed one stay in it when the result is
// false. An empty list is valid and adds nothing; "0-2" adds 0, 1 and 2, while "5-3" fails.
bool ParseContextList(std::string_view list, std::set<uint16_t>& out) {
  while (!list.empty()) {
    size_t comma = list.find(',');
    std::string_view item = Trim(list.substr(0, comma));
    size_t dash = item.find('-');
    uint32_t from = 0, to = 0;
    if (dash == std::string_view::npos) {
      if (!ParseNumber(item, from)) return false;
      to = from;
    } else if (!ParseNumber(Trim(item.substr(0, dash)), from) || !ParseNumber(Trim(item.substr(dash + 1)), to) ||
               to < from) {
      return false;
    }
    // The counter is wider than the contexts: a 16-bit one would wrap from 65535 to 0 and the loop
    // would not end.
    for (uint32_t c = from; c <= to; ++c) out.insert(static_cast<uint16_t>(c));
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return true;
}

}  // namespace kade::tv
