/*
 * Runs a modal dialog around a single input line: the caller's text goes in through a dialog
 * record and comes back out of field 0 unless the dialog ends with Cancel. The history list and
 * the label both attach to that line and add no field of their own.
 */
#include "manager/logfind_dialog.h"

#include "manager/dialog_record.h"
#include "manager/logviewer.h"
#include "manager/resources.h"
#include "tv/app.h"
#include "tv/dialogs.h"
#include "tv/history.h"
#include "tv/inputline.h"

namespace kade {

using namespace kade::tv;

namespace {

TDialog* MakeLogFindDialog() {
  auto* d = new TDialog(TRect(0, 0, 52, 8), Str(res::LogFindTitle));
  d->options |= ofCentered;
  d->helpCtx = hcLogViewer;
  auto* line = new TInputLine(TRect(3, 3, 46, 4), kLogFindLength);
  d->Insert(line);
  d->Insert(new THistory(TRect(46, 3, 49, 4), line, kLogFindHistory));
  d->Insert(new TLabel(TRect(2, 2, 46, 3), Str(res::LogFindLabel), line));
  d->Insert(new TButton(TRect(14, 5, 24, 7), "O~K~", cmOK, bfDefault));
  d->Insert(new TButton(TRect(27, 5, 37, 7), "Cancel", cmCancel, bfNormal));
  d->SelectNext(false);
  return d;
}

}  // namespace

bool RunLogFindDialog(std::string& text) {
  DialogRecord record;
  record.AddText(text, kLogFindLength);
  if (TProgram::application->ExecuteDialog(MakeLogFindDialog(), record.Data()) == cmCancel) return false;
  text = record.Text(0);
  // OK on an empty line also gives false, but by then text has been emptied.
  return !text.empty();
}

}  // namespace kade
