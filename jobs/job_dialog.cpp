/*
 * Runs a long job inside a modal dialog and keeps the job's messages on screen across redraws.
 * DialogPhase steers it: Draw writes the intro once and moves from new to waiting, OK in waiting
 * runs RunJob, one redraw in the done phase writes the result, and the finished phase lets OK
 * close the dialog. Text written through Rows lands in record_, which Draw replays after the views
 * have painted over it. The free functions word a job's failure and its refusal for the sysop.
 */
#include "jobs/job_dialog.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/engine_errors.h"
#include "platform/screen/screen.h"
#include "tv/msgbox.h"

namespace kade {

// Leaves halts and errors that already have a subject untouched. For codes from 1000 up the
// engine's text is appended in lower case: subject "A.DBF" with a text "Bad header" becomes
// "A.DBF: bad header".
void NameFailure(RunError& error, const std::string& subject) {
  if (error.isHalt() || !error.subject().empty()) return;
  std::string text = subject;
  // A note on the memo file ("; its memo file ... is damaged") says it already.
  std::string found = error.code() >= 1000 ? EngineErrorText(error.code()) : std::string();
  if (!found.empty() && text.find("; ") == std::string::npos) {
    found[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(found[0])));
    text += ": " + found;
  }
  error.SetSubject(text);
}

using namespace kade::tv;

TEmptyView::TEmptyView(const TRect& bounds) : TView(bounds) { options |= ofSelectable; }

TJobDialog::TJobDialog(const TRect& bounds, std::string title, int16_t phase)
    : TDialog(bounds, std::move(title)), DialogPhase(phase) {
  // The messages are written at fixed screen cells: the dialog stays where it is.
  flags = static_cast<uint8_t>(flags & ~(wfMove | wfGrow | wfZoom));
  dragMode = 0;
}

void TJobDialog::InsertEmptyView(TEmptyView* view) {
  emptyView = view;
  Insert(emptyView);
}

void TJobDialog::InsertButtons(const TRect& cancelBounds, const TRect& okBounds) {
  cancelButton = new TButton(cancelBounds, "Cancel", cmCancel, bfDefault);
  Insert(cancelButton);
  okButton = new TButton(okBounds, "~O~K", cmOK, bfNormal);
  Insert(okButton);
  SelectNext(false);
}

void TJobDialog::Draw() {
  TDialog::Draw();
  WriteRecordAgain();
  if (DialogPhase == kPhaseNew) {
    ShowIntro();
    DialogPhase = kPhaseWaiting;
  } else if (DialogPhase == kPhaseDone) {
    ShowResult();
  }
}

// Record positions count from 1 and buffer cells from 0. A text too long for the screen is cut at
// its right edge: 20 characters at column 70 of an 80-column screen give gx 69 and n = min(20, 11)
// = 11.
void TJobDialog::WriteRecordAgain() {
  if (!owner) return;
  const screen::ScreenBuffer& s = screen::Screen();
  std::vector<screen::Cell> cells;
  for (const ConsoleRecord::Text& t : record_.Texts()) {
    const int gx = t.column - 1, gy = t.row - 1;
    const int n = std::min(static_cast<int>(t.text.size()), s.width() - gx);
    if (n <= 0 || gy < 0 || gy >= s.height()) continue;
    cells.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
      cells[static_cast<size_t>(i)] = {static_cast<uint8_t>(t.text[static_cast<size_t>(i)]), t.attr};
    // Cut where the views in front of the dialog lie, as the dialog's own drawing is.
    PutSpan(gy, gx, gx + n, cells.data(), gx, false);
  }
}

void TJobDialog::HandleEvent(TEvent& event) {
  if (event.what == evCommand && event.message.command == cmOK && DialogPhase == kPhaseWaiting) {
    RunJob();
    // The done phase lasts for this one DrawView, which is what makes Draw call ShowResult; later
    // redraws rely on the record. The event is cleared because TDialog would take the same cmOK as
    // a request to close.
    DialogPhase = kPhaseDone;
    DrawView();
    DialogPhase = kPhaseFinished;
    ClearEvent(event);
    return;
  }
  TDialog::HandleEvent(event);
}

// cmValid passes in every phase, so the dialog can be validated before its job has run.
bool TJobDialog::Valid(uint16_t command) {
  if (command == cmCancel) return true;
  if (command != cmValid && DialogPhase != kPhaseFinished) return false;
  return TDialog::Valid(command);
}

void ShowRefusal(const std::string& sentence) {
  std::string text = sentence;
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  MessageBoxRect(TRect(8, 6, 72, 15), text + ".", mfError | mfOKButton);
}

}  // namespace kade
