#include "extractor/extract_dialogs.h"

#include <cctype>
#include <vector>

#include "articles/progress.h"
#include "common/refusal.h"
#include "engine/engine_errors.h"
#include "platform/runtime/runtime.h"
#include "tv/objstream.h"
#include "tv/viewstream.h"

namespace kade {

using namespace kade::tv;

std::string SelectedFile;
std::string CreatedFile;
bool HelpAllowedExt = true;

namespace {

// The messages' place: column 10, rows cleared with 53 blanks.
constexpr int kRowCreated = 9, kRowNote = 10, kRowFinished = 11, kRowKeys = 12;

// The empty views of the two dialogs, as types of their own for their stream numbers.
class DoorEmptyView : public TEmptyView {
 public:
  using TEmptyView::TEmptyView;
};
class XarvoEmptyView : public TEmptyView {
 public:
  using TEmptyView::TEmptyView;
};

// The dialog's right bound; on the screen, counted from 1, the column of its right frame.
constexpr int kDialogRight = 75;
const TRect kDialogBounds(5, 3, kDialogRight, 15);
const TRect kEmptyBounds(5, 3, 60, 10);

// The room of a message: it may run to three columns inside the right frame, as it starts
// three columns inside the left one (columns 10 to 71 of the screen), past the 53 columns
// that are cleared for it.
constexpr size_t kMessageRoom = (kDialogRight - 1 - 3) - kExtractColumn + 1;
// The room of a path: the selected file's static text is 56 columns wide.
constexpr size_t kSelectedPathRoom = 56 - 15;           // after "Selected File: "
constexpr size_t kCreatedPathRoom = kMessageRoom - 14;  // after "Created File: "

// A message in one or two rows of the room, broken at the last blank that lets the first
// row fit; what does not fit into two rows is cut.
std::vector<std::string> InRows(const std::string& text) {
  if (text.size() <= kMessageRoom) return {text};
  size_t brk = text.rfind(' ', kMessageRoom);
  if (brk == std::string::npos || brk == 0) brk = kMessageRoom;
  std::string rest = text.substr(brk);
  if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  return {text.substr(0, brk), rest.substr(0, kMessageRoom)};
}

// A path in `room` columns: whole when it fits, else "..." and the end of it from a
// separator on, so that the file name stays in sight and no folder is shown cut. A host
// path can be far longer than the DOS paths the dialog was laid out for; written whole it
// would run over the frame and wrap into the next row.
std::string FitPath(const std::string& path, size_t room) {
  if (path.size() <= room) return path;
  if (room <= 3) return path.substr(path.size() - room);
  std::string tail = path.substr(path.size() - (room - 3));
  const size_t sep = tail.find_first_of("\\/");
  if (sep != std::string::npos && sep + 1 < tail.size()) tail.erase(0, sep);
  return "..." + tail;
}

}  // namespace

TExtractDialog::TExtractDialog(std::string title, TEmptyView* emptyView, Extraction extract, std::string fieldNote)
    : TJobDialog(kDialogBounds, std::move(title), kPhaseWaiting), extract_(extract), fieldNote_(std::move(fieldNote)) {
  InsertEmptyView(emptyView);
  Insert(new TStaticText(TRect(4, 2, 60, 3), "Selected File: " + FitPath(SelectedFile, kSelectedPathRoom)));
  Insert(new TStaticText(TRect(4, 4, 60, 5), "Start Extraction to a KadeDoor Database-Text file ???"));
  Insert(new TStaticText(TRect(4, 5, 60, 6), std::string(53, '=')));
  InsertButtons(TRect(14, 8, 24, 10), TRect(27, 8, 37, 10));
}

TExtractDialog::~TExtractDialog() { HelpAllowedExt = true; }

void TExtractDialog::RunJob() {
  ConsoleExtractProgress progress(&Record());
  try {
    result_ = extract_(SelectedFile, progress);
    CreatedFile = result_.createdFile;
    failed_ = false;
  } catch (const JobRefused& refused) {
    // The table's import was stopped half-way and its move cannot be finished here: the
    // whole reason in an error box, the short result on the message rows.
    failed_ = true;
    failure_ = "Not extracted: " + JobErrorText(refused.code());
    ShowRefusal(refused.sentence());
  } catch (RunError& error) {
    // A file that cannot be extracted ends the program through the run-time error handling
    // (the notice, a line in ERROR.LOG), as every failing job of both programs does; the
    // extraction has removed what it began, and the old .CVT file, if any, stays.
    std::string subject = "extracting " + SelectedFile + " into " + OutputNameFor(SelectedFile);
    if (error.code() == kErrNoSuchField || error.code() == kErrWrongFieldType) {
      std::string note = fieldNote_;
      note[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(note[0])));
      subject += "; " + note;
    } else {
      subject += MemoFileNote(error.code(), SelectedFile);
    }
    NameFailure(error, subject);
    throw;
  }
}

void TExtractDialog::ShowResult() {
  HelpAllowedExt = false;
  ConsoleRows rows = Rows(kExtractColumn, kExtractWidth);
  rows.Clear(kRowNote, kJobBlack);
  rows.Clear(kRowCreated, kJobBlack);
  if (failed_) {
    // The failure on row 9, or on rows 9 and 10 when it is long.
    const std::vector<std::string> failure = InRows(failure_);
    rows.Put(kRowCreated, kJobBlack, failure[0]);
    if (failure.size() > 1) rows.Put(kRowNote, kJobBlack, failure[1]);
    rows.Show(kRowFinished, kJobBlack, "Nothing written.  Press a key.....");
    return;
  }
  rows.Put(kRowCreated, kJobBlack, "Created File: " + FitPath(CreatedFile, kCreatedPathRoom));
  if (std::string note = ChangedLinesNote(result_); !note.empty()) rows.Put(kRowNote, kJobBlack, note);
  rows.Show(kRowFinished, kJobBlack, "Ok, finished !!!  Press a key.....");
  if (std::string note = DifferingKeysNote(result_); !note.empty()) rows.Show(kRowKeys, kJobBlack, note);
}

DoorExtractDialog::DoorExtractDialog()
    : TExtractDialog("KadeDoor-Database Extracter", new DoorEmptyView(kEmptyBounds), ExtractDoorDatabase,
                     "The numeric fields of a door article table are wrong") {}

XarvoExtractDialog::XarvoExtractDialog()
    : TExtractDialog("Xarvo-Database Extracter", new XarvoEmptyView(kEmptyBounds), ExtractXarvoDatabase,
                     "A Xarvo table needs numeric COST, MARKUP and WEIGHT") {}

namespace {

template <class Empty>
void RegisterEmptyView(uint16_t objType, const char* name) {
  if (IsTypeRegistered(objType)) return;
  TStreamRec rec;
  rec.objType = objType;
  rec.type = typeid(Empty);
  rec.build = [](TStream& s) -> std::unique_ptr<TStreamable> {
    ViewData d = LoadViewData(s);
    auto v = std::make_unique<Empty>(d.bounds);
    ApplyViewData(*v, d);
    return v;
  };
  rec.store = [](const TStreamable& obj, TStream& s) { StoreViewData(s, static_cast<const TView&>(obj)); };
  rec.name = name;
  RegisterType(std::move(rec));
}

// A dialog travels as its window data; it is built again with its views from the
// program's current values.
template <class Dialog>
void RegisterDialog(uint16_t objType, const char* name) {
  if (IsTypeRegistered(objType)) return;
  TStreamRec rec;
  rec.objType = objType;
  rec.type = typeid(Dialog);
  rec.build = [](TStream& s) -> std::unique_ptr<TStreamable> {
    WindowData d = LoadWindowData(s);
    auto dialog = std::make_unique<Dialog>();
    ApplyWindowData(*dialog, d);
    return dialog;
  };
  rec.store = [](const TStreamable& obj, TStream& s) { StoreWindowData(s, static_cast<const TWindow&>(obj)); };
  rec.name = name;
  RegisterType(std::move(rec));
}

}  // namespace

void RegisterExtractDialogTypes() {
  RegisterEmptyView<DoorEmptyView>(6020, "DoorEmptyView");
  RegisterDialog<DoorExtractDialog>(6021, "DoorExtractDialog");
  RegisterEmptyView<XarvoEmptyView>(6022, "XarvoEmptyView");
  RegisterDialog<XarvoExtractDialog>(6023, "XarvoExtractDialog");
}

}  // namespace kade
