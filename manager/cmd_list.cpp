// kademgr list: writes every article table of the current directory into KADELST.TXT.
#include <cstdio>

#include "articles/listing.h"
#include "batch/batch_progress.h"
#include "batch/batchjob.h"
#include "manager/batch.h"
#include "manager/resources.h"
#include "manager/startup.h"

namespace kade {

int BatchList(const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::fputs("kademgr: list takes no arguments; it works in the current folder\n", stderr);
    return 2;
  }
  BatchProgress progress("kademgr", BatchProgress::Job::kList);
  return RunBatchJob(
      "kademgr",
      [&] {
        ManagerStartup(StartupMode::kBatch);
        unsigned count = ListAllDatabases(Str, progress, dos::Now());
        if (progress.ShowsSummaries())
          std::printf("%s written: %u article %s listed\n", kListFileName, count, count == 1 ? "table" : "tables");
        return 0;
      },
      [&](const RunError& error) {
        // A failure of the list file itself names it; any other names the table in hand.
        if (!error.subject().empty())
          return "listing failed " + error.subject() + ": " + JobErrorText(error.code()) + "; " + kListFileName +
                 " is left as it was";
        const std::string& table = progress.CurrentTable();
        return "listing failed" + (table.empty() ? std::string() : " at " + table + ".DBF") + ": " +
               JobErrorText(error.code()) + MemoFileNote(error.code(), table) + "; " + kListFileName +
               " is left as it was";
      },
      [] { return std::string(kListFileName) + " was left as it was"; });
}

}  // namespace kade
