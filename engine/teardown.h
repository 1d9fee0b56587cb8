// Closing files from a destructor.
//
// Closing a table may write its header and so report an error, which by default ends the
// program with a run-time error; the engine's destructors may therefore throw. While an
// error is already being passed on, a second one could only end the process, so it is
// dropped then.
#pragma once

#include <exception>

namespace kade {

template <class Close>
void CloseFromDestructor(Close&& close) {
  if (std::uncaught_exceptions() > 0) {
    try {
      close();
    } catch (...) {
    }
    return;
  }
  close();
}

}  // namespace kade
