// kademgr import: rebuilds every DBFnnn.DBF of the current directory from DBFnnn.TXT.
#include <cstdio>

#include "batch/batchjob.h"
#include "articles/import.h"
#include "batch/batch_progress.h"
#include "manager/batch.h"
#include "manager/startup.h"

namespace kade {

int BatchImport(const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::fputs("kademgr: import takes no arguments; it works in the current folder\n", stderr);
    return 2;
  }
  BatchProgress progress("kademgr", BatchProgress::Job::kImport);
  return RunBatchJob(
      "kademgr",
      [&] {
        ManagerStartup(StartupMode::kBatch);
        unsigned count = ImportAllTextFiles(progress);
        // Done, but some input is not in the tables as it was written: cron must hear of it,
        // summary included.
        if (progress.ShowsSummaries() || progress.Problems() > 0)
          std::printf("%u import %s imported\n", count, count == 1 ? "text" : "texts");
        return progress.Problems() > 0 ? kExitNotAsWritten : 0;
      },
      [&](const RunError& error) {
        const std::string& table = progress.CurrentTable();
        return "import failed" + (table.empty() ? std::string() : " at " + table + ".TXT into " + table + ".DBF") + ": " +
               JobErrorText(error.code()) +
               (table.empty() ? "; the tables were left as they were" : "; the table was left as it was");
      },
      [&] {
        // Tables imported before the stop stay imported; the one under way keeps its old files.
        return progress.InTable() ? progress.CurrentTable() + " was left as it was"
                                  : std::string("the tables not imported yet were left as they were");
      });
}

}  // namespace kade
