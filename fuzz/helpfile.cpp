// Reads an arbitrary byte string as a help file: the index, every topic, and each topic's
// layout at a few widths; then compiles the same bytes as a help source. Nothing may crash
// or hang; a refused file or source is fine.
#include "tv/helpfile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "tv/bufstream.h"
#include "tv/helpcompile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kade::tv;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  THelpFile file(std::make_unique<TMemoryStream>(bytes));
  for (uint16_t context : file.Contexts()) {
    THelpTopic topic = file.GetTopic(context);
    for (int width : {1, 7, 48}) {
      std::vector<std::string> lines;
      std::vector<HelpRefPlace> places;
      topic.Layout(width, lines, places);
      for (const HelpRefPlace& p : places)
        if (p.line < 0 || static_cast<size_t>(p.line) >= lines.size()) __builtin_trap();
    }
  }
  HelpSource source;
  std::vector<std::string> errors;
  CompileHelpSource(bytes, "fuzz", source, errors);
  return 0;
}
