#include <cstdio>

#include "manager/batch.h"

namespace kade {

int BatchStats(const std::vector<std::string>&) {
  std::fputs("kademgr: the stats command is not available in this build\n", stderr);
  return 1;
}

}  // namespace kade
