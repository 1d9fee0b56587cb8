// The statistics viewer: the door's reports from the message base, one BBS and one menu at
// a time, beside the menu's screen names from KADE.CTL.
//
// NewStatisticsDialog (the factory of cmStatistics) sets the statistics busy flag, loads
// KADE.CTL, and reads the reports (door/statistics.h) with the progress box in bright
// white on green. The dialog shows record 1 and the main menu; Next BBS and Next Menu step
// on, wrapping around to the first, each with the OK beep; OK and Cancel close it with
// their beeps. Whatever is typed into its fields is discarded: the viewer only reads. The
// dialog's destructor clears the busy flag.
//
// When the firm-area board holds no message at all, or the message base cannot be read
// (damaged, or being written by the BBS), a message box says so, naming the board or the
// error, and no dialog opens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "door/statistics.h"
#include "tv/dialogs.h"
#include "tv/inputline.h"

namespace kade {

// The box the reading shows while it runs, drawn with the console in its current colours
// outside the framework's views: the text framed by single lines on rows `row` to
// `row` + 2, centred on 80 columns; the cursor ends behind the text.
void ProgressBox(std::string_view text, int row);

// The viewer's announcement: bright white on green, the box with the reading text of the resources at
// row 10.
void ShowReadingProgress();

// The commands of the two stepping buttons.
inline constexpr uint16_t cmNextBbs = 1012, cmNextMenu = 1013;

// A plain view that can take the focus and draws itself blank.
class StatisticsBackground : public tv::TView {
 public:
  explicit StatisticsBackground(const tv::TRect& bounds);
};

// A caption: an input line in the colour of the static texts (dialog entry 6) that shows
// its whole text without scrolling, from its second column when it fits there, else from
// its first (the record number shows 1 to 100 whole in its three columns).
class TCaptionLine : public tv::TInputLine {
 public:
  using tv::TInputLine::TInputLine;
  void Draw() override;
  const tv::TPalette& GetPalette() const override;
};

// A static text in the colour of an input line (dialog entry 19).
class TTotalText : public tv::TStaticText {
 public:
  using tv::TStaticText::TStaticText;
  const tv::TPalette& GetPalette() const override;
};

// StatisticsData as the dialog's transfer record: the short strings in the order of the
// dialog's fields.
std::vector<uint8_t> StatisticsTransferRecord(const StatisticsData& data);

class StatisticsDialog : public tv::TDialog {
 public:
  // Builds the dialog over a reading that took at least one message (book.count may be 0).
  StatisticsDialog(const StatisticsBook& book, const ControlRecord& control);
  ~StatisticsDialog() override;
  void HandleEvent(tv::TEvent& event) override;

  int record() const { return record_; }
  int menu() const { return menu_; }

 private:
  // Fills the fields from the current record and menu.
  void Show();

  const StatisticsBook& book_;
  const ControlRecord& control_;
  int record_ = 1, menu_ = 1;
};

// The factory of cmStatistics: busy flag, KADE.CTL, the reading, the dialog; nullptr after
// its message when there is nothing to show.
tv::TDialog* NewStatisticsDialog();

}  // namespace kade
