// The extractor's two job dialogs: DoorExtractDialog and XarvoExtractDialog show the chosen
// file (SelectedFile) and ask for confirmation; OK writes NAME.CVT into the current
// directory through the extraction jobs (articles/extract.h), counting the records on the
// screen, and shows the created file (CreatedFile). A table whose import was stopped
// half-way is refused with its reason, nothing written, and the program goes on; any other
// failure ends the program through the run-time error handling. Help stays refused from
// the result until the dialog is destroyed (HelpAllowedExt).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "articles/extract.h"
#include "jobs/job_dialog.h"

namespace kade {

// The extractor's program-wide values.
extern std::string SelectedFile;  // the file chosen in the last file dialog, a full path
extern std::string CreatedFile;   // the .CVT file written by the last extraction
extern bool HelpAllowedExt;       // F1 may open the help window

// What the two dialogs share: bounds 5, 3, 75, 15, the empty view, the two static texts
// and the ruler, Cancel and OK, the messages at column 10 of rows 9 to 12.
class TExtractDialog : public TJobDialog {
 public:
  using Extraction = ExtractResult (*)(std::string_view path, JobProgress& progress);
  ~TExtractDialog() override;

 protected:
  // `fieldNote` explains a field error (a missing or non-numeric field) in the notice.
  TExtractDialog(std::string title, TEmptyView* emptyView, Extraction extract, std::string fieldNote);
  void RunJob() override;
  void ShowResult() override;

 private:
  Extraction extract_;
  std::string fieldNote_;
  ExtractResult result_;
  bool failed_ = false;
  std::string failure_;
};

class DoorExtractDialog : public TExtractDialog {
 public:
  DoorExtractDialog();
};

class XarvoExtractDialog : public TExtractDialog {
 public:
  XarvoExtractDialog();
};

// The stream types of the two dialogs and their empty views (6020 to 6023).
void RegisterExtractDialogTypes();

}  // namespace kade
