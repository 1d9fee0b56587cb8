#include "door/config_paths.h"

#include <vector>

#include "common/utils.h"
#include "platform/dos/dos.h"

namespace kade {

namespace {

bool EndsWithSeparator(std::string_view text) { return !text.empty() && text.back() == '\\'; }

PathVerdict FromDosCode(uint16_t code) {
  if (code == dos::kOk) return PathVerdict::kAccepted;
  return code == dos::kInvalidDrive ? PathVerdict::kUnmappedDrive : PathVerdict::kRefused;
}

}  // namespace

PathVerdict CheckDirectoryPath(std::string& text, std::size_t maxLength) {
  text = TrimLeft(TrimRight(text));
  if (text.empty()) return PathVerdict::kAccepted;
  if (!ValidPathChars(text)) return PathVerdict::kRefused;
  if (!EndsWithSeparator(text)) {
    // No room for the separator: refused rather than cut, so the stored path is always
    // the directory the sysop typed.
    if (text.size() + 1 > maxLength) return PathVerdict::kRefused;
    text += '\\';
  }
  std::vector<dos::DirEntry> found;
  const PathVerdict verdict = FromDosCode(dos::FindFiles(text + "*.*", 0, found));
  if (verdict != PathVerdict::kAccepted) return verdict;
  return found.empty() ? PathVerdict::kRefused : PathVerdict::kAccepted;
}

PathVerdict CheckLogFilePath(std::string& text, LogFileCreation creation) {
  text = TrimLeft(TrimRight(text));
  if (text.empty()) return PathVerdict::kAccepted;
  if (!ValidPathChars(text)) return PathVerdict::kRefused;
  if (FileOpens(text)) return PathVerdict::kAccepted;
  if (EndsWithSeparator(text)) return PathVerdict::kRefused;
  if (creation == LogFileCreation::kNone) {
    std::string host;
    return FromDosCode(dos::ResolveExisting(text, host)) == PathVerdict::kUnmappedDrive ? PathVerdict::kUnmappedDrive
                                                                                        : PathVerdict::kRefused;
  }
  // Only a name that does not exist at all is created; CreateNew refuses in the same step
  // a file that appeared meanwhile, so an existing log is never emptied.
  int handle = 0;
  const PathVerdict verdict = FromDosCode(dos::CreateNew(text, handle));
  if (verdict != PathVerdict::kAccepted) return verdict;
  return dos::Close(handle) == dos::kOk ? PathVerdict::kAccepted : PathVerdict::kRefused;
}

}  // namespace kade
