// kadehc: the help compiler. Builds a help file (KADEHLP.HLP, EXTRACT.HLP) from a help
// source in resources/, and shows a built file as text.
//
//   kadehc SOURCE OUTPUT [--require LIST]   compile; LIST ("0-2,4-21,23,24") names the
//                                           help contexts the program uses, each of which
//                                           must have a topic
//   kadehc --dump FILE [WIDTH]              write every topic of FILE laid out for WIDTH
//                                           columns (default 76), references marked {..}
//
// The source language is described in tv/helpcompile.h and the file layout in
// docs/formats/hlp.md. Errors name the source line and end the compiler with exit code 1;
// nothing is written then. The output is written aside and renamed into place.
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/atomicfile.h"
#include "platform/runtime/runtime.h"
#include "tv/bufstream.h"
#include "tv/helpcompile.h"
#include "tv/helpfile.h"

namespace {

using namespace kade::tv;

bool ReadSource(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  return true;
}

int Compile(const char* source, const char* output, const char* require) {
  std::string text;
  if (!ReadSource(source, text)) {
    std::fprintf(stderr, "kadehc: cannot read %s\n", source);
    return 1;
  }
  HelpSource help;
  std::vector<std::string> errors;
  CompileHelpSource(text, source, help, errors);
  if (require) {
    std::set<uint16_t> wanted;
    if (!ParseContextList(require, wanted)) {
      std::fprintf(stderr, "kadehc: malformed context list: %s\n", require);
      return 2;
    }
    std::set<uint16_t> have(help.contexts.begin(), help.contexts.end());
    for (uint16_t c : wanted)
      if (!have.count(c)) errors.push_back(std::string(source) + ": help context " + std::to_string(c) + " has no topic");
  }
  if (!errors.empty()) {
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    return 1;
  }
  std::string bytes = EncodeHelpFile(help.topics, help.contexts, help.topicOf);
  kade::SetIoChecking(false);
  uint16_t code = kade::WriteWholeFile(output, bytes);
  if (code != 0) {
    std::fprintf(stderr, "kadehc: cannot write %s (DOS error %u)\n", output, code);
    return 1;
  }
  return 0;
}

int Dump(const char* file, int width) {
  auto stream = std::make_unique<TBufStream>(file, StreamMode::kOpenRead, 4096);
  THelpFile help(std::move(stream));
  if (!help.ok()) {
    std::fprintf(stderr, "kadehc: %s is not a readable help file (status %d)\n", file, help.status());
    return 1;
  }
  for (uint16_t c : help.Contexts()) {
    std::printf("=== context %u\n", c);
    std::vector<std::string> lines;
    std::vector<HelpRefPlace> places;
    help.GetTopic(c).Layout(width, lines, places);
    for (int i = static_cast<int>(places.size()) - 1; i >= 0; --i) {
      const HelpRefPlace& p = places[i];
      std::string& l = lines[p.line];
      l.insert(p.column + p.length, "}" + std::to_string(p.target));
      l.insert(p.column, "{");
    }
    for (const std::string& l : lines) std::printf("%s\n", l.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--dump") return Dump(argv[2], argc >= 4 ? std::atoi(argv[3]) : 76);
  if (argc == 3) return Compile(argv[1], argv[2], nullptr);
  if (argc == 5 && std::string(argv[3]) == "--require") return Compile(argv[1], argv[2], argv[4]);
  std::fprintf(stderr, "usage: kadehc SOURCE OUTPUT [--require LIST]\n       kadehc --dump FILE [WIDTH]\n");
  return 2;
}
