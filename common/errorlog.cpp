#include "common/errorlog.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

#include "common/refusal.h"
#include "platform/dos/file_handle.h"
#include "platform/screen/console.h"
#include "platform/screen/screen.h"

namespace kade {

namespace {

constexpr uint16_t kCtrlBreak = 255;
constexpr char kLogName[] = "ERROR.LOG";
constexpr uint8_t kEndOfFileMark = 0x1A;
// DOS text files are appended to over an end-of-file mark within the last 128 bytes.
constexpr uint32_t kMarkWindow = 128;

// File work here runs with checking on whatever the caller had: a failure ends the handler.
void Check(uint16_t code) {
  if (code != 0) RaiseRunError(code);
}

[[noreturn]] void RefuseLog(const std::string& what) {
  throw JobRefused(dos::kAccessDenied, std::string(kLogName) + " is " + what + ", which is never written to");
}

}  // namespace

std::string RunTimeErrorText(uint16_t code, uint16_t segment, uint16_t offset) {
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", segment, offset);
  return "Runtime error " + std::to_string(code) + " at " + address + " (" + ErrorText(code) + ")";
}

std::string ErrorLogLine(const dos::DateTime& when, uint16_t code, uint16_t segment, uint16_t offset) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02u/%02u/%u %02u:%02u:%02u ", unsigned{when.day}, unsigned{when.month},
                unsigned{when.year}, unsigned{when.hour}, unsigned{when.minute}, unsigned{when.second});
  return stamp + RunTimeErrorText(code, segment, offset);
}

void AppendErrorLog(const dos::DateTime& when, uint16_t code, uint16_t segment, uint16_t offset) {
  const std::string line = ErrorLogLine(when, code, segment, offset) + "\r\n";
  // Only a regular file of this folder with no other name is appended to: a link (symbolic
  // or hard) would carry the line, and the cut at a Ctrl-Z, into a file elsewhere, and a
  // pipe or a device could block or act. Only a missing log is created, never through a
  // link; an existing one that cannot be opened is left alone.
  dos::FileHandle file;  // the close's own failure counts when it is the last word
  switch (dos::KindOf(kLogName)) {
    case dos::EntryKind::kNone:
      Check(file.CreateNew(kLogName));
      break;
    case dos::EntryKind::kFile:
      Check(file.Open(kLogName, 0x02, dos::Links::kRefuse));
      break;
    case dos::EntryKind::kLink:
      RefuseLog("a symbolic link");
    case dos::EntryKind::kDirectory:
      RefuseLog("a folder");
    default:
      RefuseLog("not a regular file");
  }
  if (dos::NameCount(file.get()) > 1) RefuseLog("a file with another name too (a hard link)");

  uint32_t size = 0;
  Check(dos::FileSize(file.get(), size));
  uint32_t at = size;
  if (size > 0) {
    const uint32_t from = size > kMarkWindow ? size - kMarkWindow : 0;
    char tail[kMarkWindow];
    uint32_t moved = 0;
    Check(dos::ReadAt(file.get(), from, tail, size - from, moved));
    const char* mark = std::find(tail, tail + moved, static_cast<char>(kEndOfFileMark));
    if (mark != tail + moved) {
      at = from + static_cast<uint32_t>(mark - tail);
      Check(dos::Truncate(file.get(), at));
    }
  }
  uint32_t written = 0;
  Check(dos::WriteAt(file.get(), at, line.data(), static_cast<uint32_t>(line.size()), written));
  if (written != line.size()) RaiseRunError(dos::kWriteFault);  // disk full
  Check(file.Close());
}

void ShowErrorNotice(uint16_t code, uint16_t segment, uint16_t offset, const std::string& subject) {
  console::ClrScr();
  console::TextColor(15);
  console::TextBackground(0);
  console::WriteLn();
  console::WriteLn("Murphy arround, please contact: Orbanel Developments !!!!!!");
  console::WriteLn();
  console::WriteLn();
  console::WriteLn("\xFE " + RunTimeErrorText(code, segment, offset) + "\a\a\a");
  if (!subject.empty()) {
    // Broken at blanks into lines that stay inside the 80 columns, each indented by two.
    const std::string text = "While " + subject + ".";
    constexpr size_t kWidth = 77;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.size();
      if (end - at > kWidth) {
        end = text.rfind(' ', at + kWidth);
        if (end == std::string::npos || end <= at) end = at + kWidth;
      }
      console::WriteLn("  " + text.substr(at, end - at));
      at = end;
      while (at < text.size() && text[at] == ' ') ++at;
    }
  }
  screen::PresentNow();
}

int HandleRunTimeError(const RunError& error) {
  const uint16_t code = error.code();
  if (code == 0) return 0;
  if (code == kCtrlBreak) {
    console::WriteLn(ErrorText(kCtrlBreak));
    screen::PresentNow();
    return 0;
  }
  ShowErrorNotice(code, error.segment(), error.offset(), error.subject());
  const dos::DateTime now = dos::Now();
  try {
    AppendErrorLog(now, code, error.segment(), error.offset());
  } catch (const JobRefused& refused) {
    // The line goes where the sysop still sees it once the screen is gone.
    const std::string text =
        refused.sentence() + "; the error was: " + ErrorLogLine(now, code, error.segment(), error.offset()) + "\n";
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
  }
  return 0;
}

void InstallErrorHandler() { SetErrorHandler(HandleRunTimeError); }

void RemoveErrorHandler() { ClearErrorHandler(); }

}  // namespace kade
