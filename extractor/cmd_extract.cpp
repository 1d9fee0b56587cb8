#include <cstdio>

#include "extractor/batch.h"

namespace kade {

int BatchExtractDoor(const std::vector<std::string>&) {
  std::fputs("kadeext: door extraction is not available in this build\n", stderr);
  return 1;
}

int BatchExtractXarvo(const std::vector<std::string>&) {
  std::fputs("kadeext: Xarvo extraction is not available in this build\n", stderr);
  return 1;
}

}  // namespace kade
