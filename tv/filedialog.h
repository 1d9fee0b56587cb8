// The standard file dialog: a name line with its history, the files of the current folder
// that match the wildcard followed by its subfolders, ".." and the drives, a pane with the
// folder, wildcard and the focused entry's size and date, and the buttons.
//
// Names are shown in their DOS form (upper-case 8.3, folders with a trailing backslash,
// drives as "[C:]"). Focusing an entry of the list puts its name into the name line (a
// folder or drive as its path followed by the wildcard). Confirming the dialog (OK, Open,
// Enter, a double click in the list) looks at the name line:
// - a wildcard ("*.DBF", "SUB\DBF???.DBF") lists that folder with that wildcard;
// - a folder, "..", a drive ("D:") goes there and keeps the wildcard;
// - anything else is the chosen file (it need not exist): the dialog ends, GetFileName()
//   gives its full path, and the name as typed goes into the line's history (only
//   accepted names do, not every text a button was pressed with).
// A folder that cannot be read, an unmapped drive, a name whose full path is longer than
// 79 characters or one with characters DOS names cannot hold shows a message box and
// leaves the dialog open as it was. The dialog never changes the process's current folder.
// Folders are in DOS form ("C:\KADE\") when a drive of KADE_DRIVES holds them, else host
// paths ("/srv/kade/").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "tv/dialogs.h"
#include "tv/history.h"
#include "tv/inputline.h"
#include "tv/listview.h"

namespace kade::tv {

constexpr uint16_t fdOKButton = 0x0001, fdOpenButton = 0x0002, fdReplaceButton = 0x0004, fdClearButton = 0x0008,
                   fdHelpButton = 0x0010;

// Commands of the dialog's buttons; each ends it (OK ends it with cmOK).
constexpr uint16_t cmFileOpen = 800, cmFileReplace = 801, cmFileClear = 802;
// Broadcasts inside the dialog: the list's focus moved (infoPtr: the TFileItem), an
// entry was chosen by a double click or the space bar.
constexpr uint16_t cmFileFocused = 102, cmFileDoubleClicked = 103;

// The longest full path the dialog gives back.
inline constexpr size_t kMaxPathLength = 79;

struct TFileItem {
  enum Kind { kFile, kFolder, kParent, kDrive } kind = kFile;
  std::string name;  // as shown: "DBF001.DBF", "SUB\", "..\", "[C:]"
  dos::DirEntry entry;
};

class TFileList : public TListViewer {
 public:
  TFileList(const TRect& bounds, TScrollBar* vScrollBar);
  std::string GetText(int item, int maxLen) override;
  // A letter or digit moves the focus to the next entry that starts with it.
  void HandleEvent(TEvent& event) override;
  void FocusItem(int item) override;
  void SelectItem(int item) override;
  // Taking the focus announces the focused entry, as moving it does.
  void SetState(uint16_t aState, bool enable) override;
  void NewList(std::vector<TFileItem> items);
  // The focused item, or nullptr for an empty list.
  const TFileItem* Focused() const;
  const std::vector<TFileItem>& items() const { return items_; }

 private:
  std::vector<TFileItem> items_;
};

// The dialog's name line: it shows the entry the list focuses while it has no focus
// itself (also the one focused when the list takes the focus).
class TFileNameLine : public TInputLine {
 public:
  TFileNameLine(const TRect& bounds, int maxLen);
  void HandleEvent(TEvent& event) override;
  // The wildcard shown with a focused folder.
  std::string wildcard;
};

// Two rows: the folder with the wildcard, then the focused entry with size, date, time.
class TFileInfoPane : public TView {
 public:
  explicit TFileInfoPane(const TRect& bounds);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  const TPalette& GetPalette() const override;

  std::string path;   // folder + wildcard
  TFileItem focused;  // kind kFile with an empty name: nothing focused
};

class TFileDialog : public TDialog {
 public:
  TFileDialog(std::string_view wildcard, std::string_view title, std::string_view inputName, uint16_t options,
              uint8_t historyId);
  void HandleEvent(TEvent& event) override;
  bool Valid(uint16_t command) override;
  // The chosen file as a full path (after the dialog ended other than with cmCancel); before
  // that the name line's text expanded against the folder.
  std::string GetFileName() const;
  // The folder listed (ends with a separator) and the wildcard.
  const std::string& Directory() const { return directory_; }
  const std::string& Wildcard() const { return wildcard_; }

  TFileNameLine* fileName = nullptr;
  TFileList* fileList = nullptr;
  TFileInfoPane* infoPane = nullptr;

 private:
  // Lists folder with wildcard; on an error shows it and keeps what was listed. False
  // when the folder could not be listed.
  bool ReadDirectory(const std::string& folder, const std::string& wildcard);
  void ShowWildcard();

  uint8_t historyId_;
  std::string directory_;
  std::string wildcard_;
  std::string chosen_;
};

// Path helpers of the dialog (also for tests).
// Joins a typed name to a folder and resolves ".", ".." and drive letters: DOS-form
// results are upper case with backslashes, host-form ones keep the folder's case and use
// slashes. A name starting with a drive letter is taken from that drive's root.
std::string ExpandFileName(std::string_view folder, std::string_view name);
// Whether a name (with folders, maybe a drive, maybe wildcards in its last part) holds
// only characters and parts DOS names can.
bool IsValidFileSpec(std::string_view name);
bool HasWildcards(std::string_view name);

}  // namespace kade::tv
