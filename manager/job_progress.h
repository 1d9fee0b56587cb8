// What the manager's list and import dialogs share beyond the job dialog (jobs/): their
// bounds and buttons, the busy flag of their command, no help while they exist, the beeps
// of OK and Cancel, and a progress that knows the table in work, so that the notice of a
// failure can name its files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "jobs/console_progress.h"
#include "jobs/job_dialog.h"
#include "platform/runtime/runtime.h"

namespace kade {

// Hands every report on to the console messages and remembers the table in work.
class DialogJobProgress : public JobProgress {
 public:
  explicit DialogJobProgress(ConsoleTableJobProgress console) : console_(std::move(console)) {}

  void JobStarted() override { console_.JobStarted(); }
  void Searching() override { console_.Searching(); }
  void FileFound(std::string_view table) override { console_.FileFound(table); }
  void TableStarted(std::string_view table) override {
    table_ = std::string(table);
    console_.TableStarted(table);
  }
  void TableFinished(const TableReport& report) override {
    table_.clear();
    console_.TableFinished(report);
  }

  // The table started and not yet finished ("" between tables).
  const std::string& CurrentTable() const { return table_; }

 private:
  ConsoleTableJobProgress console_;
  std::string table_;
};

// A job dialog of the Articles menu at (10, 1, 72, 19) with its empty view, Cancel and OK.
// From construction to destruction it holds the busy flag of `command` and keeps F1 from
// opening help; OK beeps the OK signal and Cancel (Esc, the close icon) the cancel one.
class ManagerJobDialog : public TJobDialog {
 public:
  ManagerJobDialog(uint16_t command, uint16_t titleKey);
  ~ManagerJobDialog() override;
  void HandleEvent(tv::TEvent& event) override;

 private:
  uint16_t command_;
};

}  // namespace kade
