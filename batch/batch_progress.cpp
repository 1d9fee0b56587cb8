/*
 * Turns a job's callbacks into meter updates and lines of text. For an import, TableStarted starts
 * the meter, TextRead moves it with the latest record count, and TableFinished takes it down.
 * Whatever is printed here ends the meter's bar first, so that a message does not run into it.
 */
#include "batch/batch_progress.h"

#include <string>

#include "common/errorlog.h"
#include "engine/convert.h"
#include "engine/engine_errors.h"
#include "platform/codepage/cp437.h"
#include "platform/dos/dos.h"

namespace kade {

void BatchProgress::TableStarted(std::string_view table) {
  current_ = std::string(table);
  inTable_ = true;
  // Without the reset, the meter would show the previous table's count until the first record is
  // done.
  records_ = 0;
  if (job_ == Job::kImport) meter_.Start(table);
}

void BatchProgress::TextRead(uint64_t bytesRead, uint64_t bytesTotal) {
  if (job_ == Job::kImport) meter_.Update(records_, bytesRead, bytesTotal);
}

void BatchProgress::TableFinished(const TableReport& report) {
  inTable_ = false;
  // Done even when no line follows, so a finished table leaves no bar behind.
  meter_.End();
  std::string table = codepage::Cp437ToUtf8(report.table);
  std::string line;
  bool warns = false;
  switch (job_) {
    case Job::kImport:
      line = "imported " + table + ".TXT into " + table + ".DBF: " + std::to_string(report.records) +
             (report.records == 1 ? " record" : " records");
      if (HasProblem(report.findings)) line += "; some of the text was not stored as written, as told above";
      warns = HasProblem(report.findings);
      break;
    case Job::kList:
      if (report.written)
        line = "listed " + table + ".DBF (" + report.style + " style): " + std::to_string(report.records) +
               (report.records == 1 ? " record" : " records");
      else if (report.style.empty())
        line = "counted " + table +
               ".DBF but listed nothing: it has no records, or no listing "
               "style (KADETYPE) in its first record";
      else
        line = "counted " + table + ".DBF but listed nothing: its listing style \"" +
               codepage::Cp437ToUtf8(report.style) + "\" is neither MEMO nor PICKLIST";
      // A table that was counted but not listed gets its line even with the summaries off.
      warns = !report.written;
      break;
    case Job::kExtract:
      line =
          "extracted " + table + ": " + std::to_string(report.records) + (report.records == 1 ? " record" : " records");
      break;
  }
  if (warns || summaries_) std::fprintf(out_, "%s: %s\n", program_.c_str(), line.c_str());
}

void BatchProgress::Finding(std::string_view file, const ImportFinding& finding) {
  // Counted before the filter below, and notes are left out, so Problems() does not depend on
  // whether summaries are shown.
  if (!finding.note) ++problems_;
  // A note tells what the rules do on purpose: a summary, not a warning.
  if (finding.note && !summaries_) return;
  // Comes after the return above, so a suppressed note leaves the bar standing. An erased bar
  // comes back with a later Update.
  meter_.End();
  std::fprintf(out_, "%s\n", codepage::Cp437ToUtf8(FindingLine(file, finding)).c_str());
}

void BatchProgress::Notice(std::string_view text) {
  meter_.End();  // the notice gets a line of its own, not the end of the bar's
  std::fprintf(out_, "%s: %s\n", program_.c_str(), codepage::Cp437ToUtf8(text).c_str());
}

}  // namespace kade
