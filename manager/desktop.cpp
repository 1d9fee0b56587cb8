#include "manager/desktop.h"

#include "common/atomicfile.h"
#include "frame/frame_app.h"
#include "manager/logviewer.h"
#include "manager/resources.h"
#include "platform/runtime/runtime.h"
#include "tv/app.h"
#include "tv/bufstream.h"
#include "tv/colorsel.h"
#include "tv/histlist.h"
#include "tv/msgbox.h"

namespace kade {

using namespace kade::tv;

namespace {

constexpr size_t kDesktopBuffer = 1024;

void ShowString(uint16_t key) { MessageBox(Str(key), mfError | mfOKButton); }

TPalette& CurrentPalette() { return TFrameApp::Palettes()[static_cast<size_t>(TProgram::appPalette)]; }

}  // namespace

void SaveDesktop(std::string_view fileName) {
  RegisterLogViewerTypes();
  // The content is built in memory first and then written whole, aside, and renamed over
  // the old file: a failure at any point leaves the previous desktop file untouched.
  TMemoryStream s;
  s.WriteBytes(kDesktopSignature);
  TDesktop* desk = TProgram::deskTop;
  const auto& views = desk->Views();
  for (auto it = views.rbegin(); it != views.rend(); ++it)  // front to back
    if (*it != desk->background) s.Put(*it);
  s.Put(nullptr);
  s.WriteString(CurrentPalette());
  StoreColorIndexes(s);
  StoreHistory(s);
  bool written = s.ok();
  if (written) {
    IoCheckingOff quiet;
    written = WriteWholeFile(fileName, s.data()) == 0;
  }
  if (!written) ShowString(res::DesktopWriteErrorText);
}

void RetrieveDesktop(std::string_view fileName) {
  RegisterLogViewerTypes();
  TBufStream s(fileName, StreamMode::kOpenRead, kDesktopBuffer);
  if (!s.ok()) {
    ShowString(res::NoDesktopText);
    return;
  }
  if (s.ReadBytes(kDesktopSignature.size()) != kDesktopSignature || !s.ok()) {
    ShowString(res::NotADesktopText);
    return;
  }
  TDesktop* desk = TProgram::deskTop;
  if (!desk->Valid(cmClose)) return;
  // Every window is asked to close (cmClose), as the sysop would close them.
  for (TView* v : std::vector<TView*>(desk->Views()))
    if (v != desk->background && desk->Contains(v)) Message(v, evCommand, cmClose, nullptr);

  while (s.ok()) {
    std::unique_ptr<TStreamable> obj = s.Get();
    if (!obj) break;  // the nil object, or broken data (the status tells)
    auto view = Downcast<TView>(std::move(obj));
    if (!view) {
      s.Error(stReadError, 0);  // something that is no view
      break;
    }
    TView* v = TProgram::application->ValidView(view.release());
    if (v) desk->InsertAt(v, desk->IndexOf(desk->background) + 1);
  }
  if (s.ok()) {
    std::string palette = s.ReadString();
    if (s.ok() && palette.size() == CurrentPalette().size()) {
      CurrentPalette() = palette;
      TProgram::application->RedrawAll();
    } else if (s.ok() && !palette.empty()) {
      s.Error(stReadError, 0);  // a palette of another program or version
    }
  }
  if (s.ok()) LoadColorIndexes(s);
  if (s.ok()) LoadHistory(s);
  if (!s.ok()) ShowString(res::DesktopReadErrorText);
}

}  // namespace kade
