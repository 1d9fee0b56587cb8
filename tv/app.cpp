/*
 * Drives a text-mode application: terminal input becomes TEvent records, which go through the tree
 * of views, while the screen is redrawn between them. Constructing a TProgram starts the terminal,
 * and Init must follow to create the status line, menu bar and desktop. GetEvent then hands out a
 * put-back event, or does the idle work, shows the screen and waits for input that Translate
 * converts. Commands left over by the views are handled at the top, such as quitting or starting a
 * shell, for which the terminal is suspended and resumed. The static pointers give other code
 * access to the running program and are cleared on destruction.
 */
#include "tv/app.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/runtime/runtime.h"
#include "tv/dialogs.h"
#include "tv/menus.h"
#include "tv/resfile.h"
#include "tv/window.h"

// POSIX leaves this declaration to the program; DosShell passes it on so that the shell inherits
// the environment.
extern char** environ;

namespace kade::tv {

TProgram* TProgram::application = nullptr;
TDesktop* TProgram::deskTop = nullptr;
TMenuBar* TProgram::menuBar = nullptr;
TStatusLine* TProgram::statusLine = nullptr;
// A starting value; the constructor replaces it according to the number of colours the terminal
// has.
AppPalette TProgram::appPalette = apColor;
bool TProgram::mouseReverse = false;
int TProgram::doubleDelayMs = 400;
uint16_t TProgram::menuHelpCtx = hcNoContext;
// While this is set, GetHelpCtx answers with menuHelpCtx instead of asking the views.
bool TProgram::menuActive = false;
std::string TApplication::shellMessage = "Type EXIT to return...";

namespace {

// Colour values in the order of the palette layout described in StandardAppPalette.
constexpr uint8_t kColor[127] = {
    // clang-format off
    0x71,                                                                    // desktop
    0x70, 0x78, 0x74, 0x20, 0x28, 0x24,                                      // menus
    0x17, 0x1F, 0x1A, 0x31, 0x31, 0x1E, 0x71, 0x00,                          // blue window
    0x37, 0x3F, 0x3A, 0x13, 0x13, 0x3E, 0x21, 0x00,                          // cyan window
    0x70, 0x7F, 0x7A, 0x13, 0x13, 0x70, 0x7F, 0x00,                          // gray window
    // gray dialog: frame (3), scroll bar (2), static text, label (3), button (6),
    // cluster (3), input line (3), history (2), history window (2), list viewer (4),
    // information pane, disabled cluster, reserved
    0x70, 0x7F, 0x7A, 0x13, 0x13, 0x70, 0x70, 0x7F, 0x7E, 0x20, 0x2B, 0x2F, 0x78, 0x2E, 0x70,
    0x30, 0x3F, 0x3E, 0x1F, 0x2F, 0x1A, 0x20, 0x72, 0x31, 0x31, 0x30, 0x2F, 0x3E, 0x31, 0x13,
    0x38, 0x00,
    // blue dialog
    0x17, 0x1F, 0x1A, 0x71, 0x71, 0x1E, 0x17, 0x1F, 0x1E, 0x20, 0x2B, 0x2F, 0x78, 0x2E, 0x10,
    0x30, 0x3F, 0x3E, 0x70, 0x2F, 0x7A, 0x20, 0x12, 0x31, 0x31, 0x30, 0x2F, 0x3E, 0x31, 0x13,
    0x38, 0x00,
    // cyan dialog
    0x37, 0x3F, 0x3A, 0x13, 0x13, 0x3E, 0x30, 0x3F, 0x3E, 0x20, 0x2B, 0x2F, 0x78, 0x2E, 0x30,
    0x70, 0x7F, 0x7E, 0x1F, 0x2F, 0x1A, 0x20, 0x32, 0x31, 0x71, 0x70, 0x2F, 0x7E, 0x71, 0x13,
    0x38, 0x00,
    // clang-format on
};

// Black-and-white and monochrome attributes follow from the colour ones: a light
// background becomes reverse video, a bright or coloured foreground on it bold reverse; on
// a dark background bright text is bold.
uint8_t ToShades(uint8_t a, bool mono) {
  // Zero entries, such as the last one of each window palette, stay zero instead of becoming the
  // normal attribute 0x07.
  if (a == 0) return 0;
  // The top bit is masked off, leaving backgrounds 0 to 7. For example, 0x1E has background 1 and
  // foreground 14 and ends as 0x0F, while 0x31 has background 3 and foreground 1 and ends as 0x7F.
  int fg = a & 0x0F, bg = (a >> 4) & 0x07;
  if (bg == 7 || bg == 3) {
    if (fg == 0) return 0x70;
    if (fg == 7 || fg == 8) return mono ? 0x70 : 0x78;
    return 0x7F;
  }
  if (fg >= 9) return 0x0F;
  if (fg == 8) return mono ? 0x07 : 0x08;
  return 0x07;
}

// A static inside a function is built on first use, so a task can be added even during the
// start-up of another source file.
std::vector<TIdleTask*>& IdleTasks() {
  static std::vector<TIdleTask*> tasks;
  return tasks;
}
bool idleTurnRunning = false;

}  // namespace

// Keeps the bare pointer without owning it, so a task must be removed before it is destroyed.
// Adding it twice has no effect.
void AddIdleTask(TIdleTask* task) {
  auto& tasks = IdleTasks();
  if (std::find(tasks.begin(), tasks.end(), task) == tasks.end()) tasks.push_back(task);
}

void RemoveIdleTask(TIdleTask* task) {
  auto& tasks = IdleTasks();
  tasks.erase(std::remove(tasks.begin(), tasks.end(), task), tasks.end());
}

// Gives each task one turn and returns the shortest wait they ask for, or kNoIdleTurn when there
// is none. kNoIdleTurn is the start of the minimum, so it must not be smaller than a real wait. A
// task that gets back here through GetEvent, say from a dialog it runs, finds the flag set and
// returns at once.
int RunIdleTasks() {
  if (idleTurnRunning) return kNoIdleTurn;
  idleTurnRunning = true;
  int wait = kNoIdleTurn;
  // A copy: a turn may end a task (a window closed by what it shows).
  const std::vector<TIdleTask*> tasks = IdleTasks();
  try {
    for (TIdleTask* t : tasks) {
      // A task from the copy may have been removed, and even deleted, by an earlier turn. Its
      // pointer is therefore looked up in the live list before it is used. Tasks added during this
      // pass wait for the next one.
      const auto& now = IdleTasks();
      if (std::find(now.begin(), now.end(), t) != now.end()) wait = std::min(wait, t->IdleTurn());
    }
  } catch (...) {
    // Without this reset an exception would leave the flag set, and no idle task would run again.
    idleTurnRunning = false;
    throw;
  }
  idleTurnRunning = false;
  return wait;
}

// The three palettes are computed once and kept. Their order in the array must match the numeric
// values of AppPalette, which serve as the index.
const TPalette& StandardAppPalette(AppPalette mode) {
  static const std::array<TPalette, 3> all = [] {
    // The length is given explicitly because the table contains zero bytes, at which a plain C
    // string would end. bw and mono start as copies just to have the right size.
    TPalette c(reinterpret_cast<const char*>(kColor), sizeof kColor), bw = c, mono = c;
    for (size_t i = 0; i < c.size(); ++i) {
      bw[i] = static_cast<char>(ToShades(kColor[i], false));
      mono[i] = static_cast<char>(ToShades(kColor[i], true));
    }
    return std::array<TPalette, 3>{c, bw, mono};
  }();
  return all[static_cast<size_t>(mode)];
}

TPalette HelpPaletteEntries(AppPalette mode) {
  static const uint8_t kHelp[8] = {0x37, 0x3F, 0x3A, 0x13, 0x13, 0x30, 0x3E, 0x1E};
  TPalette p;
  for (uint8_t a : kHelp) p.push_back(static_cast<char>(mode == apColor ? a : ToShades(a, mode == apMonochrome)));
  return p;
}

// ---- Background and desktop ----
TBackground::TBackground(const TRect& bounds, uint8_t aPattern) : TView(bounds), pattern(aPattern) {
  growMode = gfGrowHiX | gfGrowHiY;
}

void TBackground::Draw() {
  TDrawBuffer b;
  b.MoveChar(0, pattern, static_cast<uint8_t>(GetColor(1)), size.x);
  WriteLine(0, 0, size.x, size.y, b);
}

const TPalette& TBackground::GetPalette() const {
  static const TPalette p = MakePalette({1});
  return p;
}

TDesktop::TDesktop(const TRect& bounds) : TGroup(bounds) {
  growMode = gfGrowHiX | gfGrowHiY;
  // Called from a constructor, this reaches TDesktop's own InitBackground even if a derived class
  // overrides it. A null result is allowed and gives a desktop without background.
  background = InitBackground(GetExtent());
  if (background) Insert(background);
}

TBackground* TDesktop::InitBackground(const TRect& bounds) { return new TBackground(bounds, 0xB0); }

void TDesktop::HandleEvent(TEvent& event) {
  TGroup::HandleEvent(event);
  if (event.what != evCommand) return;
  // views_ runs from the bottom view to the top one, so the background, if there is one, has index
  // 0 and the rearmost window comes right after it.
  size_t first = background ? 1 : 0;
  switch (event.message.command) {
    case cmNext:
      // Selects the rearmost window. With fewer than two windows nothing is selected, yet the
      // command still counts as handled.
      if (views_.size() > first + 1) views_[first]->Select();
      ClearEvent(event);
      break;
    case cmPrev:
      if (current && current != background && views_.size() > first + 1) {
        // The current window goes behind the others but stays above the background: [background,
        // A, B, C] with C current becomes [background, C, A, B]. The pointer is saved first
        // because Remove may change current.
        TView* c = current;
        Remove(c);
        InsertAt(c, first);
        ResetCurrent();
        DrawView();
      }
      ClearEvent(event);
      break;
    default:
      break;
  }
}

// ---- Program ----
TProgram::TProgram(term::Terminal& terminal) : TGroup(TRect(0, 0, 80, 25)), terminal_(terminal) {
  application = this;
  terminal_.Start();
  screen::ScreenBuffer& s = screen::Screen();
  // The 80 x 25 passed to TGroup is provisional; the real size is read from the screen buffer once
  // the terminal has started.
  SetBounds(TRect(0, 0, s.width(), s.height()));
  state = sfVisible | sfSelected | sfFocused | sfModal | sfExposed;
  options = 0;
  appPalette = terminal_.Colors() >= 8 ? apColor : apMonochrome;
  showMarkers = appPalette != apColor;
  curCommandSet = TCommandSet();
  // These commands act on windows, and none is open yet.
  for (uint16_t c : {cmZoom, cmClose, cmResize, cmNext, cmPrev}) curCommandSet.Disable(c);
  commandSetChanged = false;
  // A broken resource stream gives the screen back before it writes its line; the
  // terminal stays open so a notice written afterwards can still be left on it.
  SetStreamShutdownHook([this] { terminal_.Suspend(); });
}

TProgram::~TProgram() {
  // Views first (they may still draw), then the terminal is given back.
  state &= static_cast<uint16_t>(~sfExposed);
  // The group owns the desktop, menu bar and status line, so their static pointers dangle after
  // this call and are cleared next.
  DeleteViews();
  deskTop = nullptr;
  menuBar = nullptr;
  statusLine = nullptr;
  if (application == this) application = nullptr;
  // The hook captured this object; left installed, it would use a destroyed program.
  ClearStreamShutdownHook();
  screen::Screen().SetCursor(0, 0, false);
  terminal_.Stop();
}

// Runs after construction, when the Init functions of a derived class can be reached. Each one
// gets the full extent and may return null. The desktop goes in at index 0, below the bars,
// whatever the order of creation.
void TProgram::Init() {
  TRect r = GetExtent();
  if ((statusLine = InitStatusLine(r)) != nullptr) Insert(static_cast<TView*>(statusLine));
  if ((menuBar = InitMenuBar(r)) != nullptr) Insert(static_cast<TView*>(menuBar));
  if ((deskTop = InitDesktop(r)) != nullptr) InsertAt(deskTop, 0);
  DrawView();
}

TStatusLine* TProgram::InitStatusLine(TRect) { return nullptr; }
TMenuBar* TProgram::InitMenuBar(TRect) { return nullptr; }

TDesktop* TProgram::InitDesktop(TRect r) {
  // Leaves the first and last rows free for the bars: on 25 rows the desktop covers rows 1 to 23.
  r.a.y += 1;
  r.b.y -= 1;
  return new TDesktop(r);
}

const TPalette& TProgram::GetPalette() const { return StandardAppPalette(appPalette); }

uint16_t TProgram::GetHelpCtx() {
  if (menuActive) return menuHelpCtx;
  return TGroup::GetHelpCtx();
}

// There is a single slot, so a second put-back before the next GetEvent replaces the first.
void TProgram::PutEvent(TEvent& event) { pending_ = event; }

// Fetches an event without waiting and without idle work. Input that yields no event, such as a
// resize, is consumed and the next item tried. Events from PutEvent are left for GetEvent.
bool TProgram::PollEvent(TEvent& event) {
  if (input_.empty() && terminal_.InputPending()) {
    std::vector<term::InputEvent> got;
    terminal_.Wait(0, got);
    for (auto& g : got) input_.push_back(g);
  }
  while (!input_.empty()) {
    term::InputEvent in = input_.front();
    input_.pop_front();
    if (!Translate(in, event)) continue;
    FilterEvent(event);
    if (event.what != evNothing) return true;
  }
  event = TEvent{};
  return false;
}

// Returns false when the input gives the caller no event, though it may already have taken effect,
// as a resize does.
bool TProgram::Translate(const term::InputEvent& in, TEvent& e) {
  e = TEvent{};
  if (in.kind == term::InputEvent::kResize) {
    SetScreenSize(in.width, in.height);
    return false;
  }
  if (in.kind == term::InputEvent::kKey) {
    // Below the smallest size the sysop sees only the notice, not which dialog is open:
    // Alt-X, the one key that gets through, ends the program in order from wherever it
    // is, as SIGTERM does.
    if (in.key.keyCode == AltCode('X') && !terminal_.Fits()) Halt(0);
    e.what = evKeyDown;
    e.keyDown.keyCode = in.key.keyCode;
    e.keyDown.charCode = in.key.charCode;
    e.keyDown.shift = in.key.shift;
    return true;
  }
  const term::MouseReport& m = in.mouse;
  if (m.action == term::MouseReport::kWheelUp || m.action == term::MouseReport::kWheelDown) {
    e.what = evMouseWheel;
    e.mouse.where = {m.x, m.y};
    e.mouse.shift = m.shift;
    e.mouse.buttons = buttons_;
    e.mouse.wheel = m.action == term::MouseReport::kWheelUp ? -1 : 1;
    return true;
  }
  uint8_t bit = m.button == 0 ? mbLeftButton : m.button == 1 ? mbMiddleButton : m.button == 2 ? mbRightButton : 0;
  // The exclusive or with both bits turns left into right and right into left; the middle button
  // is left alone.
  if (mouseReverse && (bit == mbLeftButton || bit == mbRightButton)) bit ^= mbLeftButton | mbRightButton;
  e.mouse.where = {m.x, m.y};
  e.mouse.shift = m.shift;
  lastMouse_ = e.mouse.where;
  uint64_t now = terminal_.NowMs();
  switch (m.action) {
    case term::MouseReport::kPress:
      buttons_ |= bit;
      e.what = evMouseDown;
      e.mouse.buttons = buttons_;
      // A double click needs the same button, the same cell and a gap of at most doubleDelayMs.
      // Storing 0 after one makes the next press single again: with a delay of 400, presses at
      // 5000, 5200 and 5300 ms give single, double, single.
      e.mouse.doubleClick = bit == lastDownButton_ && e.mouse.where == lastDownWhere_ &&
                            now - lastDownMs_ <= static_cast<uint64_t>(doubleDelayMs);
      lastDownMs_ = e.mouse.doubleClick ? 0 : now;
      lastDownButton_ = bit;
      lastDownWhere_ = e.mouse.where;
      lastAutoMs_ = now;
      return true;
    case term::MouseReport::kRelease:
      // A release with no button known to be held is dropped. One that does not name its button
      // clears them all, so that none stays stuck down.
      if (buttons_ == 0) return false;
      if (bit) buttons_ &= static_cast<uint8_t>(~bit);
      else buttons_ = 0;
      e.what = evMouseUp;
      e.mouse.buttons = buttons_;
      return true;
    case term::MouseReport::kMotion:
      e.what = evMouseMove;
      e.mouse.buttons = buttons_;
      return true;
    default:
      return false;
  }
}

void TProgram::GetEvent(TEvent& event) {
  // A put-back event skips idle work and FilterEvent, but the status line below still sees it.
  if (pending_.what != evNothing) {
    event = pending_;
    pending_.what = evNothing;
  } else {
    event = TEvent{};
    // Idle work and drawing wait until the queue is empty, so a burst of input is not slowed by a
    // redraw for each item. PresentNow follows the idle tasks so that what they draw is visible
    // during the wait.
    if (input_.empty()) {
      Idle();
      const int taskWait = RunIdleTasks();
      ResetCursor();
      screen::PresentNow();
      // Wake for the clock at the next full second; while a button is held, often enough
      // for the auto-repeat of mouse events; sooner when an idle task asks.
      int timeout = 1000 - static_cast<int>(terminal_.NowMs() % 1000) + 2;
      // At 12340 ms the clock wait is 1000 - 340 + 2 = 662 ms; a held button makes it 100. A task
      // may shorten this further, and a negative wish counts as 0.
      if (buttons_) timeout = 100;
      timeout = std::min(timeout, std::max(0, taskWait));
      std::vector<term::InputEvent> got;
      terminal_.Wait(timeout, got);
      for (auto& g : got) input_.push_back(g);
      PollSignals();
    }
    if (!input_.empty()) {
      term::InputEvent in = input_.front();
      input_.pop_front();
      if (!Translate(in, event)) event.what = evNothing;
    } else if (buttons_) {
      // The wait ended without input while a button is down. The event repeats the last known
      // position, and comes sooner than 100 ms if an idle task cut the wait short.
      event.what = evMouseAuto;
      event.mouse.where = lastMouse_;
      event.mouse.buttons = buttons_;
    }
    FilterEvent(event);
  }
  if (statusLine) {
    TView* sl = static_cast<TView*>(statusLine);
    // The status line gets keys before the caller does, so its shortcuts work in a modal dialog
    // too. A mouse press goes to it just when it is the topmost view at that spot, searched from
    // the top down. The caller receives whatever it leaves in event.
    if ((event.what & evKeyDown) || ((event.what & evMouseDown) && FirstMatch(sfVisible, 0) && [&] {
          for (auto it = views_.rbegin(); it != views_.rend(); ++it)
            if ((*it)->ContainsMouse(event)) return *it == sl;
          return false;
        }()))
      sl->HandleEvent(event);
  }
}

void TProgram::Idle() {
  if (statusLine) statusLine->Update();
  if (commandSetChanged) {
    // Cleared before the broadcast, so a command change made by a receiver is announced on the
    // next idle turn. Several changes between two turns share one broadcast.
    commandSetChanged = false;
    Message(this, evBroadcast, cmCommandSetChanged, nullptr);
  }
}

void TProgram::HandleEvent(TEvent& event) {
  if (event.what == evKeyDown) {
    char c = AltChar(event.keyDown.keyCode);
    // Alt-1 to Alt-9 ask the desktop for the window of that number, carried in the pointer
    // argument itself. The key is used up if a window answers; otherwise it goes on to the views.
    if (c >= '1' && c <= '9') {
      if (Message(deskTop, evBroadcast, cmSelectWindowNum, reinterpret_cast<void*>(static_cast<intptr_t>(c - '0'))))
        ClearEvent(event);
    }
  }
  TGroup::HandleEvent(event);
  if (event.what == evCommand && event.message.command == cmQuit) {
    EndModal(cmQuit);
    ClearEvent(event);
  }
}

void TProgram::Run() { Execute(); }

// Takes charge of the view: one that fails its check is deleted, and the caller must use the
// result, not the old pointer.
TView* TProgram::ValidView(TView* p) {
  if (!p) return nullptr;
  if (!p->Valid(cmValid)) {
    delete p;
    return nullptr;
  }
  return p;
}

// The dialog is deleted on every path, so d must not be used afterwards. data fills it beforehand
// and is written back unless the dialog was cancelled; an invalid dialog also returns cmCancel.
uint16_t TProgram::ExecuteDialog(TDialog* d, void* data) {
  uint16_t c = cmCancel;
  if (ValidView(d)) {
    if (data) d->SetData(data);
    c = deskTop->ExecView(d);
    if (c != cmCancel && data) d->GetData(data);
    delete d;
  }
  return c;
}

// On success the desktop owns the window; on null it has already been deleted.
TWindow* TProgram::InsertWindow(TWindow* w) {
  if (ValidView(w)) {
    deskTop->Insert(w);
    return w;
  }
  return nullptr;
}

void TProgram::SetScreenSize(int width, int height) {
  screen::ScreenBuffer& s = screen::Screen();
  s.Resize(width, height);
  ChangeBounds(TRect(0, 0, s.width(), s.height()));
  RedrawAll();
}

void TProgram::RedrawAll() {
  screen::Screen().MarkAllDirty();
  DrawView();
}

void TProgram::Suspend() { terminal_.Suspend(); }

void TProgram::Resume() {
  terminal_.Resume();
  screen::ScreenBuffer& s = screen::Screen();
  // The terminal may have been resized while it was suspended. The full redraw is needed either
  // way, since other output has overwritten the screen.
  if (s.width() != size.x || s.height() != size.y) ChangeBounds(TRect(0, 0, s.width(), s.height()));
  RedrawAll();
}

// ---- Application ----
TApplication::TApplication(term::Terminal& terminal) : TProgram(terminal) {}

void TApplication::HandleEvent(TEvent& event) {
  TProgram::HandleEvent(event);
  if (event.what == evCommand && event.message.command == cmDosShell) {
    DosShell();
    ClearEvent(event);
  }
}

void TApplication::WriteShellMsg() { std::printf("%s\n", shellMessage.c_str()); }

void TApplication::DosShell() {
  // The whole value is taken as the program's name; it is not split into arguments.
  std::string cmd = dos::GetEnv("COMSPEC");
  if (cmd.empty()) cmd = dos::GetEnv("SHELL");
  if (cmd.empty()) cmd = "/bin/sh";
  Suspend();
  // /dev/tty reaches the terminal even when the standard streams are redirected. If it cannot be
  // opened, the code falls back on those streams. O_CLOEXEC keeps this descriptor out of the
  // shell, while the copies made by dup2 stay open there.
  int tty = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  std::string msg = shellMessage + "\n";
  [[maybe_unused]] ssize_t w = write(tty >= 0 ? tty : STDOUT_FILENO, msg.data(), msg.size());

  // The shell gets the terminal as its standard streams and the default signal actions;
  // meanwhile Ctrl-C in the shell must not end this program.
  struct sigaction ignore {
  }, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (tty >= 0)
    for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_adddup2(&fa, tty, fd);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t def;
  sigemptyset(&def);
  sigaddset(&def, SIGINT);
  sigaddset(&def, SIGQUIT);
  sigaddset(&def, SIGTSTP);
  sigaddset(&def, SIGWINCH);
  // Ignored signals stay ignored across exec, so without this the shell would inherit the SIG_IGN
  // set above and not react to Ctrl-C.
  posix_spawnattr_setsigdefault(&attr, &def);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  char* argv[] = {cmd.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number instead of setting errno, which is why rc goes to
  // strerror below.
  int rc = posix_spawnp(&pid, cmd.c_str(), &fa, &attr, argv, environ);
  if (rc == 0) {
    int status = 0;
    // A signal arriving here interrupts the wait; without the retry the program would take back
    // the terminal while the shell still runs.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  } else {
    std::string err = "Cannot run " + cmd + ": " + std::strerror(rc) + "\nPress Enter to go back.\n";
    [[maybe_unused]] ssize_t w2 = write(tty >= 0 ? tty : STDOUT_FILENO, err.data(), err.size());
    char c;
    // Holds the message on screen until Enter, because Resume paints over it. End of input or a
    // read error also ends the loop.
    while (read(tty >= 0 ? tty : STDIN_FILENO, &c, 1) == 1 && c != '\n') {
    }
  }
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  // The old actions come back after a failed start as well, and before the views take over again.
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  if (tty >= 0) close(tty);
  Resume();
}

}  // namespace kade::tv
