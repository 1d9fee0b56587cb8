/*
 * Examines a door folder and gathers everything it finds in one list instead of stopping at the
 * first fault. CheckDoorFolder leads: without KADE.CFG it gives up at once, otherwise it parses
 * the file and hands the settings to the checks that need them, while the control file and the
 * resource file are checked even when the configuration cannot be read. Each check appends through
 * Problem or Note, and that choice alone decides what HasProblem and CheckJson make of the
 * finding.
 */
#include "door/check.h"

#include <algorithm>

#include "common/atomicfile.h"
#include "common/utils.h"
#include "door/check_parts.h"
#include "door/config.h"
#include "door/stats_report.h"
#include "platform/dos/dos.h"
#include "platform/runtime/runtime.h"

namespace kade {

namespace check {

void Problem(CheckFindings& out, std::string_view file, std::string text, uint32_t line) {
  out.push_back({std::string(file), line, false, std::move(text)});
}

void Note(CheckFindings& out, std::string_view file, std::string text, uint32_t line) {
  out.push_back({std::string(file), line, true, std::move(text)});
}

// An empty result means the file was read; otherwise it is a clause starting with "it", ready to
// be the finding's text. Failures may arrive as a returned code or as a thrown RunError, and both
// end up in the same code.
std::string ReadForCheck(std::string_view name, std::string& bytes) {
  uint16_t code = 0;
  try {
    code = ReadWholeFile(name, bytes);
  } catch (const RunError& error) {
    // A halt is a request to end the program, not a fault of the file, so it passes through.
    if (error.isHalt()) throw;
    code = error.code();
  }
  if (code == 0) return {};
  // Asked only after a failure, because "it is a folder" tells the sysop more than the error text
  // would.
  if (dos::KindOf(name) == dos::EntryKind::kDirectory) return "it is a folder, not a file";
  return "it cannot be read: " + ErrorText(code);
}

}  // namespace check

namespace {

using check::Note;
using check::Problem;

constexpr std::string_view kCfg = kConfigFileName;

// The value lines of KADE.CFG: the numbers the door reads from lines 1, 4, 7 and 8.
void CheckConfigValues(std::string_view text, CheckFindings& out) {
  const std::vector<std::string> lines = ConfigValueLines(text);
  if (lines.size() < 12)
    Problem(out, kCfg,
            "it holds " + std::to_string(lines.size()) + " of the 12 value lines the door reads; " +
                "confirm the configuration dialog once to write them all");
  // Counts from 1 as the messages do, so line(8) is lines[7]; a line beyond the end is empty.
  auto line = [&](std::size_t n) { return n <= lines.size() ? lines[n - 1] : std::string(); };
  struct Number {
    uint32_t line;
    const char* what;
    int32_t low, high;
  } numbers[] = {{1, "the firm area's board", 1, 200}, {4, "the BBS area's board", 0, 200}, {8, "the BBS type", 1, 4}};
  for (const Number& n : numbers) {
    // A line that is absent was already covered by the count above, so it gets no second finding.
    if (n.line > lines.size()) continue;
    int32_t value = 0;
    if (!ConfigTextToInteger(line(n.line), value))
      Problem(out, kCfg,
              std::string(n.what) + " \"" + line(n.line) + "\" is not a number; the door reads it as 0" +
                  (n.line == 8 ? " and the manager as 2 (Remote Access 2.0x)" : "") +
                  "; set it in the configuration dialog",
              n.line);
    else if (value < n.low || value > n.high)
      Problem(out, kCfg,
              std::string(n.what) + " " + std::to_string(value) + " is outside " + std::to_string(n.low) + " to " +
                  std::to_string(n.high) + "; set it in the configuration dialog",
              n.line);
  }
  // Compared as text, not as a number, so "01" is reported too.
  if (lines.size() >= 7 && line(7) != "0" && line(7) != "1")
    Problem(out, kCfg, "the fax line \"" + line(7) + "\" is neither 0 nor 1; the door reads it as no fax", 7);
}

// KADEMGR.TVR beside the door: the manager starts only with it.
void CheckResourceFile(bool stringsLoaded, CheckFindings& out) {
  const char* kTvr = "KADEMGR.TVR";
  if (!FileFound(kTvr)) {
    Problem(out, kTvr,
            "missing: the manager starts only with its resource file in the door's folder; copy the "
            "installed KADEMGR.TVR here");
    // One finding is enough for a missing file; reading it would only add a second.
    return;
  }
  std::string bytes;
  // A read failure takes precedence: the strings are blamed only when the file itself could be
  // read.
  if (std::string why = check::ReadForCheck(kTvr, bytes); !why.empty()) Problem(out, kTvr, why);
  else if (!stringsLoaded)
    Problem(out, kTvr,
            "it is damaged or not the resource file of this version: its strings cannot be read; copy "
            "the installed KADEMGR.TVR here");
}

}  // namespace

// Notes alone do not count, and an empty list gives false.
bool HasProblem(const CheckFindings& findings) {
  return std::any_of(findings.begin(), findings.end(), [](const CheckFinding& f) { return !f.note; });
}

CheckFindings CheckDoorFolder(const CheckTexts& texts, bool stringsLoaded, bool& doorFolder) {
  CheckFindings out;
  doorFolder = false;
  std::string bytes;
  std::string host;
  if (dos::ResolveExisting(kCfg, host) != 0) {
    Problem(out, kCfg,
            "missing: this folder (" + CurrentFolderText() +
                ") is not a door folder; run the check "
                "in the door's folder, or set the door up with kademgr there");
    return out;
  }
  doorFolder = true;
  ConfigRecord config;
  if (std::string why = check::ReadForCheck(kCfg, bytes); !why.empty()) {
    Problem(out, kCfg, why);
  } else {
    // Has to run before CheckPaths here and CheckMessageBase further down, since both work from
    // the parsed config.
    ParseConfig(bytes, config);
    CheckConfigValues(bytes, out);
    check::CheckPaths(config, out);
  }
  check::CheckControlFile(texts, out);
  CheckResourceFile(stringsLoaded, out);
  // With no bytes from KADE.CFG, config holds no settings of this folder, so there is no message
  // base to look for.
  if (!bytes.empty()) check::CheckMessageBase(config, out);
  return out;
}

std::string CheckJson(const CheckFindings& findings, std::string_view folder) {
  std::size_t problems = 0, notes = 0;
  // The conditional picks the counter itself, so each finding raises exactly one of the two.
  for (const CheckFinding& f : findings) (f.note ? notes : problems)++;
  // "sound" follows the same rule as HasProblem: notes leave it true. A change to one has to be
  // made in the other.
  std::string json = "{\"folder\": " + JsonString(folder) + ", \"sound\": " + (problems == 0 ? "true" : "false") +
                     ", \"problems\": " + std::to_string(problems) + ", \"notes\": " + std::to_string(notes) +
                     ", \"findings\": [";
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const CheckFinding& f = findings[i];
    // The separator goes in front of each entry, so no comma follows the last one, which JSON
    // would not allow.
    json += std::string(i == 0 ? "\n" : ",\n") + "  {\"file\": " + JsonString(f.file) +
            ", \"line\": " + std::to_string(f.line) + ", \"kind\": " + (f.note ? "\"note\"" : "\"problem\"") +
            ", \"text\": " + JsonString(f.text) + "}";
  }
  // An empty list closes on the same line as "[]}"; otherwise the bracket gets a line of its own.
  return json + (findings.empty() ? "]}\n" : "\n]}\n");
}

}  // namespace kade
