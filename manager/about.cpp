/*
 * Builds two small modal dialogs and runs them on the desktop, doing nothing when there is no
 * application or desktop. The about box sounds its beep from its own event handler, while the
 * sound dialog beeps after its modal run, once SoundOn holds the new choice.
 */
#include "manager/about.h"

#include <algorithm>

#include "common/utils.h"
#include "manager/resources.h"
#include "resources/kadehlp_contexts.h"
#include "tv/app.h"

namespace kade {

using namespace kade::tv;

TAboutBox::TAboutBox() : TDialog(TRect(0, 0, 60, 13), Str(res::AboutTitle)) {
  options |= ofCentered;
  helpCtx = hcAbout;
  TRect r = GetExtent();
  r.Grow(-1, -1);
  // Keeps the text clear of the button: the extent shrinks to rows 1 to 12, then the bottom moves
  // up to 9, and the button starts at row 10.
  r.b.y -= 3;
  // In a static text \r ends a line, here leaving the first one blank, and \x03 centres the line
  // it starts.
  Insert(new TStaticText(r, "\r\x03ZuveRidozod v2.10"));
  Insert(new TButton(TRect(10, 10, 20, 12), "O~K~", cmOK, bfDefault));
  SelectNext(false);
}

void TAboutBox::HandleEvent(TEvent& event) {
  if (event.what == evCommand) {
    if (event.message.command == cmOK) Beep(kBeepOk);
    else if (event.message.command == cmCancel) Beep(kBeepCancel);
  }
  TDialog::HandleEvent(event);
}

void ShowAboutBox() {
  TProgram* app = TProgram::application;
  if (!app || !TProgram::deskTop) return;
  auto* box = static_cast<TAboutBox*>(app->ValidView(new TAboutBox()));
  if (!box) return;
  box->helpCtx = hcAbout;
  TProgram::deskTop->ExecView(box);
  delete box;
}

void RunSoundDialog() {
  TProgram* app = TProgram::application;
  if (!app || !TProgram::deskTop) return;
  const std::string on = Str(res::SoundOn), off = Str(res::SoundOff), label = Str(res::SoundBeeps),
                    note = Str(res::SoundBeepsAtEnd);
  const int w = static_cast<int>(std::max(note.size(), on.size()));
  // Centres the column of controls by its widest text: w = 20 gives x = 4, so the buttons and the
  // note span 5 to 25.
  const int x = (28 - w) / 2;  // truncated towards zero
  auto* d = new TDialog(TRect(12, 3, 41, 15), Str(res::SoundTitle));
  d->helpCtx = hcSoundItem;
  auto* radio = new TRadioButtons(TRect(x + 1, 5, x + 1 + w, 7), {on, off});
  d->Insert(radio);
  d->Insert(new TLabel(TRect(x, 3, x + 1 + w, 4), label, radio));
  d->Insert(new TButton(TRect(9, 9, 19, 11), "Ok", cmOK, bfDefault));
  d->Insert(new TStaticText(TRect(x + 1, 4, x + 1 + w, 5), note));
  d->SelectNext(false);
  // The first button, value 0, means on. sel follows value so that the cursor starts on the
  // current setting.
  radio->value = SoundOn == 1 ? 0 : 1;
  radio->sel = static_cast<int>(radio->value);
  if (!app->ValidView(d)) return;
  // The dialog owns the radio buttons, so their value must be read before the dialog is deleted.
  uint16_t result = TProgram::deskTop->ExecView(d);
  // Read back whatever ended the dialog: a cancelled choice counts too.
  SoundOn = radio->value == 0 ? 1 : 0;
  Beep(result == cmCancel ? kBeepCancel : kBeepOk);
  delete d;
}

}  // namespace kade
