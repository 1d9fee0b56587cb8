// A job that stops for a reason the sysop can act on: another import runs in the folder, a
// link sits where a table is built, a read-only message base lacks a file. It is a run-time
// error (code: the DOS code of the cause) that also carries a whole sentence, which the batch
// commands print as it is and a dialog can show, instead of the bare error text.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/dos/file_handle.h"
#include "platform/runtime/runtime.h"

namespace kade {

class JobRefused : public RunError {
 public:
  JobRefused(uint16_t code, std::string sentence) : RunError(code), sentence_(std::move(sentence)) {}
  // Starts in lower case and ends without a full stop, like the batch commands' messages.
  const std::string& sentence() const { return sentence_; }

 private:
  std::string sentence_;
};

// Opens the input file `name` for reading (denying nothing) into `file`. What the programs
// never open at an input name (a pipe, a device, a link another user planted; see
// dos::RefusedEntry) is refused with a sentence naming it; other failures are run-time
// errors.
inline void OpenInput(dos::FileHandle& file, std::string_view name) {
  uint16_t code = file.Open(name, 0x40);
  if (code == dos::kAccessDenied)
    if (std::string what = dos::RefusedEntry(name); !what.empty())
      throw JobRefused(code, std::string(name) + " is " + what + ", which the programs never open; it was not read");
  CheckIo(code);
}

}  // namespace kade
