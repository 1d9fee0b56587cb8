// The file choice before each extraction: the framework's standard file dialog.
#include "common/utils.h"
#include "extractor/app.h"
#include "extractor/extract_dialogs.h"
#include "tv/filedialog.h"

namespace kade {

using namespace kade::tv;

bool TExtractorApp::ChooseFile(std::string_view wildcard, std::string_view title, uint16_t helpCtx) {
  SelectedFile.clear();
  auto* dialog = new TFileDialog(wildcard.substr(0, 79), title, "~F~ile name", fdOKButton | fdOpenButton, 1);
  dialog->helpCtx = helpCtx;
  auto* d = static_cast<TFileDialog*>(ValidView(dialog));
  if (!d) return false;
  bool chosen = false;
  if (deskTop->ExecView(d) == cmCancel) {
    Beep(kBeepCancel);
  } else {
    Beep(kBeepOk);
    SelectedFile = d->GetFileName();
    // A typed name of a file that does not exist opens nothing.
    chosen = FileFound(SelectedFile);
  }
  delete d;
  return chosen;
}

}  // namespace kade
