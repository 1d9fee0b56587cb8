// Loaded into a program under test with LD_PRELOAD: when the program renames a file whose
// name ends in $KADE_TEST_STOP_AT_RENAME, the process is killed (SIGKILL) just before the
// rename, as a power cut or `kill -9` would stop it at that very point.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" int rename(const char* from, const char* to) {
  using Rename = int (*)(const char*, const char*);
  static Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
  const char* stop = std::getenv("KADE_TEST_STOP_AT_RENAME");
  if (stop != nullptr && *stop != '\0') {
    std::size_t length = std::strlen(from), tail = std::strlen(stop);
    if (length >= tail && std::strcmp(from + length - tail, stop) == 0) kill(getpid(), SIGKILL);
  }
  return real(from, to);
}
