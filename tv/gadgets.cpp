#include "tv/gadgets.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "tv/app.h"

namespace kade::tv {

namespace {

long long SystemFreeKb() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  long long value = 0;
  std::string unit;
  while (in >> key >> value >> unit) {
    if (key == "MemAvailable:") return value;
  }
  return 0;
}

}  // namespace

std::function<long long()> THeapView::source = SystemFreeKb;

TClockView::TClockView(const TRect& bounds) : TView(bounds) { growMode = gfGrowLoX | gfGrowHiX; }

const TPalette& TClockView::GetPalette() const {
  static const TPalette p = MakePalette({2});
  return p;
}

void TClockView::Draw() {
  TDrawBuffer b;
  b.MoveChar(0, ' ', static_cast<uint8_t>(GetColor(1)), size.x);
  b.MoveStr(0, text_, 0);
  WriteLine(0, 0, size.x, 1, b);
}

void TClockView::Update() {
  if (!TProgram::application) return;
  std::tm t = TProgram::application->terminal().LocalTime();
  char buf[16];
  std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", t.tm_hour % 100, t.tm_min % 100, t.tm_sec % 100);
  if (text_ != buf) {
    text_ = buf;
    DrawView();
  }
}

THeapView::THeapView(const TRect& bounds) : TView(bounds) { growMode = gfGrowAll; }

const TPalette& THeapView::GetPalette() const {
  static const TPalette p = MakePalette({2});
  return p;
}

void THeapView::Draw() {
  TDrawBuffer b;
  b.MoveChar(0, ' ', static_cast<uint8_t>(GetColor(1)), size.x);
  int x = size.x - static_cast<int>(text_.size());
  b.MoveStr(x < 0 ? 0 : x, text_, 0);
  WriteLine(0, 0, size.x, 1, b);
}

void THeapView::Update() {
  // The figure is read at most once a second: it is a file read, and a figure that changed
  // with every key would be sent to the terminal with every key.
  if (TProgram::application) {
    const uint64_t now = TProgram::application->terminal().NowMs();
    if (read_ && now - readAt_ < 1000) return;
    readAt_ = now;
  }
  read_ = true;
  long long kb = source ? source() : 0;
  // A figure too wide for the view goes up a unit rather than losing its leading digits.
  std::string t;
  for (const char* unit : {"K", "M", "G", "T"}) {
    t = std::to_string(kb) + unit;
    if (static_cast<int>(t.size()) <= size.x) break;
    kb /= 1024;
  }
  if (static_cast<int>(t.size()) > size.x) t = t.substr(t.size() - static_cast<size_t>(size.x));
  if (t != text_) {
    text_ = t;
    DrawView();
  }
}

TGadgets InsertGadgets(TGroup& application) {
  TGadgets g;
  TRect r = application.GetExtent();
  r.a.x = r.b.x - 9;
  r.b.y = r.a.y + 1;
  g.clock = new TClockView(r);
  application.Insert(g.clock);
  r = application.GetExtent();
  r.b.x -= 1;
  r.a.x = r.b.x - 9;
  r.a.y = r.b.y - 1;
  g.heap = new THeapView(r);
  application.Insert(g.heap);
  return g;
}

}  // namespace kade::tv
