#include "platform/term/curses_terminal.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <fcntl.h>
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/codepage/cp437.h"
#include "platform/runtime/runtime.h"
#include "platform/term/frame_writer.h"
#include "platform/term/glyphs.h"

namespace kade::term {

namespace {

constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
// What a fatal signal writes before the process dies: mouse off, colours reset, cursor
// shown, the normal screen back.
constexpr char kEmergencyReset[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[?25h\x1b[?1049l\r\n";

// State the signal handlers may touch.
int g_ttyFd = -1;
int g_pipeWrite = -1;
int g_pipeRead = -1;
volatile std::sig_atomic_t g_winch = 0, g_tstp = 0, g_cont = 0;
volatile std::sig_atomic_t g_takenOver = 0;
struct termios g_savedTermios;
bool g_haveSaved = false;
// A terminal without an alternate screen keeps what was drawn when it is given back; this
// clears it (the terminal's own clear sequence, padding left out), empty where the
// alternate screen does the job.
char g_clearOnGiveBack[64] = "";

// Runs inside signal handlers, so it does no more than write(). The pipe does not block: when it
// is full the byte is lost, which does no harm, as Wait has bytes to wake on already.
void WakeLoop() {
  if (g_pipeWrite >= 0) {
    char b = 1;
    [[maybe_unused]] ssize_t n = write(g_pipeWrite, &b, 1);
  }
}

void OnWinch(int) {
  g_winch = 1;
  WakeLoop();
}

void OnTstp(int) {
  g_tstp = 1;
  WakeLoop();
}

// Continued after a stop that did not come through OnTstp (SIGSTOP from outside): the
// shell may have changed the terminal's modes and drawn over the screen meanwhile.
void OnCont(int) {
  g_cont = 1;
  WakeLoop();
}

// Runs in signal handlers and at exit, so it goes round curses with raw writes and the saved
// terminal modes. After an orderly GiveBack the flag is 0 and nothing is written twice.
void EmergencyRestore() {
  if (!g_takenOver || g_ttyFd < 0) return;
  [[maybe_unused]] ssize_t n = write(g_ttyFd, kEmergencyReset, sizeof kEmergencyReset - 1);
  if (g_clearOnGiveBack[0] != 0) n = write(g_ttyFd, g_clearOnGiveBack, std::strlen(g_clearOnGiveBack));
  if (g_haveSaved) tcsetattr(g_ttyFd, TCSANOW, &g_savedTermios);
  g_takenOver = 0;
}

void OnFatal(int sig) {
  EmergencyRestore();
  // With the default action back, the raised signal still ends the process, so the parent sees the
  // true cause.
  signal(sig, SIG_DFL);
  raise(sig);
}

void AtExitRestore() { EmergencyRestore(); }

// Carries on after short writes and interruptions; on another error the rest is dropped without a
// report.
void WriteAll(int fd, const char* s, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, s, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    s += w;
    n -= static_cast<size_t>(w);
  }
}

bool HasCapability(const char* s) { return s != nullptr && s != reinterpret_cast<const char*>(-1) && *s != 0; }

// The clear sequence for a terminal without an alternate screen ("smcup"), without its
// padding marks ("$<50>"); empty when the terminal has an alternate screen.
void PrepareClearOnGiveBack(const std::string& clear) {
  g_clearOnGiveBack[0] = 0;
  if (HasCapability(tigetstr(const_cast<char*>("smcup")))) return;
  std::string text;
  AppendWithoutPadding(text, clear);
  const size_t n = std::min(text.size(), sizeof g_clearOnGiveBack - 1);
  std::memcpy(g_clearOnGiveBack, text.data(), n);
  g_clearOnGiveBack[n] = 0;
}

// Raw mode, except that the terminal's suspend key (Ctrl-Z) still stops the program, as
// in other full-screen programs: the line discipline sends SIGTSTP for it, and OnTstp
// gives the terminal back before the stop. Ctrl-C and Ctrl-\ stay keys. Only under a
// shell with job control (it gives each job a process group of its own): started without
// one (tmux new-session kademgr, ssh host kademgr) nobody could bring the program back, so
// Ctrl-Z stays a key that does nothing there.
void SuspendKeyOnly(int fd) {
  if (getpgrp() == getsid(0)) return;
  struct termios t;
  if (tcgetattr(fd, &t) != 0) return;
  t.c_lflag |= ISIG;
  t.c_cc[VINTR] = _POSIX_VDISABLE;
  t.c_cc[VQUIT] = _POSIX_VDISABLE;
  if (t.c_cc[VSUSP] == _POSIX_VDISABLE) t.c_cc[VSUSP] = 0x1A;
  tcsetattr(fd, TCSANOW, &t);
}

// Why the terminal cannot be taken over, as "PROGRAM: TEXT" on stderr, named as the sysop
// started the program.
void StartFailure(const char* text) { std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text); }

// BIOS colour numbers have red and blue the other way round from ANSI.
int BiosToAnsi(int c) { return (c & 8) | ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2); }

std::string Capability(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  return HasCapability(s) ? std::string(s) : std::string();
}

// The capabilities of the terminal set up by newterm.
FrameCapabilities TerminalCapabilities() {
  FrameCapabilities c;
  c.cup = Capability("cup");
  c.cuf = Capability("cuf");
  c.cub = Capability("cub");
  c.cuf1 = Capability("cuf1");
  c.cub1 = Capability("cub1");
  c.cud1 = Capability("cud1");
  c.cuu1 = Capability("cuu1");
  c.hpa = Capability("hpa");
  c.vpa = Capability("vpa");
  c.cr = Capability("cr");
  c.ech = Capability("ech");
  c.bce = tigetflag(const_cast<char*>("bce")) > 0;
  c.setaf = Capability("setaf");
  c.setab = Capability("setab");
  c.sgr0 = Capability("sgr0");
  c.bold = Capability("bold");
  c.rev = Capability("rev");
  c.smul = Capability("smul");
  c.civis = Capability("civis");
  c.cnorm = Capability("cnorm");
  c.cvvis = Capability("cvvis");
  c.clear = Capability("clear");
  if (c.clear.empty()) c.clear = "\x1b[H\x1b[J";
  return c;
}

// Unchanged cells sent again instead of a cursor move, at most (a move takes 4 bytes or more).
constexpr int kRewriteAtMost = 3;
// What a move along a row takes, about, when a run of blanks is weighed against erasing it.
constexpr size_t kMoveBytes = 4;

}  // namespace

struct CursesTerminal::Impl {
  SCREEN* scr = nullptr;
  FILE* out = nullptr;
  FILE* in = nullptr;
  int fd = -1;
  bool ownFd = false;
  FILE* heldStderr = nullptr;
  int savedStderr = -1;
  std::unique_ptr<FrameWriter> writer;
  std::string glyphs[256];    // what each CP437 character is sent as
  bool skipLastCell = false;  // the bottom right cell would scroll the screen
};

CursesTerminal::CursesTerminal() : impl_(std::make_unique<Impl>()) {
  int esc = 25;
  if (const char* e = std::getenv("ESCDELAY")) {
    // Text that is no number gives 0 and so keeps the default of 25; 1 to 4999 are taken.
    int v = std::atoi(e);
    if (v > 0 && v < 5000) esc = v;
  }
  decoder_ = InputDecoder(esc);
}

CursesTerminal::~CursesTerminal() { Stop(); }

uint64_t CursesTerminal::NowMs() const {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::tm CursesTerminal::LocalTime() const {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

void CursesTerminal::ReadSize(int& w, int& h) const {
  struct winsize ws {};
  if (ioctl(impl_->fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    w = ws.ws_col;
    h = ws.ws_row;
  } else {
    w = 80;
    h = 25;
  }
}

void CursesTerminal::Start() {
  if (started_) return;
  Impl& d = *impl_;
  d.fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  d.ownFd = d.fd >= 0;
  if (d.fd < 0) {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
      d.fd = STDOUT_FILENO;
    } else {
      StartFailure("no terminal to run full-screen on (start it in a terminal)");
      Halt(1);
    }
  }
  g_ttyFd = d.fd;
  if (tcgetattr(d.fd, &g_savedTermios) == 0) g_haveSaved = true;
  d.out = fdopen(dup(d.fd), "w");
  d.in = fdopen(dup(d.fd), "r");
  const char* term = std::getenv("TERM");
  d.scr = newterm(term && *term ? term : "xterm", d.out, d.in);
  if (!d.scr) d.scr = newterm("xterm", d.out, d.in);
  if (!d.scr) {
    StartFailure("the terminal type is not known (set TERM)");
    Halt(1);
  }
  set_term(d.scr);
  const char* cup = tigetstr(const_cast<char*>("cup"));
  if (cup == nullptr || cup == reinterpret_cast<char*>(-1)) {
    endwin();
    delscreen(d.scr);
    d.scr = nullptr;
    StartFailure("this terminal cannot place the cursor; a full-screen program needs one (set TERM)");
    Halt(1);
  }
  FrameCapabilities caps = TerminalCapabilities();
  PrepareClearOnGiveBack(caps.clear);
  const char* cs = nl_langinfo(CODESET);
  unicode_ = cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
  d.writer = std::make_unique<FrameWriter>(std::move(caps));
  for (int c = 0; c < 256; ++c) {
    const char byte = static_cast<char>(c);
    d.glyphs[c] = unicode_ ? codepage::Cp437ToUtf8(std::string_view(&byte, 1))
                           : std::string(1, AsciiStandIn(static_cast<uint8_t>(c)));
  }
  d.skipLastCell = tigetflag(const_cast<char*>("am")) > 0 && tigetflag(const_cast<char*>("xenl")) <= 0;
  if (has_colors()) {
    start_color();
    colors_ = COLORS >= 16 ? 16 : COLORS >= 8 ? 8 : 0;
  } else {
    colors_ = 0;
  }
  if (std::getenv("NO_COLOR") && *std::getenv("NO_COLOR")) colors_ = 0;

  if (g_pipeRead < 0) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
      g_pipeRead = fds[0];
      g_pipeWrite = fds[1];
    }
  }
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnWinch;
  sigaction(SIGWINCH, &sa, nullptr);
  sa.sa_handler = OnTstp;
  sigaction(SIGTSTP, &sa, nullptr);
  sa.sa_handler = OnCont;
  sigaction(SIGCONT, &sa, nullptr);
  sa.sa_handler = OnFatal;
  sa.sa_flags = static_cast<int>(SA_RESETHAND);
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) sigaction(sig, &sa, nullptr);
  static bool atexitDone = false;
  if (!atexitDone) {
    std::atexit(AtExitRestore);
    atexitDone = true;
  }
  started_ = true;
  TakeOver();
  screen::SetPresenter(this);
}

void CursesTerminal::TakeOver() {
  Impl& d = *impl_;
  set_term(d.scr);
  reset_prog_mode();
  raw();
  noecho();
  nonl();
  SuspendKeyOnly(d.fd);
  def_prog_mode();  // curses sets these modes again when it comes back from endwin
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  curs_set(0);
  leaveok(stdscr, FALSE);
  int w, h;
  ReadSize(w, h);
  resize_term(h, w);
  termW_ = w;
  termH_ = h;
  screen::Screen().Resize(w, h);
  clearok(curscr, TRUE);
  // curses puts the terminal in its screen mode again (the alternate screen after a
  // suspend); the frames are written past it, by Present.
  wnoutrefresh(stdscr);
  doupdate();
  std::fflush(d.out);
  sent_.clear();
  noticeShown_ = false;
  sentW_ = sentH_ = 0;
  WriteAll(d.fd, kMouseOn, sizeof kMouseOn - 1);
  // Lines written to stderr while the screen is up would scribble over it: they wait in a
  // file and are shown when the terminal is given back.
  if (isatty(STDERR_FILENO)) {
    std::fflush(stderr);
    FILE* held = std::tmpfile();
    if (held) {
      d.savedStderr = dup(STDERR_FILENO);
      d.heldStderr = held;
      dup2(fileno(held), STDERR_FILENO);
    }
  }
  g_takenOver = 1;
  active_ = true;
}

void CursesTerminal::GiveBack() {
  if (!active_) return;
  Impl& d = *impl_;
  WriteAll(d.fd, kMouseOff, sizeof kMouseOff - 1);
  ResetAttributes();
  curs_set(1);
  endwin();
  std::fflush(d.out);
  if (g_clearOnGiveBack[0] != 0) WriteAll(d.fd, g_clearOnGiveBack, std::strlen(g_clearOnGiveBack));
  if (d.heldStderr) {
    std::fflush(stderr);
    dup2(d.savedStderr, STDERR_FILENO);
    close(d.savedStderr);
    std::rewind(d.heldStderr);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, d.heldStderr)) > 0) WriteAll(STDERR_FILENO, buf, n);
    std::fclose(d.heldStderr);
    d.heldStderr = nullptr;
    d.savedStderr = -1;
  }
  g_takenOver = 0;
  active_ = false;
}

void CursesTerminal::Stop() {
  if (!started_) return;
  Impl& d = *impl_;
  GiveBack();
  if (keepScreen_) {
    // The rows down to the last one with text, as plain text on the ordinary screen, each
    // byte as the frames show it (so no control byte reaches the terminal raw).
    const screen::ScreenBuffer& s = screen::Screen();
    std::vector<std::string> rows;
    for (int y = 0; y < std::min(termH_, s.height()); ++y) {
      std::string r = s.RowText(y);
      r = r.substr(0, static_cast<size_t>(std::min<int>(termW_, static_cast<int>(r.size()))));
      while (!r.empty() && (r.back() == ' ' || r.back() == 0)) r.pop_back();
      rows.push_back(r);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    std::string out;
    for (const auto& r : rows) {
      for (unsigned char ch : r) out += d.glyphs[ch];
      out += "\r\n";
    }
    WriteAll(d.fd, out.data(), out.size());
    keepScreen_ = false;
  }
  if (screen::CurrentPresenter() == this) screen::SetPresenter(nullptr);
  delscreen(d.scr);
  d.scr = nullptr;
  if (d.out) std::fclose(d.out);
  if (d.in) std::fclose(d.in);
  d.out = d.in = nullptr;
  if (d.ownFd) close(d.fd);
  d.fd = -1;
  g_ttyFd = -1;
  signal(SIGWINCH, SIG_DFL);
  signal(SIGTSTP, SIG_DFL);
  signal(SIGCONT, SIG_DFL);
  started_ = false;
}

void CursesTerminal::Suspend() { GiveBack(); }

void CursesTerminal::Resume() {
  if (active_ || !started_) return;
  TakeOver();
  screen::Screen().MarkAllDirty();
}

bool CursesTerminal::Wait(int timeoutMs, std::vector<InputEvent>& out) {
  Impl& d = *impl_;
  const size_t before = out.size();
  for (;;) {
    int t = timeoutMs;
    int pend = decoder_.PendingTimeout(NowMs());
    if (pend >= 0 && (t < 0 || pend < t)) t = pend;
    struct pollfd fds[3];
    int n = 0;
    fds[n++] = {d.fd, POLLIN, 0};
    if (g_pipeRead >= 0) fds[n++] = {g_pipeRead, POLLIN, 0};
    if (WakeupFd() >= 0) fds[n++] = {WakeupFd(), POLLIN, 0};
    int r = poll(fds, static_cast<nfds_t>(n), t);
    uint64_t now = NowMs();
    if (r < 0 && errno != EINTR) return false;
    bool woke = false;
    if (r > 0) {
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[512];
        ssize_t got = read(d.fd, buf, sizeof buf);
        if (got > 0) {
          decoder_.Feed(std::string_view(buf, static_cast<size_t>(got)), now, out);
        } else if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
          // The terminal went away (hang-up): end as if SIGHUP came.
          Halt(0);
        }
      }
      for (int i = 1; i < n; ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        if (fds[i].fd == g_pipeRead) {
          char buf[64];
          while (read(g_pipeRead, buf, sizeof buf) > 0) {
          }
        } else {
          DrainWakeup();
          woke = true;
        }
      }
    }
    decoder_.Expire(now, out);
    if (g_tstp) {
      g_tstp = 0;
      GiveBack();
      // SIGSTOP rather than the default of SIGTSTP: that one is dropped by the kernel in
      // a process group without job control (a pane of tmux started without a shell).
      raise(SIGSTOP);
      // Here again after SIGCONT.
      TakeOver();
      g_cont = 0;
      g_winch = 1;
    }
    if (g_cont) {
      g_cont = 0;
      if (active_) {
        GiveBack();
        TakeOver();
        g_winch = 1;
      }
    }
    if (g_winch) {
      g_winch = 0;
      int w, h;
      ReadSize(w, h);
      resize_term(h, w);
      termW_ = w;
      termH_ = h;
      clearok(curscr, TRUE);
      sent_.clear();
      noticeShown_ = false;
      out.push_back(InputEvent::Resize(w, h));
    }
    if (!ScreenFits(termW_, termH_)) DropBlindInput(out, before);
    if (out.size() > before || woke) return true;
    if (r == 0 && !decoder_.HasPending()) return false;
    if (r < 0) return false;  // interrupted: let the caller look at the signal flags
  }
}

void CursesTerminal::ResetAttributes() {
  // curses takes the terminal over from here and counts on its plain attributes, and on
  // the cursor hidden as it last set it: the frames show the cursor without curses knowing,
  // and a curs_set(0) of curses would then send nothing.
  FrameWriter& w = *impl_->writer;
  w.Forget(termW_);
  w.SetStyle(CellStyle{});  // with the style not known, all attributes off (sgr0)
  w.ShowCursor(0);
  const std::string reset = w.Take();
  WriteAll(impl_->fd, reset.data(), reset.size());
  w.Forget(termW_);  // curses draws from here
}

void CursesTerminal::ShowSmallTerminalNotice() {
  if (noticeShown_) return;
  ResetAttributes();
  werase(stdscr);
  wattrset(stdscr, A_NORMAL);
  mvwaddstr(stdscr, 0, 0, SmallTerminalNotice(termW_, termH_).c_str());
  curs_set(0);
  wnoutrefresh(stdscr);
  doupdate();
  std::fflush(impl_->out);
  noticeShown_ = true;
  sent_.clear();  // everything is sent again when the terminal has grown
}

CellStyle CursesTerminal::StyleOf(const screen::Cell& c) const {
  const int fg = c.attr & 0x0F, bg = (c.attr >> 4) & 0x07;
  CellStyle style;
  if (colors_ >= 16) {
    style.fg = BiosToAnsi(fg);
    style.bg = BiosToAnsi(bg);
  } else if (colors_ >= 8) {
    if (fg & 8) style.attrs |= CellStyle::kBold;
    style.fg = BiosToAnsi(fg & 7);
    style.bg = BiosToAnsi(bg);
  } else {
    if (bg != 0) style.attrs |= CellStyle::kReverse;
    if (fg & 8) style.attrs |= CellStyle::kBold;
    if ((fg & 7) == 1 && bg == 0) style.attrs |= CellStyle::kUnderline;
  }
  return style;
}

// How many cells from (x, y) on show the same as that one, up to the last of them that
// differs from what the terminal shows (the bottom right cell left out where it is skipped).
int CursesTerminal::BlankRun(const screen::ScreenBuffer& s, int x, int y, int cols) const {
  const screen::Cell c = s.At(x, y);
  int run = 1;
  for (int k = x + 1; k < cols && s.At(k, y) == c; ++k) {
    if (impl_->skipLastCell && y == termH_ - 1 && k == termW_ - 1) break;
    if (!(sent_[static_cast<size_t>(y * sentW_ + k)] == c)) run = k - x + 1;
  }
  return run;
}

// The style a blank at (x, y) of `style` is sent in. Its foreground does not show (unless it
// is underlined or reversed), so it is chosen to save bytes: the one in force where nothing
// else changes, otherwise that of the changed cell after the blanks, whose colour then goes
// in the same sequence as the blanks' background.
CellStyle CursesTerminal::BlankStyle(const screen::ScreenBuffer& s, int x, int y, int cols, CellStyle style,
                                     const CellStyle* inForce) const {
  if (style.attrs & (CellStyle::kReverse | CellStyle::kUnderline)) return style;
  if (inForce != nullptr && inForce->bg == style.bg && inForce->attrs == style.attrs) {
    style.fg = inForce->fg;
    return style;
  }
  for (int k = x + 1; k < cols; ++k) {
    const screen::Cell next = s.At(k, y);
    if (impl_->glyphs[next.ch] == " ") continue;
    const CellStyle after = StyleOf(next);
    if (!(sent_[static_cast<size_t>(y * sentW_ + k)] == next) && after.bg == style.bg && after.attrs == style.attrs)
      style.fg = after.fg;
    break;
  }
  return style;
}

// Whether a cell of row y from column x on differs from what the terminal shows.
bool CursesTerminal::ChangesFrom(const screen::ScreenBuffer& s, int x, int y, int cols) const {
  for (int k = x; k < cols; ++k)
    if (!(sent_[static_cast<size_t>(y * sentW_ + k)] == s.At(k, y))) return true;
  return false;
}

void CursesTerminal::Present() {
  if (!active_) return;
  if (!ScreenFits(termW_, termH_)) {
    ShowSmallTerminalNotice();
    return;
  }
  Impl& d = *impl_;
  FrameWriter& w = *d.writer;
  screen::ScreenBuffer& s = screen::Screen();
  if (sentW_ != s.width() || sentH_ != s.height() || sent_.empty()) {
    sentW_ = s.width();
    sentH_ = s.height();
    sent_.assign(static_cast<size_t>(sentW_ * sentH_), screen::Cell{0, 0xFF});
    s.MarkAllDirty();
    w.Forget(termW_);
    w.Clear();
  }
  const int rows = std::min(termH_, s.height()), cols = std::min(termW_, s.width());
  for (int y = 0; y < rows; ++y) {
    if (!s.RowDirty(y)) continue;
    for (int x = 0; x < cols; ++x) {
      if (d.skipLastCell && y == termH_ - 1 && x == termW_ - 1) continue;
      screen::Cell c = s.At(x, y);
      screen::Cell& old = sent_[static_cast<size_t>(y * sentW_ + x)];
      if (c == old) continue;
      old = c;
      const CellStyle style = StyleOf(c);
      // A few unchanged cells just before, of the style in force, are sent again rather
      // than moved over, which would take more bytes.
      if (w.Row() == y && w.Column() < x && x - w.Column() <= kRewriteAtMost) {
        bool cheaper = true;
        for (int g = w.Column(); g < x && cheaper; ++g) {
          const screen::Cell& between = sent_[static_cast<size_t>(y * sentW_ + g)];
          cheaper = w.StyleIs(StyleOf(between)) && d.glyphs[between.ch].size() == 1;
        }
        for (int g = w.Column(); g < x && cheaper; ++g) w.Put(d.glyphs[sent_[static_cast<size_t>(y * sentW_ + g)].ch]);
      }
      w.MoveTo(x, y);
      const bool blank = d.glyphs[c.ch] == " ";
      w.SetStyle(blank ? BlankStyle(s, x, y, cols, style, w.StyleInForce()) : style);
      if (blank) {
        const int run = BlankRun(s, x, y, cols);
        if (run > 1) {
          const size_t cost = w.EraseCost(run);
          if (cost > 0 && cost + (ChangesFrom(s, x + run, y, cols) ? kMoveBytes : 0) < static_cast<size_t>(run)) {
            // A run of blanks: erased in the colour in force, the cursor staying.
            w.Erase(run);
            for (int k = 1; k < run; ++k) sent_[static_cast<size_t>(y * sentW_ + x + k)] = c;
            x += run - 1;
            continue;
          }
        }
      }
      w.Put(d.glyphs[c.ch]);
    }
  }
  s.ClearDirty();
  const bool cursorOn = s.cursorVisible() && s.cursorX() < cols && s.cursorY() < rows;
  if (cursorOn) w.MoveTo(s.cursorX(), s.cursorY());
  w.ShowCursor(cursorOn ? (s.cursorBlock() ? 2 : 1) : 0);
  // The whole frame in one write.
  if (!w.Bytes().empty()) {
    const std::string frame = w.Take();
    WriteAll(d.fd, frame.data(), frame.size());
  }
}

// Goes past curses straight to the terminal; after Stop `fd` is -1 and nothing is sent.
void CursesTerminal::Bell() {
  if (impl_->fd >= 0) WriteAll(impl_->fd, "\a", 1);
}

}  // namespace kade::term
