/*
 * Runs a modal file chooser in which the name line, the list and the information pane stay in step
 * through broadcasts. ReadDirectory fills the list, and the list sends cmFileFocused with a
 * pointer to the focused entry, which the name line turns into text and the pane copies.
 * Confirming goes through Valid, which reads the name line: it either relists a folder and returns
 * false, so the dialog stays open, or stores the full path in chosen_ and returns true. Typed
 * names are resolved by ExpandFileName against directory_, so the process's current folder is read
 * once at the start and not changed.
 */
#include "tv/filedialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "tv/histlist.h"
#include "tv/msgbox.h"
#include "tv/scroller.h"

namespace kade::tv {

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

// The cast matters: std::isalpha is undefined for negative values, which a char above 127 can
// have.
bool HasDrive(std::string_view s) {
  return s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]));
}

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::string UpperText(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = Upper(c);
  return r;
}

std::string Trim(std::string_view s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(' ');
  return std::string(s.substr(a, b - a + 1));
}

// The separator of a folder's form.
char SepOf(std::string_view folder) { return HasDrive(folder) ? '\\' : '/'; }

// An empty string becomes "/", because without a drive SepOf chooses the host separator. "C:\KADE"
// becomes "C:\KADE\", and a path that already ends in either separator is left alone.
std::string WithSep(std::string s) {
  if (s.empty() || !IsSep(s.back())) s += SepOf(s);
  return s;
}

bool IsRoot(std::string_view folder) {
  return folder == "/" || (HasDrive(folder) && folder.size() == 3 && IsSep(folder[2]));
}

// The folder part (with its separator) and the last part of a full path.
void SplitPath(const std::string& full, std::string& folder, std::string& last) {
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the folder is empty
  // and the whole text is the last part. "C:\KADE\A.DBF" splits into "C:\KADE\" and "A.DBF".
  size_t cut = full.find_last_of("\\/");
  folder = full.substr(0, cut + 1);
  last = full.substr(cut + 1);
}

std::string ErrorText(uint16_t rc, const std::string& folder) {
  if (rc == dos::kInvalidDrive) return "Drive " + folder.substr(0, 2) + " is not available.";
  if (rc == dos::kAccessDenied) return "The folder " + folder + " cannot be read.";
  return "The folder " + folder + " does not exist.";
}

void Complain(const std::string& text) { MessageBox(text, mfError | mfOKButton); }

// Unpacks DOS date and time words: day in bits 0-4, month in 5-8, years since 1980 from bit 9;
// minutes in bits 5-10, hours from bit 11. Date 0x5A67 with time 0x70A0 gives "Mar  7, 2025
// 14:05". The month is clamped because it indexes kMonths, and a blank date holds month 0.
std::string FormatDate(uint16_t date, uint16_t time) {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const int month = std::clamp((date >> 5) & 15, 1, 12);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s %2d, %4d  %02d:%02d", kMonths[month - 1], date & 31, (date >> 9) + 1980,
                (time >> 11) & 31, (time >> 5) & 63);
  return buf;
}

}  // namespace

// ---- Path helpers ----
bool HasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// Picks the form and the starting point first, then feeds folder and name through one stack of
// parts. From "C:\KADE\", the name "..\sub\x.dbf" pops KADE and gives "C:\SUB\X.DBF". The result
// has no trailing separator unless it is a root, so callers that need a folder add it with
// WithSep.
std::string ExpandFileName(std::string_view folder, std::string_view name) {
  std::string typed = Trim(name);
  bool dosForm;
  char drive = 0;
  std::vector<std::string> parts;
  std::string_view rest = typed;
  // Appends the parts of s to the stack. Empty parts, from leading or doubled separators, and "."
  // vanish; ".." at the root has nothing to pop and is ignored, so a path cannot climb above its
  // root.
  auto split = [&](std::string_view s, bool upper) {
    std::string part;
    auto flush = [&] {
      if (part.empty() || part == ".") {
      } else if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else {
        parts.push_back(upper ? UpperText(part) : part);
      }
      part.clear();
    };
    for (char c : s) {
      if (IsSep(c)) flush();
      else part += c;
    }
    flush();
  };
  if (HasDrive(typed)) {
    dosForm = true;
    drive = Upper(typed[0]);
    rest = rest.substr(2);
  } else if (!typed.empty() && typed[0] == '\\' && HasDrive(folder)) {
    // A leading backslash keeps the folder's drive but drops its parts: "\X" from "C:\KADE\" is
    // "C:\X". A leading slash falls to the next branch and means a host path, even when the folder
    // has a drive.
    dosForm = true;
    drive = Upper(folder[0]);
  } else if (!typed.empty() && IsSep(typed[0])) {
    dosForm = false;
  } else {
    dosForm = HasDrive(folder);
    if (dosForm) {
      drive = Upper(folder[0]);
      split(folder.substr(2), true);
    } else {
      split(folder, false);
    }
  }
  // Typed parts are upper-cased in host form too; only the parts taken from a host folder keep
  // their case.
  split(rest, true);
  std::string out;
  if (dosForm) {
    out = std::string(1, drive) + ":\\";
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
  } else {
    out = "/";
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
  }
  return out;
}

bool IsValidFileSpec(std::string_view name) {
  std::string_view s = name;
  // The drive prefix is removed first because the colon is among the refused characters, so a
  // second colon still fails.
  if (HasDrive(s)) s = s.substr(2);
  static const std::string_view kBad = "\"+,:;<=>[]|";
  size_t lastSep = s.find_last_of("\\/");
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char u = static_cast<unsigned char>(s[i]);
    if (u < 0x20 || u == 0x7F || kBad.find(s[i]) != std::string_view::npos) return false;
    if ((s[i] == '*' || s[i] == '?') && lastSep != std::string_view::npos && i < lastSep) return false;
  }
  return true;
}

// ---- File list ----
TFileList::TFileList(const TRect& bounds, TScrollBar* bar) : TListViewer(bounds, bar) {}

std::string TFileList::GetText(int item, int maxLen) {
  if (item < 0 || item >= static_cast<int>(items_.size())) return {};
  // A negative maxLen would turn into a huge size_t and return the whole name, hence the clamp.
  return items_[static_cast<size_t>(item)].name.substr(0, static_cast<size_t>(std::max(0, maxLen)));
}

void TFileList::HandleEvent(TEvent& event) {
  if (event.what == evKeyDown && (state & sfFocused) && !(event.keyDown.shift & (kbAltShift | kbCtrlShift))) {
    const unsigned char ch = event.keyDown.charCode;
    if (ch > ' ' && ch < 0x80 && std::isalnum(ch) && !items_.empty()) {
      const int n = static_cast<int>(items_.size());
      // The search starts after the focused entry and wraps, so repeating a key cycles through the
      // matches. With 3 entries and focus on 2 it tries 0, 1, then 2 itself. Drives match on the
      // letter behind the bracket, and the key is consumed even when nothing matches.
      for (int step = 1; step <= n; ++step) {
        const int i = (focused + step) % n;
        const std::string& name = items_[static_cast<size_t>(i)].name;
        const char first = name.size() > 1 && name[0] == '[' ? name[1] : name[0];
        if (Upper(first) == Upper(static_cast<char>(ch))) {
          FocusItem(i);
          break;
        }
      }
      ClearEvent(event);
      return;
    }
  }
  TListViewer::HandleEvent(event);
}

const TFileItem* TFileList::Focused() const {
  if (focused < 0 || focused >= static_cast<int>(items_.size())) return nullptr;
  return &items_[static_cast<size_t>(focused)];
}

void TFileList::FocusItem(int item) {
  TListViewer::FocusItem(item);
  // The pointer refers into items_ and dies with the next NewList, so receivers must copy what
  // they need. It is null for an empty list.
  Message(owner, evBroadcast, cmFileFocused, const_cast<TFileItem*>(Focused()));
}

void TFileList::SetState(uint16_t aState, bool enable) {
  TListViewer::SetState(aState, enable);
  // Tab or a click into the list: the name line takes the focused entry, so that Enter
  // opens that file or enters that folder at once.
  if ((aState & sfSelected) && enable && owner)
    Message(owner, evBroadcast, cmFileFocused, const_cast<TFileItem*>(Focused()));
}

void TFileList::SelectItem(int item) {
  // Focusing first lets the name line take the entry before the second broadcast ends the dialog
  // and Valid reads that line.
  FocusItem(item);
  if (Focused()) Message(owner, evBroadcast, cmFileDoubleClicked, const_cast<TFileItem*>(Focused()));
}

void TFileList::NewList(std::vector<TFileItem> items) {
  items_ = std::move(items);
  focused = 0;
  topItem = 0;
  SetRange(static_cast<int>(items_.size()));
  // Also called for an empty list: the null entry it announces makes the name line show the
  // wildcard and clears the pane's second row.
  FocusItem(0);
}

// ---- Name line ----
TFileNameLine::TFileNameLine(const TRect& bounds, int aMaxLen) : TInputLine(bounds, aMaxLen) {
  eventMask |= evBroadcast;
}

void TFileNameLine::HandleEvent(TEvent& event) {
  TInputLine::HandleEvent(event);
  // A selected name line ignores the list, so text being typed is not overwritten.
  if (event.what != evBroadcast || event.message.command != cmFileFocused || (state & sfSelected)) return;
  const auto* item = static_cast<const TFileItem*>(event.message.infoPtr);
  if (!item) data = wildcard;
  else if (item->kind == TFileItem::kFile) data = item->name;
  else if (item->kind == TFileItem::kDrive) data = item->name.substr(1, 2) + "\\" + wildcard;
  else data = item->name + wildcard;
  if (static_cast<int>(data.size()) > maxLen) data.resize(static_cast<size_t>(maxLen));
  SelectAll(false);
}

// ---- Information pane ----
TFileInfoPane::TFileInfoPane(const TRect& bounds) : TView(bounds) { eventMask |= evBroadcast; }

const TPalette& TFileInfoPane::GetPalette() const {
  static const TPalette p = MakePalette({30});
  return p;
}

void TFileInfoPane::Draw() {
  const uint8_t color = static_cast<uint8_t>(GetColor(1));
  TDrawBuffer b;
  b.MoveChar(0, ' ', color, size.x);
  b.MoveStr(1, std::string_view(path).substr(0, static_cast<size_t>(std::max(0, size.x - 2))), color);
  WriteLine(0, 0, size.x, 1, b);
  b.MoveChar(0, ' ', color, size.x);
  if (!focused.name.empty()) {
    b.MoveStr(1, focused.name, color);
    std::string what;
    if (focused.kind == TFileItem::kFile) what = std::to_string(focused.entry.size);
    else if (focused.kind == TFileItem::kDrive) what = "Drive";
    else what = "Folder";
    char buf[24];
    std::snprintf(buf, sizeof buf, "%10s", what.c_str());
    // An 8.3 name with its backslash takes at most 13 columns, 1 to 13, so the right-aligned size
    // starts at 14 and the date at 26.
    b.MoveStr(14, buf, color);
    if (focused.kind == TFileItem::kFile || focused.kind == TFileItem::kFolder)
      b.MoveStr(26, FormatDate(focused.entry.date, focused.entry.time), color);
  }
  WriteLine(0, 1, size.x, size.y - 1, b);
}

void TFileInfoPane::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.what == evBroadcast && event.message.command == cmFileFocused) {
    const auto* item = static_cast<const TFileItem*>(event.message.infoPtr);
    // Copied rather than kept as a pointer, so Draw still works after the list has been replaced.
    focused = item ? *item : TFileItem{};
    DrawView();
  }
}

// ---- The dialog ----
TFileDialog::TFileDialog(std::string_view aWildcard, std::string_view title, std::string_view inputName,
                         uint16_t aOptions, uint8_t historyId)
    : TDialog(TRect(0, 0, 52, 20), std::string(title)), historyId_(historyId) {
  options |= ofCentered;
  fileName = new TFileNameLine(TRect(3, 3, 35, 4), static_cast<int>(kMaxPathLength));
  Insert(fileName);
  Insert(new TLabel(TRect(2, 2, 3 + CStrLen(inputName), 3), std::string(inputName), fileName));
  auto* history = new THistory(TRect(35, 3, 38, 4), fileName, historyId);
  history->recordOnOpen = false;  // only accepted names, not what was typed before opening it
  Insert(history);
  auto* bar = new TScrollBar(TRect(35, 6, 36, 16));
  Insert(bar);
  fileList = new TFileList(TRect(3, 6, 35, 16), bar);
  Insert(fileList);
  Insert(new TLabel(TRect(2, 5, 10, 6), "Fi~l~es", fileList));
  struct ButtonSpec {
    uint16_t option;
    const char* text;
    uint16_t command;
  };
  static const ButtonSpec kButtons[] = {{fdOKButton, "O~K~", cmOK},
                                        {fdOpenButton, "~O~pen", cmFileOpen},
                                        {fdReplaceButton, "~R~eplace", cmFileReplace},
                                        {fdClearButton, "~C~lear", cmFileClear},
                                        {0, "Cancel", cmCancel},
                                        {fdHelpButton, "Help", cmHelp}};
  int y = 3;
  uint8_t flags = bfDefault;  // the first button is the default
  for (const ButtonSpec& b : kButtons) {
    // Cancel has option 0 and is inserted whatever the options are. Buttons are stacked without
    // gaps: OK and Open put Cancel at row 9. If no other button precedes it, Cancel is the
    // default; Help never is, though it would still use up the flag.
    if (b.option != 0 && !(aOptions & b.option)) continue;
    Insert(new TButton(TRect(39, y, 50, y + 2), b.text, b.command, b.command == cmHelp ? bfNormal : flags));
    flags = bfNormal;
    y += 3;
  }
  infoPane = new TFileInfoPane(TRect(1, 17, 51, 19));
  Insert(infoPane);
  SelectNext(false);

  std::string cwd = WithSep(dos::CurrentDirectory());
  std::string full = ExpandFileName(cwd, aWildcard.empty() ? std::string_view("*.*") : aWildcard);
  std::string folder, pattern;
  SplitPath(full, folder, pattern);
  if (pattern.empty()) pattern = "*.*";
  // Set before the first listing because ReadDirectory assigns these members only on success; if
  // it fails, names can still be expanded against the folder. "SUB\*.DBF" started in "C:\KADE\"
  // gives folder "C:\KADE\SUB\" and pattern "*.DBF".
  directory_ = folder;
  wildcard_ = pattern;
  fileName->wildcard = pattern;
  if (!IsValidFileSpec(aWildcard)) {
    wildcard_ = fileName->wildcard = "*.*";
    Complain("Invalid characters in the file name.");
  }
  ShowWildcard();
  ReadDirectory(directory_, wildcard_);
  // Must follow ReadDirectory, whose focus broadcast may have put the first entry into the name
  // line.
  fileName->SetText(wildcard_);
  fileName->SelectAll(true);
}

void TFileDialog::ShowWildcard() {
  infoPane->path = directory_ + wildcard_;
  infoPane->DrawView();
}

bool TFileDialog::ReadDirectory(const std::string& folder, const std::string& pattern) {
  std::vector<dos::DirEntry> files, all;
  uint16_t rc = dos::FindFiles(folder + pattern, 0, files);
  // A second search, since subfolders are listed whatever the pattern is. A directory search
  // returns ordinary files as well, so the loop below filters by attribute.
  if (rc == dos::kOk) rc = dos::FindFiles(folder + "*.*", dos::kDirectory, all);
  if (rc != dos::kOk) {
    Complain(ErrorText(rc, folder));
    return false;
  }
  std::vector<TFileItem> items;
  for (auto& e : files) items.push_back({TFileItem::kFile, e.name, e});
  if (!IsRoot(folder)) items.push_back({TFileItem::kParent, "..\\", {}});
  for (auto& e : all)
    if (e.attr & dos::kDirectory) items.push_back({TFileItem::kFolder, e.name + "\\", e});
  for (char l = 'A'; l <= 'Z'; ++l)
    if (!dos::DriveRoot(l).empty()) items.push_back({TFileItem::kDrive, std::string("[") + l + ":]", {}});
  // Nothing is changed until both searches have succeeded, which keeps the old listing intact on
  // an error. The arguments may be these very members, as in the constructor's call;
  // self-assignment is harmless. The wildcard has to be set before NewList, because its broadcast
  // makes the name line use it.
  directory_ = folder;
  wildcard_ = pattern;
  fileName->wildcard = pattern;
  ShowWildcard();
  fileList->NewList(std::move(items));
  return true;
}

void TFileDialog::HandleEvent(TEvent& event) {
  // The name line's history gets the names the dialog accepts (in Valid), not every text
  // a button was pressed with.
  if (event.what == evBroadcast && event.message.command == cmRecordHistory) {
    // Cleared ahead of TDialog::HandleEvent, which would hand the broadcast on to the history
    // control.
    ClearEvent(event);
    return;
  }
  TDialog::HandleEvent(event);
  if (event.what == evCommand) {
    switch (event.message.command) {
      case cmFileOpen:
      case cmFileReplace:
      case cmFileClear:
        EndModal(event.message.command);
        ClearEvent(event);
        break;
      default:
        break;
    }
  } else if (event.what == evBroadcast && event.message.command == cmFileDoubleClicked) {
    EndModal(cmOK);
    ClearEvent(event);
  }
}

std::string TFileDialog::GetFileName() const {
  if (!chosen_.empty()) return chosen_;
  return ExpandFileName(directory_, fileName->data);
}

// Any command other than cmValid and cmCancel counts as an attempt to accept the name line. The
// checks run from wildcard to existing folder to file name, and each refusal or relisting returns
// false to keep the dialog open.
bool TFileDialog::Valid(uint16_t command) {
  if (command == cmValid || command == cmCancel) return TDialog::Valid(command);
  // Dropped at each attempt, so GetFileName cannot return a name accepted earlier.
  chosen_.clear();
  std::string text = Trim(fileName->data);
  if (text.empty()) text = wildcard_;
  auto refuse = [&](const std::string& message) {
    Complain(message);
    fileName->Select();
    fileName->SelectAll(true);
    return false;
  };
  if (!IsValidFileSpec(text)) return refuse("Invalid characters in the file name.");
  const std::string full = ExpandFileName(directory_, text);
  // The name line's own limit is not enough: a 30-character name in a 60-character folder expands
  // to about 90.
  if (full.size() > kMaxPathLength) return refuse("The path is longer than 79 characters.");
  std::string folder, last;
  SplitPath(full, folder, last);
  auto relisted = [&] {
    // A focused name line ignored the list's broadcast and still holds the old text, such as
    // "SUB", so it gets the wildcard here. Otherwise the broadcast has already filled it.
    if (fileName->state & sfSelected) {
      fileName->SetText(wildcard_);
      fileName->SelectAll(true);
    }
    return false;
  };
  if (HasWildcards(last)) {
    std::string probe = last;
    for (char& c : probe)
      if (c == '*' || c == '?') c = 'A';
    if (!dos::IsValid83(probe)) return refuse("Invalid characters in the file name.");
    if (!dos::DirectoryExists(folder)) {
      std::string host;
      return refuse(ErrorText(
          dos::ResolveExisting(folder, host) == dos::kInvalidDrive ? dos::kInvalidDrive : dos::kPathNotFound, folder));
    }
    ReadDirectory(folder, last);
    return relisted();
  }
  std::string host;
  const uint16_t rc = dos::ResolveExisting(full, host);
  // Tested before any file handling, so "SUB" without a backslash enters the folder and keeps the
  // current wildcard.
  if (rc == dos::kOk && dos::DirectoryExists(full)) {
    ReadDirectory(WithSep(full), wildcard_);
    return relisted();
  }
  if (rc == dos::kInvalidDrive) return refuse(ErrorText(rc, full));
  // The typed text is examined because ExpandFileName drops a trailing separator. "NEW\" names a
  // folder and must not be accepted as a new file called NEW.
  if (IsSep(text.back()) || last.empty()) return refuse(ErrorText(dos::kPathNotFound, WithSep(full)));
  if (!dos::DirectoryExists(folder)) {
    return refuse(ErrorText(
        dos::ResolveExisting(folder, host) == dos::kInvalidDrive ? dos::kInvalidDrive : dos::kPathNotFound, folder));
  }
  // Only names that do not resolve yet must pass the 8.3 check; an existing file is accepted as it
  // is.
  if (rc != dos::kOk && !dos::IsValid83(last)) return refuse("Invalid characters in the file name.");
  if (!TDialog::Valid(command)) return false;
  // Stored after the inherited check, so a refusal there leaves neither a chosen path nor a
  // history entry. The history gets the trimmed text as typed, not the full path.
  chosen_ = full;
  HistoryAdd(historyId_, text);
  return true;
}

}  // namespace kade::tv
