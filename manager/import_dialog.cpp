#include "manager/import_dialog.h"

#include <algorithm>

#include "articles/import.h"
#include "common/atomicfile.h"
#include "common/refusal.h"
#include "common/utils.h"
#include "manager/app_commands.h"
#include "manager/job_progress.h"
#include "manager/list_dialog.h"
#include "manager/resources.h"
#include "platform/dos/dos.h"
#include "tv/app.h"

namespace kade {

using namespace kade::tv;

namespace {

// Row 11 is free of the job's own messages; row 13 names the notes file.
constexpr int kCountRow = 11, kNotesFileRow = 13;

// A note in the width of a message row: a longer one ends at a blank with "...", the
// whole of it being in the notes file.
std::string Fit(std::string_view text) {
  if (text.size() <= static_cast<std::size_t>(kImportWidth)) return std::string(text);
  std::size_t cut = text.rfind(' ', kImportWidth - 3);
  if (cut == std::string_view::npos || cut < kImportWidth / 2) cut = kImportWidth - 3;
  return std::string(text.substr(0, cut)) + "...";
}

}  // namespace

// The import's messages, the record count on row 11, the notes and the stop request.
class ImportDialogProgress : public DialogJobProgress {
 public:
  explicit ImportDialogProgress(ImportDialog& dialog)
      : DialogJobProgress(ConsoleImportProgress(Str, &dialog.Record())),
        dialog_(dialog),
        rows_(dialog.Rows(kImportColumn, kImportWidth)) {}

  void TableStarted(std::string_view table) override {
    DialogJobProgress::TableStarted(table);
    ShowCount(0);
  }
  void RecordDone(uint32_t recordNumber) override { ShowCount(recordNumber); }
  bool Cancelled() override {
    if (!dialog_.StopRequested()) return false;
    Beep(kBeepCancel);
    dialog_.stopped = true;
    dialog_.stoppedTable = CurrentTable();
    // The new table is built aside: the name shows the old one, or nothing yet.
    dialog_.stoppedTableExisted = dos::KindOf(dialog_.stoppedTable + ".DBF") != dos::EntryKind::kNone;
    return true;
  }
  void TableFinished(const TableReport& report) override {
    DialogJobProgress::TableFinished(report);
    if (!report.stopped) ++imported_;
  }
  // The texts imported so far, for a refusal part-way.
  unsigned Imported() const { return imported_; }
  void Finding(std::string_view file, const ImportFinding& finding) override {
    std::string line = FindingLine(file, finding);
    rows_.Show(kCountRow, kJobBlue, Fit(line));
    dialog_.notes.push_back(std::move(line));
  }
  void Notice(std::string_view text) override {
    rows_.Show(kCountRow, kJobBlue, Fit(text));
    dialog_.notes.emplace_back(text);
  }

 private:
  void ShowCount(uint32_t records) {
    rows_.Show(kCountRow, kJobBlue, Str(res::RecordsReadText) + std::to_string(records));
  }

  ImportDialog& dialog_;
  ConsoleRows rows_;
  unsigned imported_ = 0;
};

ImportDialog::ImportDialog() : ManagerJobDialog(cmImport, res::ImportTitle) {}

void ImportDialog::ShowIntro() {
  ConsoleRows rows = Rows(kImportColumn, kImportWidth);
  rows.Put(8, kJobBlack, Str(res::ImportIntro1));
  rows.Put(9, kJobBlack, Str(res::ImportIntro2));
}

bool ImportDialog::StopRequested() {
  TProgram* app = TProgram::application;
  if (!app) return false;
  TEvent e;
  bool stop = false;
  while (app->PollEvent(e)) {
    if (e.what == evKeyDown)
      stop = stop || e.keyDown.keyCode == kbEsc || (e.keyDown.keyCode == kbEnter && cancelButton->amDefault);
    else if (e.what == evMouseDown)
      stop = stop || cancelButton->MouseInView(e.mouse.where) || OnCloseIcon(e.mouse.where);
  }
  return stop;
}

bool ImportDialog::OnCloseIcon(TPoint where) {
  // The frame's close icon "[■]" takes columns 2 to 4 of the top row; outside a job it
  // closes the dialog as Cancel does, so during the import it stops it.
  const TPoint p = MakeLocal(where);
  return (flags & wfClose) && p.y == 0 && p.x >= 2 && p.x <= 4;
}

void ImportDialog::RunJob() {
  ImportDialogProgress progress(*this);
  try {
    counter = ImportAllTextFiles(progress);
  } catch (const TableLocked& locked) {
    // The door kept a table locked: the others were imported, and the count says how many.
    counter = locked.imported();
    refusal = locked.sentence();
    ClearMessageRows();
    ShowRefusal(refusal);
  } catch (const JobRefused& refused) {
    // Another import in this folder, a link where a table is built: the sysop can act on
    // it, so the dialog says why instead of ending the manager. Texts imported before the
    // refusal stay imported and are counted.
    counter = progress.Imported();
    refusal = refused.sentence();
    ClearMessageRows();
    ShowRefusal(refusal);
  } catch (RunError& error) {
    const std::string& table = progress.CurrentTable();
    NameFailure(error, table.empty() ? std::string("searching the import texts")
                                     : "importing " + table + ".TXT into " + table + ".DBF");
    throw;
  }
  // Every note, whole, goes into the notes file, which the result names.
  if (!notes.empty()) WriteNotesFile();
}

void ImportDialog::ClearMessageRows() {
  // The intro and the job's messages go before the refusal's box: none of them holds.
  ConsoleRows rows = Rows(kImportColumn, kImportWidth);
  for (int row = 8; row <= kNotesFileRow; ++row) rows.Clear(row, kJobBlack);
}

void ImportDialog::WriteNotesFile() {
  std::string text;
  for (const std::string& note : notes) text += note + "\r\n";
  try {
    notesFileError = WriteWholeFile(kImportNotesFileName, text);
  } catch (const RunError& error) {
    if (error.isHalt()) throw;
    notesFileError = error.code() != 0 ? error.code() : 1;
  }
}

void ImportDialog::ShowResult() {
  ConsoleRows rows = Rows(kImportColumn, kImportWidth);
  rows.Show(8, kJobBlue,
            Str(!refusal.empty() ? res::ImportRefusedText
                : stopped        ? res::ImportStoppedText
                                 : res::JobFinishedText));
  rows.Show(10, kJobBlue, Str(res::ImportCountText) + std::to_string(counter));
  rows.Show(12, kJobBlack, Str(res::JobCloseText));
  std::vector<std::string> lines = notes;
  if (stopped)
    lines.insert(lines.begin(),
                 Str(stoppedTableExisted ? res::LeftAsItWasText : res::NotBuiltText) + stoppedTable + ".DBF");
  // Row 11 shows what was not stored as written before what is only a note.
  auto first = std::find_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find(": note: ") == std::string::npos; });
  if (first == lines.end()) first = lines.begin();
  if (lines.empty()) rows.Clear(kCountRow, kJobBlack);
  else rows.Show(kCountRow, kJobBlue, Fit(*first));
  // Row 13 names the notes file.
  if (notes.empty()) return;
  const std::string count = std::to_string(notes.size()) + (notes.size() == 1 ? " note" : " notes");
  rows.Show(kNotesFileRow, kJobBlue,
            notesFileError == 0 ? count + Str(res::NotesFileText)
                                : std::string(kImportNotesFileName) + Str(res::NotesFileFailedText));
}

}  // namespace kade
