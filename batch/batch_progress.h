// The batch commands' progress: plain lines on stderr, one per table, and the import's
// meter (batch/batch_meter.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "articles/progress.h"
#include "batch/batch_meter.h"

namespace kade {

// Plain lines on a stream (stderr in the batch commands), one per table: what was imported,
// listed or extracted, when the summaries are shown (BatchSummaries: a terminal, or -v), as
// are the import's notes; a line that warns (input not stored as written, a table listed
// empty) and every notice are always written. Texts from tables appear with their control bytes as glyphs.
class BatchProgress : public JobProgress {
 public:
  enum class Job { kImport, kList, kExtract };
  // An import also shows how far it is (batch/batch_meter.h) on `out`.
  BatchProgress(std::string program, Job job, std::FILE* out = stderr,
                ImportMeter::Style meterStyle = ImportMeter::Style::kAuto, ImportMeter::Clock clock = {},
                ImportMeter::Stamp stamp = {})
      : program_(std::move(program)),
        job_(job),
        out_(out),
        meter_(program_, out, meterStyle, std::move(clock), std::move(stamp)),
        summaries_(BatchSummaries(out)) {}

  // Whether the lines of tables without a warning are written (BatchSummaries by default).
  bool ShowsSummaries() const { return summaries_; }
  void ShowSummaries(bool on) { summaries_ = on; }

  void TableStarted(std::string_view table) override;
  void RecordDone(uint32_t recordNumber) override { records_ = recordNumber; }
  void TextRead(uint64_t bytesRead, uint64_t bytesTotal) override;
  void TableFinished(const TableReport& report) override;
  void Notice(std::string_view text) override;
  // A finding on a line of its own, as FindingLine gives it (without the program's name,
  // so that editors can go to the line): problems always, notes with the summaries.
  void Finding(std::string_view file, const ImportFinding& finding) override;
  // The problems told so far: input that was not stored as written.
  unsigned Problems() const { return problems_; }
  // The table the job was working on last ("" before the first one).
  const std::string& CurrentTable() const { return current_; }
  // True while the current table is not finished.
  bool InTable() const { return inTable_; }

 private:
  std::string program_;
  std::string current_;
  Job job_;
  std::FILE* out_;
  ImportMeter meter_;
  bool summaries_;
  uint32_t records_ = 0;
  unsigned problems_ = 0;
  bool inTable_ = false;
};

}  // namespace kade
