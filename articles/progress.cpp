#include "articles/progress.h"

#include <string>

#include "engine/convert.h"
#include "engine/engine_errors.h"
#include "platform/dos/dos.h"
#include "platform/runtime/runtime.h"

namespace kade {

std::string JobErrorText(uint16_t code) {
  // Codes below 1000 skip the engine's texts. An engine code without a text of its own falls back
  // to ErrorText, so 1001 and up still get that wording.
  std::string text = code >= 1000 ? EngineErrorText(code) : std::string();
  if (text.empty()) text = ErrorText(code);
  return "run-time error " + std::to_string(code) + " (" + text + ")";
}

std::string MemoFileNote(uint16_t code, std::string_view table) {
  const bool damaged =
      code == kErrBadMemoBlock || code == kErrMemoBlockRange || code == kErrMemoLength || code == kErrMemoUnterminated;
  if (code != dos::kFileNotFound && !damaged) return {};
  std::string base(table);
  if (base.size() > 4 && UpperText(base.substr(base.size() - 4)) == ".DBF") base.resize(base.size() - 4);
  std::string host;
  std::string dir, file;
  dos::SplitName(base, dir, file);
  // A pipe or a device at the memo file's name is seen by no search, so the engine calls it
  // missing; it is named for what it is.
  if (std::string what = dos::RefusedEntry(base + ".DBT"); !damaged && !what.empty())
    return "; its memo file " + UpperText(file) + ".DBT is " + what + ", which is never opened";
  const bool memoThere = dos::ResolveExisting(base + ".DBT", host) == 0;
  if (!damaged && (dos::ResolveExisting(base + ".DBF", host) != 0 || memoThere)) return {};
  return "; its memo file " + UpperText(file) + (damaged ? ".DBT is damaged" : ".DBT is missing");
}

}  // namespace kade
