// The dialog of a long database job (the manager's list and import, the extractor's two
// extractions): an empty view over which the job writes its console messages, a default
// Cancel button and an OK button. OK in the waiting phase runs the job and shows its
// result; afterwards any command closes the dialog. Cancel, Esc and Enter (Cancel is the
// default button) close it at any time.
//
// The console messages sit at fixed screen rows, so the dialog cannot be moved, and it
// remembers the last text of every message row: whenever the dialog is drawn as a whole
// (a resize, a window closed over it) it writes those texts again after its views.
#pragma once

#include <cstdint>
#include <string>

#include "jobs/console_progress.h"
#include "platform/runtime/runtime.h"
#include "tv/dialogs.h"

namespace kade {

// Gives a run-time error of a job the subject the error notice shows, unless it has one.
// The notice's first line gives the run time's text of the code, which knows no engine
// code (a table with an unknown version byte is an "Unknown error (#1001)"), so the
// subject says what the engine found, as the batch commands do.
void NameFailure(RunError& error, const std::string& subject);

// DialogPhase values: new (drawn once with its intro, then waiting), waiting for OK, the
// job just done (drawn with its result), finished.
inline constexpr int16_t kPhaseNew = -1, kPhaseWaiting = 0, kPhaseDone = 1, kPhaseFinished = 2;

// A plain selectable view that draws blanks in the dialog's colour; the job's messages are
// written over it.
class TEmptyView : public tv::TView {
 public:
  explicit TEmptyView(const tv::TRect& bounds);
};

class TJobDialog : public tv::TDialog {
 public:
  // `phase` is kPhaseNew for a dialog with an intro, else kPhaseWaiting.
  TJobDialog(const tv::TRect& bounds, std::string title, int16_t phase = kPhaseWaiting);

  void Draw() override;
  void HandleEvent(tv::TEvent& event) override;
  // Closing: cmCancel and the plain validity check at any time, other commands only in
  // the finished phase.
  bool Valid(uint16_t command) override;

  int16_t DialogPhase;
  TEmptyView* emptyView = nullptr;
  tv::TButton* cancelButton = nullptr;
  tv::TButton* okButton = nullptr;

  // Message rows that write into this dialog's record (the job's progress and the
  // dialog's own texts alike).
  ConsoleRows Rows(int column, int width) { return ConsoleRows(column, width, &record_); }
  // What the message rows show, for a job's console progress (ConsoleExtractProgress).
  ConsoleRecord& Record() { return record_; }
  const ConsoleRecord& Record() const { return record_; }

 protected:
  // The building steps, in Tab order: the empty view first, the concrete dialog's own
  // views, then the buttons (Cancel default, OK normal); focus goes to the empty view.
  void InsertEmptyView(const tv::TRect& bounds) { InsertEmptyView(new TEmptyView(bounds)); }
  // `view` may be a type of the concrete dialog's own (for its stream registration).
  void InsertEmptyView(TEmptyView* view);
  void InsertButtons(const tv::TRect& cancelBounds, const tv::TRect& okBounds);

  // The job, run by OK in the waiting phase; it writes its progress and its failure, if
  // any, on the message rows.
  virtual void RunJob() = 0;
  // Written after the standard drawing in the new phase.
  virtual void ShowIntro() {}
  // Written after the standard drawing right after the job.
  virtual void ShowResult() {}

 private:
  // The remembered texts, clipped by the views in front of the dialog.
  void WriteRecordAgain();
  ConsoleRecord record_;
};

// Shows why a job refused to go on (a JobRefused sentence), whole, in an error box wide
// enough for the sentence.
void ShowRefusal(const std::string& sentence);

}  // namespace kade
