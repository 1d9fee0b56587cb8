/*
 * Independent helpers for sound, file tests and text, joined only by the two sound globals, of
 * which Beep reads just SoundOn. The file tests fold every error code into false, so a caller
 * cannot tell a missing file from one that failed. The text helpers return new strings, except
 * TrimRightView, whose result points into the caller's text.
 */
#include "common/utils.h"

#include <cstdio>
#include <vector>

#include "platform/codepage/cp437.h"
#include "platform/dos/dos.h"
#include "platform/dos/file_handle.h"
#include "platform/screen/speaker.h"

namespace kade {

uint8_t SoundOn = 0;
uint16_t AlertKind = 100;

namespace {

// Nothing waits between the repeats: a blip lasts as long as its Sound calls take.
constexpr int kBlipRepeats = 100;

void Blip(screen::Speaker& speaker, unsigned hz) {
  for (int i = 0; i < kBlipRepeats; ++i) speaker.Sound(hz);
  speaker.NoSound();
}

}  // namespace

void Beep(uint16_t kind) {
  if (SoundOn != 1) return;
  screen::Speaker& speaker = screen::CurrentSpeaker();
  switch (kind) {
    case kBeepOk:
      Blip(speaker, 1000);
      break;
    case kBeepCancel:
      Blip(speaker, 440);
      break;
    // Any unlisted kind lands here, AlertKind's 100 included: 1901 Sound calls, then silence.
    default:
      for (unsigned hz = 100; hz <= 2000; ++hz) speaker.Sound(hz);
      speaker.NoSound();
  }
}

void RefusalTone() {
  screen::Speaker& speaker = screen::CurrentSpeaker();
  speaker.Sound(220);
  speaker.Delay(200);
  speaker.NoSound();
}

bool FileFound(std::string_view name) {
  std::string dir, file;
  dos::SplitName(name, dir, file);
  // Without a file part there is nothing to look for, so no search is started.
  if (file.empty()) return false;
  std::vector<dos::DirEntry> found;
  if (dos::FindFiles(name, dos::kReadOnly | dos::kArchive, found) != 0) return false;
  for (const auto& entry : found)
    if ((entry.attr & dos::kDirectory) == 0) return true;
  return false;
}

bool FileOpens(std::string_view name) {
  if (name.empty()) return false;
  dos::FileHandle file;
  // Close runs only after a successful open, and a failing close also gives false.
  return file.Open(name, 0x00) == 0 && file.Close() == 0;
}

std::string CurrentFolderText() { return codepage::Utf8ToCp437(dos::CurrentDirectory()); }

bool ValidPathChars(std::string_view name) {
  // The wildcards * and ?, the blank and the forward slash are not in the list, so names holding
  // them fail.
  constexpr std::string_view kSigns = "!#$%&()-.:@\\^_`{}~";
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    kSigns.find(c) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

bool BitIsSet(uint8_t value, int n) {
  // Keeps the shift below within the byte; a negative count would be undefined. For value 5 and n
  // 2 the test is 5 & 4, which is true.
  if (n < 0 || n > 7) return false;
  return (value & (1u << n)) != 0;
}

std::string XorWithKey(std::string_view text, std::string_view key) {
  std::string out(text);
  // Must come before the loop, where an empty key would mean a division by zero in the modulo.
  if (key.empty()) return out;
  for (size_t j = 0; j < out.size(); ++j) out[j] = static_cast<char>(out[j] ^ key[j % key.size()]);
  return out;
}

std::string TrimLeft(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string TrimRight(std::string_view text) { return std::string(TrimRightView(text)); }

// The view is valid only while the caller's text lives. For "AB  " the last non-blank is at 1, so
// two characters stay; a text of blanks gives an empty view.
std::string_view TrimRightView(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string TrimBoth(std::string_view text) { return TrimLeft(TrimRight(text)); }

std::string PadNumber5(uint16_t n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%5u", unsigned{n});
  return buf;
}

std::string NumberText(int32_t n) { return std::to_string(n); }

}  // namespace kade
