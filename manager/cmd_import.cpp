// kademgr import: rebuilds every DBFnnn.DBF of the current directory from DBFnnn.TXT;
// kademgr import --dry-run tells what it would do and changes nothing.
#include <cstdio>

#include "articles/import.h"
#include "articles/import_preview.h"
#include "batch/batch_progress.h"
#include "batch/batchjob.h"
#include "common/utils.h"
#include "manager/batch.h"
#include "manager/startup.h"
#include "platform/codepage/cp437.h"

namespace kade {

namespace {

std::string Records(uint32_t n) { return std::to_string(n) + (n == 1 ? " record" : " records"); }

void Say(const std::string& line) { std::printf("%s\n", codepage::Cp437ToUtf8(line).c_str()); }

// What the import would do, per text, with every finding the import would tell; the exit
// code the import would give (1 where it would fail, 3 for input it would not store as
// written).
int DryRun() {
  ImportPreview preview = PreviewImport();
  if (!preview.failure.empty()) {
    SayBatch("kademgr", preview.failure + "; nothing was changed");
    return 1;
  }
  bool fails = false, problems = false;
  unsigned imported = 0;
  for (const TextPreview& t : preview.texts) {
    for (const ImportFinding& f : t.findings) Say(FindingLine(t.text, f));
    problems = problems || HasProblem(t.findings);
    if (!t.imported) continue;
    if (!t.failure.empty()) {
      Say(t.text + ": " + t.failure);
      fails = true;
      continue;
    }
    ++imported;
    Say("would import " + t.text + " into " + t.table +
        ".DBF: " + (t.recordsNow ? Records(*t.recordsNow) + " now, " : std::string("a new table, ")) +
        Records(t.records) + " after");
  }
  std::printf("%u import %s would be imported (dry run: nothing was changed)\n", imported,
              imported == 1 ? "text" : "texts");
  if (preview.importRunning) {
    SayBatch("kademgr", "another import runs in this folder (" + CurrentFolderText() +
                            "): an import started now would be refused");
    return 1;
  }
  return fails ? 1 : problems ? kExitNotAsWritten : 0;
}

}  // namespace

int BatchImport(const std::vector<std::string>& args) {
  const bool dryRun = args.size() == 1 && args[0] == "--dry-run";
  if (!args.empty() && !dryRun) {
    std::fputs("kademgr: import takes no arguments but --dry-run; it works in the current folder\n", stderr);
    return 2;
  }
  if (dryRun)
    return RunBatchJob(
        "kademgr",
        [] {
          ManagerStartup(StartupMode::kBatch, StartupWrites::kNone);
          return DryRun();
        },
        [](const RunError& error) {
          return "the dry run failed: " + JobErrorText(error.code()) + "; nothing was changed";
        });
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
        return "import failed" + (table.empty() ? std::string() : " at " + table + ".TXT into " + table + ".DBF") +
               ": " + JobErrorText(error.code()) +
               (table.empty() ? "; the tables were left as they were" : "; the table was left as it was");
      },
      [&] {
        // Tables imported before the stop stay imported; the one under way keeps its old files.
        return progress.InTable() ? progress.CurrentTable() + " was left as it was"
                                  : std::string("the tables not imported yet were left as they were");
      });
}

}  // namespace kade
