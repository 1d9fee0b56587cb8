// kademgr import: rebuilds every DBFnnn.DBF of the current directory from DBFnnn.TXT.
#include <cstdio>

#include "articles/import.h"
#include "articles/progress.h"
#include "common/runtime.h"
#include "manager/batch.h"
#include "manager/startup.h"
#include "platform/screen/screen.h"

namespace kade {

int BatchImport(const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::fputs("kademgr: import takes no arguments; it works in the current folder\n", stderr);
    return 2;
  }
  BatchProgress progress("kademgr", BatchProgress::Job::kImport);
  try {
    // Within the try: a KADE.CFG that cannot be read or created (a write-protected folder)
    // fails the command like any other failure, with exit code 1.
    ManagerStartup(StartupMode::kBatch);
    unsigned count = ImportAllTextFiles(progress);
    std::printf("%u import %s imported\n", count, count == 1 ? "text" : "texts");
    return 0;
  } catch (const RunError& error) {
    if (error.isHalt()) throw;
    std::string table = screen::Cp437ToUtf8(progress.CurrentTable());
    std::fprintf(stderr, "kademgr: import failed%s: %s; %s\n",
                 table.empty() ? "" : (" at " + table + ".TXT").c_str(), JobErrorText(error.code()).c_str(),
                 table.empty() ? "the tables were left as they were" : "the table was left as it was");
    return 1;
  }
}

}  // namespace kade
