// The import dialog of the Articles menu: OK rebuilds every DBFnnn.DBF of the door's
// directory from its DBFnnn.TXT (articles/import.h) and shows how many texts were imported;
// afterwards OK or Cancel closes it. Cancel, Esc and Enter close it at any time before OK.
//
// The messages go straight onto the console at column 20 (rows cleared with 46 blanks),
// black or blue on light grey. While a text is imported, row 11 shows the records read so
// far; the import is paced by the record identifiers (about a hundred records a second),
// so a long text takes a while. Esc, Enter (Cancel is the default button) or a click on
// Cancel during the import stops it after the current record: the table being built aside
// is dropped, every old table stays as it was, and the dialog says the import was stopped.
//
// What the import could not store is told on row 11 (and row 13) when it is done: lines
// after a Ctrl-Z, a last record without its end line, remarks on the folder. F1 opens no
// help while the dialog exists. A failure of the import ends the program through the
// run-time error handler with a notice naming the text and the table; the old table stays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "manager/job_progress.h"

namespace kade {

// Where the dialog puts every note of an import, whole; row 13 names it.
inline constexpr const char* kImportNotesFileName = "KADEIMP.LOG";

class ImportDialog : public ManagerJobDialog {
 public:
  ImportDialog();

  // The number of texts imported completely.
  unsigned counter = 0;
  // Whether the sysop stopped the import, and the table it was building then.
  bool stopped = false;
  std::string stoppedTable;
  // Whether that table was there before (and so stays as it was) or is still missing.
  bool stoppedTableExisted = false;
  // What the import could not store as written and its notes, one line each (CP437), as
  // the batch import says them; all of them go into the notes file when it is done.
  std::vector<std::string> notes;
  // 0, or the DOS code of a notes file that could not be written.
  uint16_t notesFileError = 0;
  // Why the import refused to go on (another import runs in this folder, a link where a
  // table is built, ...); "" when it did not.
  std::string refusal;

 protected:
  void RunJob() override;
  void ShowIntro() override;
  void ShowResult() override;

 private:
  // True when the sysop asked to stop: Esc, Enter while Cancel is the default button, or a
  // click on Cancel or on the close icon. Other input during the import is dropped.
  bool StopRequested();
  bool OnCloseIcon(tv::TPoint where);
  void ClearMessageRows();
  void WriteNotesFile();
  friend class ImportDialogProgress;
};

}  // namespace kade
