// kademgr stats [--json | --html]: the door's statistics reports from the message base, for
// scripts, cron and the BBS's web page. The same start-up rules and checks as the
// full-screen statistics command.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "articles/progress.h"
#include "batch/batch_meter.h"
#include "batch/batchjob.h"
#include "common/utils.h"
#include "door/config.h"
#include "door/controlfile.h"
#include "door/msgbase.h"
#include "door/statistics.h"
#include "door/stats_html.h"
#include "door/stats_report.h"
#include "manager/batch.h"
#include "manager/resources.h"
#include "manager/startup.h"
#include "platform/dos/dos.h"
#include "platform/runtime/runtime.h"
#include "platform/screen/screen.h"

namespace kade {

namespace {

void Say(const std::string& cp437) { SayBatch("kademgr", cp437); }

// A prerequisite of the statistics: the file must be there, else the resource string's
// message (or, should the string be missing, the file's name) and failure.
bool Present(const std::string& name, uint16_t missingText) {
  if (FileFound(name)) return true;
  if (IsFolder(name)) {
    Say(name + " is a folder, not a file");
    return false;
  }
  if (std::string what = dos::RefusedEntry(name); !what.empty()) {
    Say(name + " is " + what + ", not a file; it was not read");
    return false;
  }
  std::string text = Str(missingText);
  Say(text.empty() ? name + " is missing" : text + " (" + name + ")");
  return false;
}

}  // namespace

int BatchStats(const std::vector<std::string>& args) {
  enum class Form { kText, kJson, kHtml } form = Form::kText;
  for (const std::string& arg : args) {
    const Form asked = arg == "--json" ? Form::kJson : arg == "--html" ? Form::kHtml : Form::kText;
    if (asked == Form::kText || (form != Form::kText && form != asked)) {
      std::fprintf(stderr,
                   "kademgr: stats takes one of --json and --html, or no argument\n"
                   "Usage: kademgr stats [--json | --html]\n");
      return 2;
    }
    form = asked;
  }
  const ConfigRecord& config = TheConfig();
  return RunBatchJob(
      "kademgr",
      [&] {
        ManagerStartup(StartupMode::kBatch);
        if (!Present(std::string(kControlFileName), res::NoControlFileText)) return 1;
        if (!Present(std::string(kConfigFileName), res::NoConfigText)) return 1;
        if (!Present(MessageBaseDirectory(config.messageBasePath) + "MSGTXT.BBS", res::NoMessageBaseText)) {
          const std::string& path = config.messageBasePath;
          if (path.size() >= 2 && path[1] == ':' && dos::DriveRoot(path[0]).empty()) {
            const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
            const char folder = static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
            Say(std::string("drive ") + drive +
                ": is not mapped to a folder; set KADE_DRIVES, for example "
                "KADE_DRIVES='" +
                drive + "=/srv/bbs/" + folder + "'");
          }
          return 1;
        }
        ReadStartupFile(
            kControlFileName, [] { LoadControlFile(); },
            "where a control file holds " + std::to_string(kControlRecordSize) + " (or " +
                std::to_string(kControlRecordSize645) + " or " + std::to_string(kControlRecordSize725) +
                " in its older forms)");
        StatisticsBook& book = TheStatistics();
        if (!ReadStatistics(book, config.firmAreaBoard, config.messageBasePath,
                            [] { SayProgress("kademgr", Str(res::ReadingStatisticsText)); })) {
          Say("the firm-area board " + std::to_string(config.firmAreaBoard) + " of the message base " +
              config.messageBasePath + " holds no messages");
          return 1;
        }
        // The whole report is made before anything is written: a failure leaves stdout empty.
        const std::string out = form == Form::kJson   ? StatisticsReportJson(book, TheControl())
                                : form == Form::kHtml ? StatisticsReportHtml(book, TheControl())
                                                      : StatisticsReportText(book, TheControl());
        // The report is the result: a stdout that cannot take it (a full disk, a closed pipe)
        // is a failure, said on stderr.
        errno = 0;
        bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
        written = std::fflush(stdout) == 0 && written && !std::ferror(stdout);
        if (!written) {
          Say(std::string("could not write the report to standard output") + (errno != 0 ? ": " : "") +
              (errno != 0 ? std::strerror(errno) : ""));
          return 1;
        }
        return 0;
      },
      [&](const RunError& error) {
        // Past the start-up reads only the message base is read: it is damaged or unreadable.
        return "the message base " + MessageBaseDirectory(config.messageBasePath) +
               " cannot be read: " + JobErrorText(error.code());
      },
      [] { return std::string("no report was written"); });
}

}  // namespace kade
