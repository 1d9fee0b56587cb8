// tvrc: the resource compiler. Builds a resource file holding one string list under the
// name "Strings" from a text source, and shows the string list of a built file.
//
//   tvrc SOURCE OUTPUT [--header HEADER]
//                          compile SOURCE (resources/kademgr.txt) into OUTPUT (KADEMGR.TVR);
//                          with --header also write HEADER, a C++ header that gives every
//                          named key its name (kade::res::Name)
//   tvrc --dump FILE       write every key and text of FILE's string list to stdout
//
// The source is CP437 text, one entry a line: a decimal key (0 to 65535), optionally a colon
// and the key's name (letters, digits, '_', not starting with a digit), blanks, and the
// text up to the end of the line (trailing blanks dropped). A text in double quotes keeps
// its blanks. In both forms \\ is a backslash, \" a quote and \xHH the byte HH. Empty lines
// and lines whose first non-blank character is '#' are comments. A key given twice, a text
// longer than 255 bytes or a malformed line stops the compiler with the line's number and
// exit code 1; nothing is written then. The output is written to a temporary file beside it
// and renamed into place, so a failed build never leaves half a resource file.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/runtime/runtime.h"
#include "tv/bufstream.h"
#include "tv/resfile.h"
#include "tv/strlist.h"

namespace {

using kade::tv::TStrListMaker;

struct SourceError {
  std::size_t line;
  std::string message;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns the escapes of a text into bytes; returns false with a message for a bad escape.
bool Unescape(std::string_view text, bool quoted, std::string& out, std::string& message) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted && c == '"') {
      message = "a quote inside a quoted text must be written \\\"";
      return false;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i + 1 >= text.size()) {
      message = "the text ends with a lone backslash (write \\\\ for one)";
      return false;
    }
    char e = text[++i];
    if (e == '\\' || e == '"') {
      out += e;
    } else if (e == 'x' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      message = std::string("unknown escape \\") + e + " (use \\\\, \\\" or \\xHH)";
      return false;
    }
  }
  return true;
}

// Parses the source into the maker. Returns false with the first error.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool ParseSource(const std::string& source, TStrListMaker& maker, std::map<std::string, uint16_t>& names,
                 SourceError& error) {
  std::map<uint32_t, std::size_t> lineOfKey;
  std::istringstream in(source);
  std::string line;
  std::size_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size() || line[i] == '#') continue;
    std::size_t keyStart = i;
    uint32_t key = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && key <= 65535) key = key * 10 + (line[i++] - '0');
    std::string name;
    if (i != keyStart && key <= 65535 && i < line.size() && line[i] == ':') {
      const std::size_t nameStart = ++i;
      while (i < line.size() && IsNameChar(line[i])) ++i;
      name = line.substr(nameStart, i - nameStart);
      if (name.empty() || (name[0] >= '0' && name[0] <= '9')) {
        error = {number, "a key's name after the colon is letters, digits and '_', not starting with a digit"};
        return false;
      }
    }
    if (i == keyStart || key > 65535 || (i < line.size() && !IsBlank(line[i]))) {
      error = {number, "expected a key from 0 to 65535 followed by its text"};
      return false;
    }
    while (i < line.size() && IsBlank(line[i])) ++i;
    std::string_view text(line);
    text = text.substr(i);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    if (text.empty()) {
      error = {number, "key " + std::to_string(key) + " has no text (write \"\" for an empty text)"};
      return false;
    }
    bool quoted = text.front() == '"';
    if (quoted) {
      if (text.size() < 2 || text.back() != '"') {
        error = {number, "a text that starts with a quote must end with one"};
        return false;
      }
      text = text.substr(1, text.size() - 2);
    }
    std::string bytes, message;
    if (!Unescape(text, quoted, bytes, message)) {
      error = {number, message};
      return false;
    }
    if (bytes.size() > 255) {
      error = {number, "the text of key " + std::to_string(key) + " is " + std::to_string(bytes.size()) +
                           " bytes long; at most 255 fit"};
      return false;
    }
    auto [it, fresh] = lineOfKey.emplace(key, number);
    if (!fresh) {
      error = {number, "key " + std::to_string(key) + " is already defined in line " + std::to_string(it->second)};
      return false;
    }
    if (!name.empty() && !names.emplace(name, static_cast<uint16_t>(key)).second) {
      error = {number, "the name " + name + " is already given to key " + std::to_string(names[name])};
      return false;
    }
    maker.Put(static_cast<uint16_t>(key), bytes);
  }
  return true;
}

// The header of the named keys, so that code names a text instead of its number.
std::string NamesHeader(const std::string& sourcePath, const std::map<std::string, uint16_t>& names) {
  std::string out = "// Generated by tvrc from " + std::filesystem::path(sourcePath).filename().string() +
                    ": the names of its keys. Do not edit.\n#pragma once\n\n#include <cstdint>\n\n"
                    "namespace kade::res {\n\n";
  for (const auto& [name, key] : names)
    out += "inline constexpr uint16_t " + name + " = " + std::to_string(key) + ";\n";
  return out + "\n}  // namespace kade::res\n";
}

// Writes text to path through a temporary file beside it; false with a message on failure.
bool WriteAside(const std::string& path, const std::string& bytes) {
  std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "tvrc: cannot write %s: %s\n", temp.c_str(), std::strerror(errno));
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::fprintf(stderr, "tvrc: cannot move %s to %s: %s\n", temp.c_str(), path.c_str(), ec.message().c_str());
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

bool ReadHostFile(const std::string& path, std::string& bytes) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  bytes = s.str();
  return true;
}

int Compile(const std::string& sourcePath, const std::string& outputPath, const std::string& headerPath) {
  std::string source;
  if (!ReadHostFile(sourcePath, source)) {
    std::fprintf(stderr, "tvrc: cannot read %s: %s\n", sourcePath.c_str(), std::strerror(errno));
    return 1;
  }
  TStrListMaker maker;
  std::map<std::string, uint16_t> names;
  SourceError error;
  if (!ParseSource(source, maker, names, error)) {
    std::fprintf(stderr, "%s:%zu: %s\n", sourcePath.c_str(), error.line, error.message.c_str());
    return 1;
  }
  kade::tv::RegisterStringListType();
  auto memory = std::make_unique<kade::tv::TMemoryStream>();
  kade::tv::TMemoryStream* image = memory.get();
  std::string bytes;
  {
    kade::tv::TResourceFile file(std::move(memory), kade::tv::ResourceMode::kBuild);
    file.Put(&maker, "Strings");
    file.Flush();
    if (!image->ok()) {
      std::fprintf(stderr, "tvrc: building the resource file failed (%s)\n",
                   kade::tv::StreamErrorLine(image->status(), image->errorInfo()).c_str());
      return 1;
    }
    bytes = image->data();
  }
  if (!WriteAside(outputPath, bytes)) return 1;
  // The header is rewritten only when it changes, so the code that includes it is not
  // rebuilt for a changed text.
  if (!headerPath.empty()) {
    const std::string header = NamesHeader(sourcePath, names);
    std::string old;
    if ((!ReadHostFile(headerPath, old) || old != header) && !WriteAside(headerPath, header)) return 1;
  }
  std::printf("tvrc: %s: %zu texts\n", outputPath.c_str(), maker.Count());
  return 0;
}

// Shows a text with its escapes, so the output can be compiled again.
std::string Escaped(const std::string& text) {
  std::string out;
  bool quote = text.empty() || IsBlank(text.front()) || IsBlank(text.back()) || text.front() == '"';
  for (unsigned char c : text) {
    if (c == '\\' || (quote && c == '"')) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c == 127) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return quote ? "\"" + out + "\"" : out;
}

int Dump(const std::string& path) {
  std::string bytes;
  if (!ReadHostFile(path, bytes)) {
    std::fprintf(stderr, "tvrc: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
  }
  kade::tv::RegisterStringListType();
  kade::tv::TResourceFile file(std::make_unique<kade::tv::TMemoryStream>(std::move(bytes)));
  std::unique_ptr<kade::tv::TStringList> list = file.GetAs<kade::tv::TStringList>("Strings");
  if (!file.stream().ok()) {
    std::fprintf(stderr, "tvrc: %s: %s\n", path.c_str(),
                 kade::tv::StreamErrorLine(file.stream().status(), file.stream().errorInfo()).c_str());
    return 1;
  }
  if (!list) {
    std::fprintf(stderr, "tvrc: %s holds no string list under \"Strings\"\n", path.c_str());
    return 1;
  }
  for (uint16_t key : list->Keys()) std::printf("%u %s\n", key, Escaped(list->Get(key)).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--dump") == 0) return Dump(argv[2]);
  if (argc == 3 && argv[1][0] != '-') return Compile(argv[1], argv[2], "");
  if (argc == 5 && argv[1][0] != '-' && std::strcmp(argv[3], "--header") == 0)
    return Compile(argv[1], argv[2], argv[4]);
  std::fputs(
      "Usage: tvrc SOURCE OUTPUT [--header HEADER]\n"
      "                            compile a string-list source into a resource file\n"
      "       tvrc --dump FILE     list the string list of a resource file\n",
      stderr);
  return 2;
}
