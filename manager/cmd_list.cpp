// kademgr list: writes every article table of the current directory into KADELST.TXT.
#include <cstdio>

#include "articles/listing.h"
#include "articles/progress.h"
#include "common/runtime.h"
#include "manager/batch.h"
#include "manager/resources.h"
#include "manager/startup.h"
#include "platform/screen/screen.h"

namespace kade {

int BatchList(const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::fputs("kademgr: list takes no arguments; it works in the current folder\n", stderr);
    return 2;
  }
  BatchProgress progress("kademgr", BatchProgress::Job::kList);
  try {
    // Within the try: a KADE.CFG that cannot be read or created (a write-protected folder)
    // fails the command like any other failure, with exit code 1.
    ManagerStartup(StartupMode::kBatch);
    unsigned count = ListAllDatabases(Str, progress, dos::Now());
    std::printf("%s written: %u article %s listed\n", kListFileName, count,
                count == 1 ? "table" : "tables");
    return 0;
  } catch (const RunError& error) {
    if (error.isHalt()) throw;
    std::string table = screen::Cp437ToUtf8(progress.CurrentTable());
    std::fprintf(stderr, "kademgr: listing failed%s: %s%s; %s is left as it was\n",
                 table.empty() ? "" : (" at " + table + ".DBF").c_str(), JobErrorText(error.code()).c_str(),
                 MissingMemoNote(error.code(), progress.CurrentTable()).c_str(), kListFileName);
    return 1;
  }
}

}  // namespace kade
