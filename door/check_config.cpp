// The check of KADE.CTL and of the paths of KADE.CFG (door/check.h).
#include <cctype>
#include <string>

#include "door/check_parts.h"
#include "door/config_paths.h"
#include "door/controlfile.h"
#include "door/menutree.h"
#include "platform/dos/dos.h"

namespace kade::check {

namespace {

constexpr std::string_view kCtl = kControlFileName;

// The items the layout dialog edits, against the ranges it keeps them to
// (door/controlfile.h).
void CheckLayout(const ControlRecord& r, CheckFindings& out) {
  // One finding covers an item even when both its column and its row are out of range, since the
  // test joins all four limits.
  auto position = [&](const char* group, int item, int x, int y) {
    if (x < 1 || x > kLayoutColumnMax || y < 1 || y > kLayoutRowMax)
      Problem(out, kCtl,
              std::string("layout ") + group + " item " + std::to_string(item) + " stands at column " +
                  std::to_string(x) + ", row " + std::to_string(y) + ", outside the door's " +
                  std::to_string(kLayoutColumnMax) + " x " + std::to_string(kLayoutRowMax) +
                  " screen; set it in the layout dialog");
  };
  // Only the positions in the two used lists are tested. The record has further entries that the
  // defaults leave unset, and a stray number there is no finding.
  for (int i : kLayoutUsedPositionsA) position("A", i, r.LayoutXA(i), r.LayoutYA(i));
  for (int i : kLayoutUsedPositionsB) position("B", i, r.LayoutXB(i), r.LayoutYB(i));
  auto colour = [&](const char* what, int value, int high) {
    if (value > high)
      Problem(out, kCtl,
              std::string(what) + " " + std::to_string(value) + " is outside 0 to " + std::to_string(high) +
                  "; set it in the layout dialog");
  };
  colour("layout A's text colour", r.LayoutValueA1(), kLayoutForegroundMax);
  colour("layout A's background colour", r.LayoutValueA2(), kLayoutBackgroundMax);
  colour("layout B's text colour", r.LayoutValueB1(), kLayoutForegroundMax);
  colour("layout B's background colour", r.LayoutValueB2(), kLayoutBackgroundMax);
}

// An empty std::function would throw when called, so `texts` is tested first. An empty answer
// falls back to the rule's number, so a finding still tells which rule refused the field.
std::string Rule(const CheckTexts& texts, uint16_t message) {
  std::string text = texts ? texts(message) : std::string();
  return text.empty() ? "refused by rule " + std::to_string(message) + " of the menu editor" : text;
}

// Menu 1 is the main menu, so submenu numbers run one behind: Where(3, 4) gives "submenu 2, entry
// 4". Entry 0 stands for the menu as a whole and adds nothing.
std::string Where(int menu, int entry) {
  std::string where = menu == 1 ? std::string("the main menu") : "submenu " + std::to_string(menu - 1);
  return entry == 0 ? where : where + ", entry " + std::to_string(entry);
}

// The menu editor's checks: the whole tree, then every field.
void CheckMenus(const ControlRecord& r, const CheckTexts& texts, CheckFindings& out) {
  // The tree check yields one problem at most. The field checks below run whatever it found, so
  // one run can tell a broken tree and bad names together.
  if (MenuTreeProblem p = CheckMenuTree(r))
    Problem(out, kCtl, Where(p.menu, p.entry) + ": " + Rule(texts, p.message) + "; mend it in the menu editor");
  for (int menu = 1; menu <= kControlMenus; ++menu) {
    // The check gets a local copy, and the message reads the name from the record again, so it
    // quotes what is stored.
    std::string name = r.MenuName(menu);
    if (uint16_t m = CheckScreenName(name))
      Problem(
          out, kCtl,
          Where(menu, 0) + " name \"" + r.MenuName(menu) + "\": " + Rule(texts, m) + "; mend it in the menu editor");
    for (int entry = 1; entry <= kControlMenuEntries; ++entry) {
      std::string screen = r.ScreenName(menu, entry);
      if (uint16_t m = CheckScreenName(screen))
        Problem(out, kCtl,
                Where(menu, entry) + " screen \"" + r.ScreenName(menu, entry) + "\": " + Rule(texts, m) +
                    "; mend it in the menu editor");
      std::string key(1, r.EntryKey(menu, entry));
      if (uint16_t m = CheckEntryKey(key))
        Problem(out, kCtl,
                Where(menu, entry) + " key \"" + std::string(1, r.EntryKey(menu, entry)) + "\": " + Rule(texts, m) +
                    "; mend it in the menu editor");
    }
  }
}

const char* PathName(int line) {
  switch (line) {
    case 5:
      return "the message-base path";
    case 9:
      return "the BBS path";
    case 10:
      return "the TXT path";
    case 11:
      return "the netmail path";
    default:
      return "the BBS log file";
  }
}

void TellPath(int line, const std::string& path, PathVerdict verdict, CheckFindings& out) {
  // An empty path is accepted by both path checks, so a path left blank ends here without a
  // finding.
  if (verdict == PathVerdict::kAccepted) return;
  std::string text = std::string(PathName(line)) + " \"" + path + "\" ";
  // The example setting is built from the path's own letter: "d:\ra\bin\" gives
  // KADE_DRIVES='D=/srv/bbs/d'. The casts to unsigned char are needed because toupper and tolower
  // are undefined for negative values, which CP437 letters above 127 can be.
  if (verdict == PathVerdict::kUnmappedDrive)
    text += "is on drive " + path.substr(0, 2) + ", which KADE_DRIVES does not map; add the drive to " +
            "KADE_DRIVES (for example KADE_DRIVES='" +
            static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))) + "=/srv/bbs/" +
            static_cast<char>(std::tolower(static_cast<unsigned char>(path[0]))) + "')";
  else if (line == 12) text += "cannot be read (missing, or no readable file); set it in the paths dialog";
  else text += "is no folder with files in it; set it in the paths dialog";
  Problem(out, kConfigFileName, text, static_cast<uint32_t>(line));
}

}  // namespace

void CheckControlFile(const CheckTexts& texts, CheckFindings& out) {
  // A bad key setting does not end the check: ControlFileKey falls back to the default key then,
  // so the file can still be examined.
  if (std::string problem = ControlKeySettingProblem(); !problem.empty()) Problem(out, kCtl, problem);
  std::string host;
  if (dos::ResolveExisting(kCtl, host) != 0) {
    Problem(out, kCtl, "missing: the door reads its menus from it; open the menu editor and save once");
    return;
  }
  std::string bytes;
  if (std::string why = ReadForCheck(kCtl, bytes); !why.empty()) {
    Problem(out, kCtl, why);
    return;
  }
  ControlRecord record;
  // ControlImageFromBytes takes three exact sizes, so a longer file must be cut to the current
  // size first. Otherwise it would be told as damaged, although its leading record can be read.
  if (bytes.size() > kControlRecordSize) {
    Note(out, kCtl,
         "it holds " + std::to_string(bytes.size()) + " bytes, more than the " + std::to_string(kControlRecordSize) +
             " of a control file: the programs read the first " + std::to_string(kControlRecordSize));
    bytes.resize(kControlRecordSize);
  }
  // An older layout is converted in `record` alone; the file on disk stays as it is.
  if (!ControlImageFromBytes(bytes, record)) {
    Problem(out, kCtl,
            "it holds " + std::to_string(bytes.size()) + " bytes, but a control file holds " +
                std::to_string(kControlRecordSize) + " (or 645 or 725 in the older layouts): it is " +
                "damaged; restore it from a backup");
    return;
  }
  // Any size other than the current one must be 645 or 725 here, since the conversion refused the
  // rest.
  if (bytes.size() != kControlRecordSize)
    Note(out, kCtl,
         "it has the older layout of " + std::to_string(bytes.size()) + " bytes; the manager converts it " +
             "when it next opens it");
  // The key must be taken while the header is still scrambled, so this stands before
  // ScrambleControlTexts.
  std::string key = KeyFromHeader(record);
  if (key.empty())
    Problem(out, kCtl,
            "its header does not reveal the scrambling key: its texts may be scrambled with another key " +
                std::string("than the door's; set KADE_CTL_KEY to the door's key, or save the menus ") +
                "again in the menu editor");
  // Scrambling is an exclusive-or with the key, so a second pass gives the plain texts. The menu
  // checks need them plain; the layout numbers and entry keys are stored clear.
  ScrambleControlTexts(record, key.empty() ? ControlFileKey() : key);
  CheckLayout(record, out);
  CheckMenus(record, texts, out);
}

void CheckPaths(const ConfigRecord& config, CheckFindings& out) {
  // The second member is a reference, so the table copies no path and must not outlive `config`.
  const struct {
    int line;
    const std::string& path;
  } dirs[] = {{5, config.messageBasePath}, {9, config.bbsPath}, {10, config.txtPath}, {11, config.netmailPath}};
  for (const auto& d : dirs) {
    // CheckDirectoryPath trims its argument and may append a backslash. It gets a copy, so the
    // finding quotes the path as KADE.CFG gave it.
    std::string text = d.path;
    TellPath(d.line, d.path, CheckDirectoryPath(text, kConfigPathLength), out);
  }
  std::string log = config.logFile;
  // kNone must be passed: by default CheckLogFilePath creates a missing log file, and this check
  // may change nothing.
  TellPath(12, config.logFile, CheckLogFilePath(log, LogFileCreation::kNone), out);
}

}  // namespace kade::check
