/*
 * Edits the door's ConfigRecord through one main dialog and two sub-dialogs. A sub-dialog's values
 * go from the record into a DialogRecord, ExecuteWithRecord runs it modally, and unless it was
 * cancelled the values are stored back. The main dialog fills itself when built and stores its own
 * fields in HandleEvent, because it must stay open while its buttons start the sub-dialogs. Fields
 * and controls are matched by position alone, so the order of Insert calls and the order of
 * AddText and AddWord calls must agree. The path lines check themselves in Valid and keep their
 * dialog open on a refusal.
 */
#include "manager/config_dialog.h"

#include <array>
#include <string>

#include "common/utils.h"
#include "door/config_paths.h"
#include "manager/app_commands.h"
#include "manager/dialog_record.h"
#include "manager/resources.h"
#include "tv/app.h"
#include "tv/msgbox.h"

namespace kade {

using namespace kade::tv;

namespace {

// An input line's length must equal the length given to AddText for the same field: FillDialog
// compares the total sizes and throws when they differ.
constexpr int kPathLine = static_cast<int>(kConfigPathLength);
constexpr std::size_t kBoardLength = 3;

// The BBS types in the order of their values 1 to 4; the blanks align the versions.
constexpr std::array<const char*, 4> kBbsTypeNames = {
    "Remote Access v1.11 ",
    "Remote Access v2.0x ",
    "Proboard      v2.0x ",
    "SuperBBS      v1.17 ",
};

// Writes the cleaned text back into the line and, for a refused one, takes the focus and
// shows why, with the refusal tone.
bool Conclude(TInputLine& line, const std::string& cleaned, PathVerdict verdict) {
  line.SetText(cleaned);
  if (verdict == PathVerdict::kAccepted) return true;
  // As when it gets the focus: the whole text selected, ready to be typed over.
  line.Select();
  line.SelectAll(true);
  MessageBox(Str(verdict == PathVerdict::kUnmappedDrive ? res::UnmappedDriveText : res::InvalidPathText),
             mfError | mfOKButton);
  RefusalTone();
  return false;
}

}  // namespace

// ---- Input lines ---------------------------------------------------------------------------

TDirInputLine::TDirInputLine(const TRect& bounds) : TInputLine(bounds, kPathLine) {}

// cmValid is asked while the dialog is being set up, after FillDialog; checking then would raise
// the error box for a bad stored path before the dialog is shown. Cancel must pass too, or a bad
// path would trap the user.
bool TDirInputLine::Valid(uint16_t command) {
  if (command == cmCancel || command == cmValid) return true;
  std::string text = data;
  const PathVerdict verdict = CheckDirectoryPath(text, kConfigPathLength);
  // The check edits the copy in place and Conclude puts it back into the line. A refusal ends the
  // expression here, so the base class is asked only about an accepted path.
  return Conclude(*this, text, verdict) && TInputLine::Valid(command);
}

TFileInputLine::TFileInputLine(const TRect& bounds) : TInputLine(bounds, kPathLine) {}

// Follows the same course as TDirInputLine::Valid. Skipping the check on cancel matters more here,
// since CheckLogFilePath can create the file.
bool TFileInputLine::Valid(uint16_t command) {
  if (command == cmCancel || command == cmValid) return true;
  std::string text = data;
  const PathVerdict verdict = CheckLogFilePath(text);
  return Conclude(*this, text, verdict) && TInputLine::Valid(command);
}

// ---- BBS type ------------------------------------------------------------------------------

TBbsTypeDialog::TBbsTypeDialog() : TDialog(TRect(21, 5, 59, 17), Str(res::ConfigBbsTypeTitle)) {
  helpCtx = hcConfigDialog;
  auto* types = new TRadioButtons(TRect(2, 4, 36, 8), {kBbsTypeNames.begin(), kBbsTypeNames.end()});
  Insert(types);
  Insert(new TLabel(TRect(2, 2, 36, 3), Str(res::ConfigBbsSoftware), types));
  Insert(new TButton(TRect(14, 9, 24, 11), "Ok", cmOK, bfDefault));
  SelectNext(false);
}

bool RunBbsTypeDialog(ConfigRecord& config) {
  DialogRecord record;
  // A stored type outside 1 to 4 would select no button, so it is shown as Remote Access v2.0x.
  const int type = config.bbsType >= kBbsRemoteAccess111 && config.bbsType <= kBbsSuperBbs117
                       ? config.bbsType
                       : int{kBbsRemoteAccess20x};
  // Radio buttons count from 0 and the stored types from 1: type 3 becomes 2, which selects the
  // Proboard line, and 2 + 1 stores 3 again.
  record.AddWord(static_cast<uint16_t>(type - 1));
  if (ExecuteWithRecord(new TBbsTypeDialog, record) == cmCancel) return false;
  config.bbsType = static_cast<int16_t>(record.Word(0) + 1);
  return true;
}

// ---- Paths ---------------------------------------------------------------------------------

TPathsDialog::TPathsDialog() : TDialog(TRect(10, 1, 70, 21), Str(res::ConfigPathsTitle)) {
  helpCtx = hcConfigDialog;
  // The label strings have consecutive keys starting at ConfigBbsPath, in the order of the lines.
  // Each pair takes three rows: for i = 3 the label is on row 11 and the line on row 12.
  for (int i = 0; i < 4; ++i) {
    auto* line = new TDirInputLine(TRect(2, 3 * i + 3, 58, 3 * i + 4));
    Insert(line);
    Insert(new TLabel(TRect(2, 3 * i + 2, 58, 3 * i + 3), Str(static_cast<uint16_t>(res::ConfigBbsPath + i)), line));
  }
  auto* log = new TFileInputLine(TRect(2, 15, 58, 16));
  Insert(log);
  Insert(new TLabel(TRect(2, 14, 58, 15), Str(res::ConfigLogFile), log));
  Insert(new TButton(TRect(29, 17, 39, 19), "Ok", cmOK, bfDefault));
  SelectNext(false);
}

bool RunPathsDialog(ConfigRecord& config) {
  // The order must be that of the lines in TPathsDialog. All five fields have the same length, so
  // the size check in FillDialog would not notice two swapped paths.
  std::string* const paths[] = {&config.bbsPath, &config.txtPath, &config.messageBasePath, &config.netmailPath,
                                &config.logFile};
  DialogRecord record;
  for (const std::string* path : paths) record.AddText(*path, kConfigPathLength);
  if (ExecuteWithRecord(new TPathsDialog, record) == cmCancel) return false;
  for (std::size_t i = 0; i < std::size(paths); ++i) *paths[i] = record.Text(i);
  return true;
}

// ---- The configuration dialog --------------------------------------------------------------

namespace {

// The main dialog's data: download command, firm-area board, BBS-area board, fax choice.
DialogRecord ConfigDialogRecord(const ConfigRecord& config) {
  // With lengths of 40, 3 and 3 characters plus a word, the record takes 41 + 4 + 4 + 2 = 51
  // bytes, which must equal the data size of TConfigDialog.
  DialogRecord record;
  record.AddText(config.downloadCommand, kDownloadCommandLength)
      .AddText(std::to_string(config.firmAreaBoard), kBoardLength)
      .AddText(std::to_string(config.bbsAreaBoard), kBoardLength)
      .AddWord(config.fax == 1 ? 0 : 1);
  return record;
}

}  // namespace

TConfigDialog::TConfigDialog() : TDialog(TRect(10, 2, 70, 21), Str(res::ConfigTitle)) {
  options |= ofCentered;
  helpCtx = hcConfigDialog;
  Insert(new TButton(TRect(1, 2, 22, 4), Str(res::ConfigBbsTypeButton), cmBbsType, bfDefault));
  Insert(new TButton(TRect(37, 2, 58, 4), Str(res::ConfigPathsButton), cmPaths, bfNormal));
  auto* download = new TInputLine(TRect(2, 5, 58, 6), static_cast<int>(kDownloadCommandLength));
  Insert(download);
  Insert(new TLabel(TRect(2, 4, 58, 5), Str(res::ConfigDownloadCommand), download));
  auto* firmBoard = new TInputLine(TRect(2, 8, 58, 9), static_cast<int>(kBoardLength));
  Insert(firmBoard);
  Insert(new TLabel(TRect(2, 7, 58, 8), Str(res::ConfigFirmBoard), firmBoard));
  auto* bbsBoard = new TInputLine(TRect(2, 11, 58, 12), static_cast<int>(kBoardLength));
  Insert(bbsBoard);
  Insert(new TLabel(TRect(2, 10, 58, 11), Str(res::ConfigBbsBoard), bbsBoard));
  auto* fax = new TRadioButtons(TRect(2, 14, 58, 15), {Str(res::ConfigFaxAvailable), Str(res::ConfigNoFax)});
  Insert(fax);
  Insert(new TLabel(TRect(2, 13, 58, 14), Str(res::ConfigFaxService), fax));
  Insert(new TButton(TRect(25, 16, 35, 18), "Ok", cmOK, bfNormal));
  SelectNext(false);
  // This must follow the last Insert, because the controls present decide the data size. The busy
  // flag is set last: if filling throws, the destructor does not run and could not clear it.
  FillDialog(this, ConfigDialogRecord(TheConfig()));
  SetBusy(cmConfiguration, true);
}

TConfigDialog::~TConfigDialog() { SetBusy(cmConfiguration, false); }

void TConfigDialog::HandleEvent(TEvent& event) {
  if (event.what == evCommand) {
    ConfigRecord& config = TheConfig();
    switch (event.message.command) {
      case cmOK: {
        // The current values only give the record its layout; GetData then overwrites them with
        // what the controls hold.
        DialogRecord record = ConfigDialogRecord(config);
        GetData(record.Data());
        config.downloadCommand = record.Text(0);
        config.firmAreaBoard = ConfigTextToByte(record.Text(1));
        config.bbsAreaBoard = ConfigTextToByte(record.Text(2));
        config.fax = record.Word(3) == 0 ? 1 : 0;
        WriteConfig(config);
        Beep(kBeepOk);
        break;  // the dialog's own handling closes it
      }
      case cmBbsType:
        RunBbsTypeDialog(config);
        // The event is used up and the base class is not called, so the main dialog stays open
        // with its unsaved fields as typed.
        ClearEvent(event);
        return;
      case cmPaths:
        RunPathsDialog(config);
        ClearEvent(event);
        return;
      case cmCancel:
        // This dialog sounds its own beeps, whereas the sub-dialogs get theirs from
        // ExecuteWithRecord.
        Beep(kBeepCancel);
        break;
      default:
        break;
    }
  }
  TDialog::HandleEvent(event);
}

}  // namespace kade
