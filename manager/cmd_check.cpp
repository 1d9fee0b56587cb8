// kademgr check [--json]: tells what is wrong with the door folder, one finding per line
// (door/check.h), and changes nothing.
#include <cstdio>

#include "articles/folder_check.h"
#include "articles/progress.h"
#include "batch/batchjob.h"
#include "common/utils.h"
#include "door/check.h"
#include "manager/batch.h"
#include "manager/resources.h"
#include "manager/startup.h"
#include "platform/codepage/cp437.h"

namespace kade {

namespace {

// The resource strings for the menu editor's messages, when KADEMGR.TVR gives them. A
// missing or damaged file is one of the check's findings, not a stop.
bool LoadStrings() {
  UseStartupMode(StartupMode::kBatch);
  if (!ResourceFilePresent()) return false;
  try {
    OpenResources(kResourceFileName);
    return true;
  } catch (const SignalHalt&) {
    throw;
  } catch (const RunError&) {
    return false;
  }
}

}  // namespace

int BatchCheck(const std::vector<std::string>& args) {
  const bool json = args.size() == 1 && args[0] == "--json";
  if (!args.empty() && !json) {
    std::fputs("kademgr: check takes no arguments but --json; it checks the current folder\n", stderr);
    return 2;
  }
  return RunBatchJob(
      "kademgr",
      [&] {
        const bool loaded = LoadStrings();
        bool doorFolder = false;
        CheckFindings findings =
            CheckDoorFolder([loaded](uint16_t key) { return loaded ? Str(key) : std::string(); }, loaded, doorFolder);
        if (doorFolder) {
          FileFindings articles;
          CheckArticleTables(articles);
          CheckImportTexts(articles);
          for (FileFinding& a : articles)
            findings.push_back({std::move(a.file), a.finding.line, a.finding.note, std::move(a.finding.text)});
        }
        if (json) {
          std::fputs(CheckJson(findings, CurrentFolderText()).c_str(), stdout);
        } else {
          for (const CheckFinding& f : findings)
            std::printf("%s\n", codepage::Cp437ToUtf8(FindingLine(f.file, {f.line, f.note, f.text})).c_str());
        }
        return HasProblem(findings) ? 1 : 0;
      },
      [](const RunError& error) {
        return "the check failed: " + JobErrorText(error.code()) + "; nothing was changed";
      });
}

}  // namespace kade
