/*
 * Shows the door's statistics one BBS record and one menu at a time. NewStatisticsDialog loads the
 * control record, reads the message base into the shared statistics book and builds the dialog
 * only when a report was found. The dialog keeps a current record and menu; Show turns that pair
 * into one packed byte block, which SetData hands out to the data views in the order they were
 * inserted. The Next buttons only move the pair and show again, without another read. The viewer's
 * busy flag is set before reading and passes from a local guard to the dialog.
 */
#include "manager/statistics_dialog.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/errorlog.h"
#include "common/refusal.h"
#include "common/utils.h"
#include "door/config.h"
#include "door/controlfile.h"
#include "door/msgbase.h"
#include "jobs/job_dialog.h"
#include "manager/app_commands.h"
#include "manager/job_progress.h"
#include "manager/resources.h"
#include "platform/runtime/runtime.h"
#include "platform/screen/console.h"
#include "platform/screen/screen.h"
#include "tv/msgbox.h"

namespace kade {

using namespace kade::tv;

namespace {

// Field lengths of the transfer record.
constexpr int kCaptionLength = 12, kMenuNameField = 8, kScreenField = 8, kCountField = 5, kRecordField = 3,
              kTextField = 20;

const char kLine26[] =
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4";  // 26 x "─"

std::string BoxLine(char left, char right) { return left + std::string(kLine26) + right; }

// A short string of maxLen bytes: the length byte, the text, zeros.
void PutShortString(std::vector<uint8_t>& out, const std::string& text, int maxLen) {
  // Longer text is cut, so a field takes maxLen + 1 bytes whatever it holds: "ABC" with maxLen 8
  // gives 3, the three letters and five zeros.
  const size_t n = std::min(text.size(), static_cast<size_t>(maxLen));
  out.push_back(static_cast<uint8_t>(n));
  out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  out.insert(out.end(), static_cast<size_t>(maxLen) - n, 0);
}

// Replaces the first mark only; a text without the mark comes back unchanged.
std::string ReplaceMark(std::string text, std::string_view mark, const std::string& with) {
  const size_t at = text.find(mark);
  if (at != std::string::npos) text.replace(at, mark.size(), with);
  return text;
}

// The busy flag of the viewer, held from before the reading to the dialog's end.
struct BusyWhileReading {
  BusyWhileReading() { SetBusy(cmStatistics, true); }
  ~BusyWhileReading() {
    if (!kept) SetBusy(cmStatistics, false);
  }
  // Set once the dialog exists, whose destructor then clears the flag; until then every return or
  // exception clears it here.
  bool kept = false;
};

}  // namespace

StatisticsBackground::StatisticsBackground(const TRect& bounds) : TView(bounds) { options |= ofSelectable; }

const TPalette& TCaptionLine::GetPalette() const {
  // All four colours map to the entry Turbo Vision uses for static text, so the line does not look
  // like an input field.
  static const TPalette p = MakePalette({6, 6, 6, 6});
  return p;
}

void TCaptionLine::Draw() {
  const uint8_t color = static_cast<uint8_t>(GetColor(1));
  TDrawBuffer b;
  b.MoveChar(0, ' ', color, size.x);
  const int len = std::min(static_cast<int>(data.size()), size.x);
  // Text shorter than the view starts one column in, as in an input line; text that fills it
  // starts at column 0, so a three-digit number still fits the record field of width 3.
  b.MoveBuf(len < size.x ? 1 : 0, reinterpret_cast<const uint8_t*>(data.data()), color, len);
  WriteLine(0, 0, size.x, size.y, b);
}

const TPalette& TTotalText::GetPalette() const {
  // The entry of an unfocused input line, so the totals match the count fields beside them.
  static const TPalette p = MakePalette({19});
  return p;
}

// The order and lengths must match the data views the constructor inserts, since the block carries
// no field names. With ten rows it is 13 + 9 + 10 * 21 + 4 + 4 * 21 + 5 * 6 = 350 bytes.
std::vector<uint8_t> StatisticsTransferRecord(const StatisticsData& d) {
  std::vector<uint8_t> out;
  PutShortString(out, d.menuCaption, kCaptionLength);
  PutShortString(out, d.menuName, kMenuNameField);
  for (const StatisticsRow& row : d.rows) {
    PutShortString(out, row.screenName, kScreenField);
    PutShortString(out, row.entryCount, kCountField);
    PutShortString(out, row.total, kCountField);
  }
  PutShortString(out, d.recordNumber, kRecordField);
  for (const std::string* text : {&d.bbsName, &d.sysopName, &d.security, &d.dateTime})
    PutShortString(out, *text, kTextField);
  for (const std::string* count : {&d.doorEntries, &d.messagesSent, &d.ordersSent, &d.orderDownloads, &d.downloads})
    PutShortString(out, *count, kCountField);
  return out;
}

StatisticsDialog::StatisticsDialog(const StatisticsBook& book, const ControlRecord& control)
    : TDialog(TRect(1, 1, 77, 21), Str(res::StatisticsTitle)), book_(book), control_(control) {
  auto disabled = [](TView* v) {
    v->SetState(sfDisabled, true);
    return v;
  };
  Insert(new StatisticsBackground(TRect(1, 1, 73, 19)));
  // Two columns wide, so the string wraps into one row number per line.
  Insert(new TStaticText(TRect(44, 5, 46, 15), "01020304050607080910"));
  Insert(disabled(new TCaptionLine(TRect(47, 2, 60, 3), kCaptionLength)));
  Insert(new TInputLine(TRect(60, 2, 70, 3), kMenuNameField));
  for (int r = 5; r <= 14; ++r) {
    Insert(new TInputLine(TRect(47, r, 57, r + 1), kScreenField));
    Insert(new TInputLine(TRect(58, r, 65, r + 1), kCountField));
    Insert(new TInputLine(TRect(66, r, 73, r + 1), kCountField));
  }
  const std::string side(14, '\xB3');  // "│"
  Insert(new TStaticText(TRect(46, 1, 47, 17), side));
  Insert(new TStaticText(TRect(73, 1, 74, 17), side));
  Insert(new TStaticText(TRect(47, 4, 73, 5), " Screen     Entry   Total"));
  // The horizontal lines are inserted after the sides so that their corners and joints lie over
  // them.
  Insert(new TStaticText(TRect(46, 1, 74, 2), BoxLine('\xDA', '\xBF')));    // ┌ ┐
  Insert(new TStaticText(TRect(46, 3, 74, 4), BoxLine('\xC3', '\xB4')));    // ├ ┤
  Insert(new TStaticText(TRect(46, 15, 74, 16), BoxLine('\xC0', '\xD9')));  // └ ┘
  Insert(new TStaticText(TRect(2, 2, 17, 3), "Firm-Name     :"));
  Insert(new TStaticText(TRect(18, 2, 40, 3), control.FirmName()));
  Insert(new TStaticText(TRect(2, 3, 17, 4), "Firm-manager  :"));
  Insert(new TStaticText(TRect(18, 3, 40, 4), control.FirmManager()));
  Insert(new TStaticText(TRect(2, 5, 17, 6), "BBS           :"));
  // Lies in the gap of the label after "BBS", so it must be inserted after that label.
  Insert(disabled(new TCaptionLine(TRect(5, 5, 8, 6), kRecordField)));
  Insert(new TInputLine(TRect(18, 5, 40, 6), kTextField));
  Insert(new TStaticText(TRect(2, 6, 17, 7), "Sysop         :"));
  Insert(new TInputLine(TRect(18, 6, 40, 7), kTextField));
  Insert(new TStaticText(TRect(2, 7, 17, 8), "Security      :"));
  Insert(new TInputLine(TRect(18, 7, 40, 8), kTextField));
  Insert(new TStaticText(TRect(2, 8, 17, 9), "Date/Time     :"));
  Insert(new TInputLine(TRect(18, 8, 40, 9), kTextField));
  Insert(new TStaticText(TRect(20, 10, 42, 11), "Options  Total"));
  // The order of kShownOptions must be that of the five counts ending the transfer record. The
  // totals are fixed text from group 0, set once and unaffected by the Next buttons.
  for (size_t i = 0; i < kShownOptions.size(); ++i) {
    const int y = 11 + static_cast<int>(i);
    Insert(new TStaticText(TRect(2, y, 19, y + 1), std::string(kShownOptions[i].caption)));
    Insert(new TInputLine(TRect(20, y, 27, y + 1), kCountField));
    Insert(new TTotalText(TRect(28, y, 35, y + 1),
                          " " + PadNumber5(ShownOptionCount(book.totals.groups[0], kShownOptions[i]))));
  }
  Insert(new TButton(TRect(3, 17, 18, 19), "Next ~B~BS", cmNextBbs, bfNormal));
  Insert(new TButton(TRect(20, 17, 34, 19), "Next ~M~enu", cmNextMenu, bfNormal));
  Insert(new TButton(TRect(37, 17, 47, 19), "Cancel", cmCancel, bfDefault));
  Insert(new TButton(TRect(50, 17, 60, 19), "~O~K", cmOK, bfNormal));
  // Needs all data views in place, so it comes after the last Insert.
  Show();
}

StatisticsDialog::~StatisticsDialog() { SetBusy(cmStatistics, false); }

void StatisticsDialog::Show() {
  const std::vector<uint8_t> record = StatisticsTransferRecord(ShowStatisticsRecord(book_, control_, record_, menu_));
  // SetData gets a bare pointer without a length; the views decide how many bytes are read.
  SetData(record.data());
}

void StatisticsDialog::HandleEvent(TEvent& event) {
  if (event.what == evCommand) {
    switch (event.message.command) {
      case cmOK:
        Beep(kBeepOk);
        break;
      case cmCancel:
        Beep(kBeepCancel);
        break;
      case cmNextBbs:
      case cmNextMenu:
        // Both steps wrap to 1: with three records, 1, 2, 3, 1. Changing the BBS keeps the menu,
        // and the reverse.
        if (event.message.command == cmNextBbs) record_ = record_ + 1 > book_.count ? 1 : record_ + 1;
        else menu_ = menu_ % kStatisticsMenus + 1;
        Beep(kBeepOk);
        Show();
        DrawView();
        ClearEvent(event);
        return;
      default:
        break;
    }
  }
  TDialog::HandleEvent(event);
}

TDialog* NewStatisticsDialog() {
  BusyWhileReading busy;
  LoadControlFile();
  const ConfigRecord& config = TheConfig();
  StatisticsBook& book = TheStatistics();
  bool found = false;
  try {
    found = ReadStatistics(book, config.firmAreaBoard, config.messageBasePath, [] {
      ShowReadingProgress();
      screen::PresentNow();
    });
  } catch (const JobRefused& refused) {
    // A base this user may only read, that lacks a file or its first MsgInfo.Bbs record:
    // the reason, whole, in a box wide enough for it.
    ShowRefusal(refused.sentence());
    return nullptr;
  } catch (const RunError& error) {
    // A halt travels as a RunError too and must go on up, or the program would continue after a
    // message box; code 255 takes the same way.
    if (error.isHalt() || error.code() == 255) throw;
    // A damaged message base, or one the BBS is writing right now: nothing was written,
    // and the sysop may try again.
    MessageBox(ReplaceMark(Str(res::UnreadableBaseText), "%s",
                           MessageBaseDirectory(config.messageBasePath) + " (error " + std::to_string(error.code()) +
                               ", " + ErrorText(error.code()) + ")"),
               mfError | mfOKButton);
    return nullptr;
  }
  if (!found) {
    MessageBox(ReplaceMark(Str(res::NoReportText), "%d", std::to_string(config.firmAreaBoard)), mfError | mfOKButton);
    return nullptr;
  }
  auto* dialog = new StatisticsDialog(book, TheControl());
  // Only after the constructor has returned: had it thrown, the dialog's destructor would not run
  // and the guard must clear the flag.
  busy.kept = true;
  return dialog;
}

void ProgressBox(std::string_view text, int row) {
  const int n = static_cast<int>(text.size());
  // The box is n + 4 wide. For 20 characters x is 28, the text fills columns 30 to 49 and the
  // cursor ends at 50. Up to 74 characters keep x at 1 or more.
  const int x = (80 - n) / 2 - 2;
  const std::string line(static_cast<size_t>(n + 2), '\xC4');  // ─
  console::GotoXY(x, row);
  console::Write("\xDA" + line + "\xBF");  // ┌ ┐
  console::GotoXY(x, row + 1);
  console::Write("\xB3 " + std::string(text) + " \xB3");  // │
  console::GotoXY(x, row + 2);
  console::Write("\xC0" + line + "\xD9");  // └ ┘
  console::GotoXY(x + n + 2, row + 1);
}

void ShowReadingProgress() {
  // The colours are set first because ProgressBox writes in the current ones.
  console::TextColor(15);
  console::TextBackground(2);
  ProgressBox(Str(res::ReadingStatisticsText), 10);
}

}  // namespace kade
