/*
 * Writes the article databases into one list file from within a job dialog. RunJob leaves its
 * outcome in counter and refusal, and ShowResult turns these two into the closing messages, while
 * other run-time errors leave RunJob as exceptions.
 */
#include "manager/list_dialog.h"

#include "articles/listing.h"
#include "common/refusal.h"
#include "common/utils.h"
#include "manager/app_commands.h"
#include "manager/job_progress.h"
#include "manager/resources.h"
#include "platform/dos/dos.h"

namespace kade {

using namespace kade::tv;

ListDialog::ListDialog() : ManagerJobDialog(cmArticleLists, res::ListTitle) {}

void ListDialog::ShowIntro() {
  ConsoleRows rows = Rows(kListColumn, kListWidth);
  rows.Show(8, kJobBlack, Str(res::ListIntro1));
  rows.Show(9, kJobBlack, Str(res::ListIntro2));
}

void ListDialog::RunJob() {
  DialogJobProgress progress(ConsoleListProgress(Str, &Record()));
  try {
    counter = ListAllDatabases(Str, progress, dos::Now());
  } catch (const JobRefused& refused) {
    refusal = refused.sentence();  // the sysop has a table to import again: say so here
    ShowRefusal(refusal);
  } catch (RunError& error) {
    // TableFinished clears this name, so an empty one means the failure came outside a table and
    // only the list file can be named.
    const std::string& table = progress.CurrentTable();
    NameFailure(error, table.empty()
                           ? std::string("writing ") + kListFileName
                           : "listing " + table + ".DBF into " + kListFileName + MemoFileNote(error.code(), table));
    // Rethrows the caught object itself, after NameFailure has worked on it by reference.
    throw;
  }
}

void ListDialog::ShowResult() {
  ConsoleRows rows = Rows(kListColumn, kListWidth);
  rows.Show(8, kJobBlue, Str(refusal.empty() ? res::JobFinishedText : res::ListRefusedText));
  rows.Show(10, kJobBlue, Str(res::ListCountText) + std::to_string(counter));
  rows.Show(12, kJobBlack, Str(res::JobCloseText));
}

}  // namespace kade
