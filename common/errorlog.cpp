#include "common/errorlog.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

#include "platform/screen/console.h"
#include "platform/screen/screen.h"

namespace kade {

namespace {

struct ErrorTextRow {
  uint16_t code;
  const char* text;
};

constexpr ErrorTextRow kErrorTexts[] = {
    {1, "Invalid function number"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {12, "Invalid file access code"},
    {15, "Invalid drive number"},
    {16, "Cannot remove current directory"},
    {17, "Cannot rename across drives"},
    {18, "No more files"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    {150, "Disk is write-protected"},
    {151, "Unknown unit"},
    {152, "Drive not ready"},
    {153, "Unknown command"},
    {154, "CRC error in data"},
    {155, "Bad drive request structure length"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Sector not found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
    {200, "Division by zero"},
    {201, "Range check error"},
    {202, "Stack overflow error"},
    {203, "Heap overflow error"},
    {204, "Invalid pointer operation"},
    {205, "Floating point overflow"},
    {206, "Floating point underflow"},
    {207, "Invalid floating point operation"},
    {208, "Overlay manager not installed"},
    {209, "Overlay file read error"},
    {210, "Object not initialized"},
    {211, "Call to abstract method"},
    {212, "Stream registration error"},
    {213, "Collection index out of range"},
    {214, "Collection overflow error"},
    {215, "Arithmetic overflow error"},
    {216, "General Protection fault"},
    {255, "User used ^C to abort program"},
};

constexpr uint16_t kCtrlBreak = 255;
constexpr char kLogName[] = "ERROR.LOG";
constexpr uint8_t kEndOfFileMark = 0x1A;
// DOS text files are appended to over an end-of-file mark within the last 128 bytes.
constexpr uint32_t kMarkWindow = 128;

// Closes a handle on every way out; the close's own failure counts when it is the last word.
class OpenFile {
 public:
  explicit OpenFile(int h) : h_(h) {}
  ~OpenFile() {
    if (h_ != 0) dos::Close(h_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int get() const { return h_; }
  uint16_t Close() { return dos::Close(std::exchange(h_, 0)); }

 private:
  int h_;
};

// File work here runs with checking on whatever the caller had: a failure ends the handler.
void Check(uint16_t code) {
  if (code != 0) RaiseRunError(code);
}

}  // namespace

std::string ErrorText(uint16_t code) {
  for (const auto& row : kErrorTexts)
    if (row.code == code) return row.text;
  return "Unknown error (#" + std::to_string(code) + ")";
}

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
  int h = 0;
  uint16_t rc = dos::Open(kLogName, 0x02, h);
  // Only a missing log is created; an existing one that cannot be opened is left alone.
  if (rc == dos::kFileNotFound) rc = dos::Create(kLogName, h);
  Check(rc);
  OpenFile file(h);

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

void ShowErrorNotice(uint16_t code, uint16_t segment, uint16_t offset) {
  console::ClrScr();
  console::TextColor(15);
  console::TextBackground(0);
  console::WriteLn();
  console::WriteLn("Murphy arround, please contact: Orbanel Developments !!!!!!");
  console::WriteLn();
  console::WriteLn();
  console::WriteLn("\xFE " + RunTimeErrorText(code, segment, offset) + "\a\a\a");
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
  ShowErrorNotice(code, error.segment(), error.offset());
  AppendErrorLog(dos::Now(), code, error.segment(), error.offset());
  return 0;
}

void InstallErrorHandler() { SetErrorHandler(HandleRunTimeError); }

void RemoveErrorHandler() { ClearErrorHandler(); }

}  // namespace kade
