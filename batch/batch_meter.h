// How far a batch import is, on stderr. A real import is paced by the record identifiers
// (about 100 records a second), so a large text takes many minutes; the sysop sees the
// table, the records done and the time left:
//  - on a terminal, one line rewritten in place, at most four times a second:
//    "DBF001 [#######.............]   12345 records   4 min 10 s left";
//  - otherwise (cron, a log file) nothing, so a cron job that succeeds mails nothing; with
//    -v a plain line every 10 seconds with the local time in front, for a log:
//    "2027-01-01 03:10:00 kademgr: importing DBF001.TXT: 12345 records (35%), about 4 min 10 s left".
// The time left is estimated from how much of the import text was read in the time so far.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace kade {

class ImportMeter {
 public:
  // Seconds on a steady clock.
  using Clock = std::function<double()>;
  // The time stamp in front of a plain line.
  using Stamp = std::function<std::string()>;
  enum class Style { kAuto /* a bar when `out` is a terminal, else lines with -v, else nothing */, kBar, kLines };

  // An empty clock uses the system's steady clock.
  // An empty stamp uses BatchTimeStamp.
  ImportMeter(std::string program, std::FILE* out, Style style = Style::kAuto, Clock clock = {}, Stamp stamp = {});
  ~ImportMeter();
  ImportMeter(const ImportMeter&) = delete;
  ImportMeter& operator=(const ImportMeter&) = delete;

  // A table's import begins.
  void Start(std::string_view table);
  // `records` stored, `done` of the text's `total` bytes read.
  void Update(uint32_t records, uint64_t done, uint64_t total);
  // Takes the bar off its line (a terminal); does nothing when none is shown.
  void End();

  // The time left as the meter writes it: "45 s", "4 min 10 s", "1 h 05 min".
  static std::string TimeText(double seconds);

 private:
  std::string Estimate(uint64_t done, uint64_t total, double elapsed) const;
  void ShowBar(uint32_t records, uint64_t done, uint64_t total, double elapsed);

  std::string program_, table_;
  std::FILE* out_;
  bool bar_;
  Clock clock_;
  Stamp stamp_;
  bool lines_;
  double started_ = 0, lastShown_ = 0;
  bool shown_ = false;  // the bar is on its line now
};

// The local time as a plain progress line begins with it: "2027-01-01 03:10:00 ".
std::string BatchTimeStamp();

// Whether a batch command writes its summaries (what each table gave, the closing line)
// and its progress lines to `out`: on a terminal, or with -v. A cron job that succeeds stays
// silent; warnings and failures are always written.
bool BatchSummaries(std::FILE* out = stderr);

// A progress line of a batch command ("Reading the door's reports ..."): on a terminal as
// "PROGRAM: TEXT", with -v elsewhere with the time stamp in front, else nothing.
void SayProgress(std::string_view program, std::string_view text);

// Takes every bar off its line before another message is written on stderr.
void EndImportMeters();

}  // namespace kade
