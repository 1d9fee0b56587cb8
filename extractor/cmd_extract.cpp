// kadeext door FILE, kadeext xarvo FILE: writes the table FILE as NAME.CVT into the current
// folder.
#include <cstdio>

#include "articles/extract.h"
#include "batch/batch_progress.h"
#include "batch/batchjob.h"
#include "engine/datafile.h"
#include "engine/engine_errors.h"
#include "extractor/batch.h"
#include "platform/codepage/cp437.h"
#include "platform/dos/dos.h"
#include "platform/screen/screen.h"

namespace kade {

namespace {

using Extraction = ExtractResult (*)(std::string_view, JobProgress&);

// `fieldHint` says which fields a field error (1003 missing, 1004 wrong type) is about.
int RunExtraction(const char* command, const std::vector<std::string>& args, Extraction extract,
                  const char* fieldHint) {
  // The command word is already gone from `args`, so exactly one word is valid. None or two end
  // here with 2, before any progress display or job starts.
  if (args.size() != 1) {
    std::fprintf(stderr, "Usage: kadeext %s FILE\n", command);
    return 2;
  }
  const std::string& path = args[0];
  const std::string shown = codepage::Utf8ToCp437(path);  // the path as the host spells it, in a sentence
  BatchProgress progress("kadeext", BatchProgress::Job::kExtract);
  return RunBatchJob(
      "kadeext",
      [&] {
        std::string host;
        // A folder gets the same message as a missing file, since neither can be read as a table.
        // `host` serves only this check; the extraction is given `path` as it was typed.
        if (dos::ResolveExisting(path, host) != 0 || dos::DirectoryExists(path)) {
          SayBatch("kadeext", shown + ": no such file");
          return 1;
        }
        // Tested after existence, so a missing file with another ending is reported as missing.
        // Returning here keeps `extract` from being called.
        if (!IsTableFileName(path)) {
          SayBatch("kadeext", shown + ": not a table file (the name of a table ends in .DBF)");
          return 1;
        }
        ExtractResult result = extract(path, progress);
        // The path is the host's own text, not code page 437.
        if (progress.ShowsSummaries())
          std::printf("Created File: %s (%u %s)\n", result.createdFile.c_str(), result.records,
                      result.records == 1 ? "record" : "records");
        // The warnings do not depend on ShowsSummaries, so a quiet run still prints them, and the
        // exit code stays 0. With changedLines 1 the text says "1 line" and "it", with 3 it says
        // "3 lines" and "them".
        if (result.changedLines > 0)
          SayBatch("kadeext", OutputNameFor(path) + ": " + std::to_string(result.changedLines) +
                                  (result.changedLines == 1 ? " line" : " lines") +
                                  " changed so that the import reads " + (result.changedLines == 1 ? "it" : "them") +
                                  " back: CR, LF and Ctrl-Z inside a text became blanks, a line beginning "
                                  "with @ got a blank before it");
        // Each count gets its own message, and a zero count none. With otherValuta 2 and
        // otherKadeType 0 the one message reads "2 records differ from the first in VALUTA".
        for (auto [count, field] :
             {std::pair{result.otherValuta, "VALUTA"}, std::pair{result.otherKadeType, "KADETYPE"}})
          if (count > 0)
            SayBatch("kadeext", shown + ": " + std::to_string(count) +
                                    (count == 1 ? " record differs" : " records differ") + " from the first in " +
                                    field + "; the import text carries the first record's " + field +
                                    " for all of them");
        return 0;
      },
      [&](const RunError& error) {
        // Only the two field errors get the caller's hint, as it lists the fields that kind of
        // table needs. Any other code gets MemoFileNote's text for this path instead.
        bool fieldError = error.code() == kErrNoSuchField || error.code() == kErrWrongFieldType;
        return "cannot extract " + shown + " into " + OutputNameFor(path) + ": " + JobErrorText(error.code()) +
               (fieldError ? std::string(fieldHint) : MemoFileNote(error.code(), path));
      },
      [&] { return OutputNameFor(path) + " was left as it was"; });
}

}  // namespace

// The hint is appended straight after the error text, so it has to bring its own "; " at the
// front. BatchExtractXarvo follows the same rule.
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
