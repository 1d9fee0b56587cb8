// A job that stops for a reason the sysop can act on: another import runs in the folder, a
// link sits where a table is built, a read-only message base lacks a file. It is a run-time
// error (code: the DOS code of the cause) that also carries a whole sentence, which the batch
// commands print as it is and a dialog can show, instead of the bare error text.
#pragma once

#include <string>
#include <utility>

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

}  // namespace kade
