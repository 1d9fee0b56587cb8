// kadeext door FILE, kadeext xarvo FILE: writes the table FILE as NAME.CVT into the current
// folder.
#include <cstdio>

#include "articles/progress.h"
#include "common/runtime.h"
#include "engine/datafile.h"
#include "engine/engine_errors.h"
#include "extractor/batch.h"
#include "extractor/extract.h"
#include "platform/dos/dos.h"
#include "platform/screen/screen.h"

namespace kade {

namespace {

using Extraction = ExtractResult (*)(std::string_view, JobProgress&);

// `fieldHint` says which fields a field error (1003 missing, 1004 wrong type) is about.
int RunExtraction(const char* command, const std::vector<std::string>& args, Extraction extract,
                  const char* fieldHint) {
  if (args.size() != 1) {
    std::fprintf(stderr, "Usage: kadeext %s FILE\n", command);
    return 2;
  }
  const std::string& path = args[0];
  std::string shown = screen::Cp437ToUtf8(path);
  std::string host;
  if (dos::ResolveExisting(path, host) != 0 || dos::DirectoryExists(path)) {
    std::fprintf(stderr, "kadeext: %s: no such file\n", shown.c_str());
    return 1;
  }
  if (!IsTableFileName(path)) {
    std::fprintf(stderr, "kadeext: %s: not a table file (the name of a table ends in .DBF)\n", shown.c_str());
    return 1;
  }
  BatchProgress progress("kadeext", BatchProgress::Job::kExtract);
  try {
    ExtractResult result = extract(path, progress);
    std::printf("Created File: %s (%u %s)\n", screen::Cp437ToUtf8(result.createdFile).c_str(),
                result.records, result.records == 1 ? "record" : "records");
    return 0;
  } catch (const RunError& error) {
    if (error.isHalt()) throw;
    bool fieldError = error.code() == kErrNoSuchField || error.code() == kErrWrongFieldType;
    std::fprintf(stderr, "kadeext: cannot extract %s into %s: %s%s\n", shown.c_str(),
                 screen::Cp437ToUtf8(OutputNameFor(path)).c_str(), JobErrorText(error.code()).c_str(),
                 fieldError ? fieldHint : MissingMemoNote(error.code(), path).c_str());
    return 1;
  }
}

}  // namespace

int BatchExtractDoor(const std::vector<std::string>& args) {
  return RunExtraction("door", args, ExtractDoorDatabase,
                       "; a door article table has the numeric fields TAX, WARRANTY, STORAGE, "
                       "TRANSFER1 to TRANSFER5 and BUY_PRICE1 to BUY_PRICE3");
}

int BatchExtractXarvo(const std::vector<std::string>& args) {
  return RunExtraction("xarvo", args, ExtractXarvoDatabase,
                       "; a Xarvo table needs the numeric fields COST, MARKUP and WEIGHT");
}

}  // namespace kade
