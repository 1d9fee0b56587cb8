/*
 * Shows how far an import is, either as a bar rewritten on one terminal line or as plain lines at
 * long intervals. Start notes the time for a table, Update drops calls that come too soon and then
 * draws the bar or writes a line, and End erases the bar. The bar leaves the cursor on its line,
 * so other output must clear it first. For that, g_showing points to the meter that drew last, and
 * EndImportMeters reaches it without knowing the object.
 */
#include "batch/batch_meter.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "common/program.h"
#include "platform/codepage/cp437.h"

namespace kade {

namespace {

constexpr double kBarInterval = 0.25;   // seconds between two redraws of the bar
constexpr double kLineInterval = 10.0;  // seconds between two plain lines
constexpr double kFirstEstimate = 2.0;  // no estimate before this much time has passed

ImportMeter* g_showing = nullptr;  // the meter whose bar is on its line

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int Columns(std::FILE* out) {
  winsize size{};
  // A failed ioctl, as on a pipe, or a width under 40 columns counts as 80.
  if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col >= 40) return size.ws_col;
  return 80;
}

}  // namespace

std::string BatchTimeStamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S ", &tm);
  return text;
}

bool BatchSummaries(std::FILE* out) { return Verbose() || isatty(fileno(out)); }

void SayProgress(std::string_view program, std::string_view text) {
  if (!BatchSummaries(stderr)) return;
  EndImportMeters();
  std::string line = (isatty(STDERR_FILENO) ? std::string() : BatchTimeStamp()) + std::string(program) + ": " +
                     codepage::Cp437ToUtf8(text) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

// Members are initialized in the order the class declares them, so bar_ is set before lines_ reads
// it. Keep that order in the header.
ImportMeter::ImportMeter(std::string program, std::FILE* out, Style style, Clock clock, Stamp stamp)
    : program_(std::move(program)),
      out_(out),
      bar_(style == Style::kBar || (style == Style::kAuto && isatty(fileno(out)))),
      clock_(clock ? std::move(clock) : Clock(SteadySeconds)),
      stamp_(stamp ? std::move(stamp) : Stamp(BatchTimeStamp)),
      lines_(style == Style::kLines || (style == Style::kAuto && !bar_ && Verbose())) {}

ImportMeter::~ImportMeter() {
  End();
  if (g_showing == this) g_showing = nullptr;
}

void ImportMeter::Start(std::string_view table) {
  End();
  table_ = codepage::Cp437ToUtf8(table);
  // lastShown_ starts at the same moment, so the first bar comes after 0.25 s and the first plain
  // line after 10 s.
  started_ = lastShown_ = clock_();
}

std::string ImportMeter::TimeText(double seconds) {
  // Rounding comes before the split into units: 59.6 becomes 60 and gives "1 min 00 s", never "60
  // s". 3900 gives "1 h 05 min".
  long s = std::max(0L, std::lround(seconds));
  auto two = [](long n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  if (s < 60) return std::to_string(s) + " s";
  if (s < 3600) return std::to_string(s / 60) + " min " + two(s % 60) + " s";
  return std::to_string(s / 3600) + " h " + two(s / 60 % 60) + " min";
}

std::string ImportMeter::Estimate(uint64_t done, uint64_t total, double elapsed) const {
  if (done == 0 || total == 0 || elapsed < kFirstEstimate) return "";
  // Assumes the rest is read at the average speed so far: 25 of 100 bytes in 10 s leaves 10 * 75 /
  // 25 = 30 s. The min keeps the unsigned subtraction from wrapping when done exceeds total.
  const double left = elapsed * static_cast<double>(total - std::min(done, total)) / static_cast<double>(done);
  return TimeText(left);
}

void ImportMeter::Update(uint32_t records, uint64_t done, uint64_t total) {
  const double now = clock_();
  if (!bar_ && !lines_) return;
  if (now - lastShown_ < (bar_ ? kBarInterval : kLineInterval)) return;
  lastShown_ = now;
  const double elapsed = now - started_;
  if (bar_) {
    ShowBar(records, done, total, elapsed);
    return;
  }
  std::string line = stamp_() + program_ + ": importing " + table_ + ".TXT: " + std::to_string(records) +
                     (records == 1 ? " record" : " records");
  if (total > 0) line += " (" + std::to_string(std::min(done, total) * 100 / total) + "%)";
  if (std::string left = Estimate(done, total, elapsed); !left.empty()) line += ", about " + left + " left";
  std::fprintf(out_, "%s\n", line.c_str());
  std::fflush(out_);
}

void ImportMeter::ShowBar(uint32_t records, uint64_t done, uint64_t total, double elapsed) {
  std::string left = Estimate(done, total, elapsed);
  std::string tail = "  " + std::to_string(records) + (records == 1 ? " record" : " records") +
                     (left.empty() ? std::string() : "  " + left + " left");
  // The bar keeps its width while the tail grows (room for "  1234567 records  59 min 59 s
  // left"), and the line stays one column short of the terminal's, so it never wraps.
  const int width = std::clamp(Columns(out_) - 1 - static_cast<int>(table_.size()) - 3 - 36, 10, 40);
  // With 80 columns and a table name of 6 characters the width is 80 - 1 - 6 - 3 - 36 = 34, so
  // half the text read fills 17 places.
  const int filled = total == 0 ? 0 : static_cast<int>(std::min(done, total) * static_cast<uint64_t>(width) / total);
  // The carriage return goes back over the old bar, and the closing escape sequence erases what a
  // longer earlier tail left behind.
  std::string line = "\r" + table_ + " [" + std::string(static_cast<size_t>(filled), '#') +
                     std::string(static_cast<size_t>(width - filled), '.') + "]" + tail + "\x1b[K";
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
  shown_ = true;
  g_showing = this;
}

void ImportMeter::End() {
  if (!shown_) return;
  std::fputs("\r\x1b[K", out_);
  std::fflush(out_);
  shown_ = false;
  // Another meter may have drawn since, and its registration must stay.
  if (g_showing == this) g_showing = nullptr;
}

void EndImportMeters() {
  if (g_showing != nullptr) g_showing->End();
}

}  // namespace kade
