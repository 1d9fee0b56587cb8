#include <cstdio>

#include "manager/batch.h"

namespace kade {

int RunFullScreenManager(const char*) {
  std::fputs("kademgr: the full-screen manager is not available in this build\n", stderr);
  return 1;
}

}  // namespace kade
