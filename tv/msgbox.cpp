/*
 * Builds a dialog from the option bits, runs it modally and returns its command. MessageBox only
 * supplies a size; MessageBoxRect does the work and calls the signal function, if one is set,
 * after the dialog is deleted.
 */
#include "tv/msgbox.h"

#include <memory>

#include "tv/app.h"
#include "tv/dialogs.h"

namespace kade::tv {

namespace {

std::function<void(uint16_t)>& Signal() {
  static std::function<void(uint16_t)> s;
  return s;
}

}  // namespace

void SetMessageBoxSignal(std::function<void(uint16_t)> signal) { Signal() = std::move(signal); }

uint16_t MessageBoxRect(const TRect& r, std::string_view text, uint16_t options) {
  static const char* const kTitles[4] = {"Warning", "Error", "Information", "Confirm"};
  static const char* const kButtons[4] = {"~Y~es", "~N~o", "O~K~", "Cancel"};
  static const uint16_t kCommands[4] = {cmYes, cmNo, cmOK, cmCancel};
  auto* d = new TDialog(r, kTitles[options & 3]);
  d->options |= ofCentered;
  d->Insert(new TStaticText(TRect(3, 2, d->size.x - 2, d->size.y - 3), std::string(text)));
  std::vector<TButton*> buttons;
  int x = 0;
  for (int i = 0; i < 4; ++i) {
    // Bits 8 to 11 pick the buttons in table order and the first one picked is the default: 0x0B00
    // gives Yes, No and Cancel, with Yes as default.
    if (!(options & (0x0100 << i))) continue;
    auto* b = new TButton(TRect(0, 0, 10, 2), kButtons[i], kCommands[i], buttons.empty() ? bfDefault : bfNormal);
    buttons.push_back(b);
    x += 12;
  }
  // The last gap of 2 columns does not count: three buttons in a 40 column box start at (40 - 36 +
  // 2) / 2 = 3.
  int left = (d->size.x - x + 2) / 2;
  for (TButton* b : buttons) {
    b->MoveTo(left, d->size.y - 3);
    d->Insert(b);
    left += 12;
  }
  d->SelectNext(false);
  // Remains the answer when there is neither a desktop nor an application to run the box.
  uint16_t result = cmCancel;
  TGroup* host =
      TProgram::deskTop ? static_cast<TGroup*>(TProgram::deskTop) : static_cast<TGroup*>(TProgram::application);
  if (host) {
    if (d->options & ofCentered) {
      d->origin = {(host->size.x - d->size.x) / 2, (host->size.y - d->size.y) / 2};
    }
    result = host->ExecView(d);
  }
  delete d;
  if (Signal()) Signal()(result == cmOK ? 10 : 11);
  return result;
}

uint16_t MessageBox(std::string_view text, uint16_t options) {
  return MessageBoxRect(TRect(0, 0, 40, 9), text, options);
}

}  // namespace kade::tv
