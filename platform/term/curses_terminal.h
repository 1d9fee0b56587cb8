// The ncursesw back end: talks to /dev/tty (so redirected standard streams do not break
// the screen), raw mode, xterm mouse reporting in SGR form (1000/1002/1006), our own key
// decoder with a short Esc timeout (ESCDELAY overrides it), 16 colours (8 colours: bright
// foreground as bold; none: monochrome), each frame written at once by FrameWriter, resize
// through SIGWINCH, suspend on SIGTSTP (the terminal's suspend key, Ctrl-Z, sends it) and
// set-up again on SIGCONT. The terminal is given
// back on every way out: Stop, the destructor, process exit, and the fatal signals.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/term/frame_writer.h"
#include "platform/term/terminal.h"

namespace kade::term {

class CursesTerminal : public Terminal {
 public:
  CursesTerminal();
  ~CursesTerminal() override;

  // Halts with exit code 1 and a message on stderr when there is no terminal, its type is
  // unknown, or it cannot place the cursor.
  void Start() override;
  void Stop() override;
  void Suspend() override;
  void Resume() override;
  bool Wait(int timeoutMs, std::vector<InputEvent>& out) override;
  void Present() override;
  bool Fits() const override { return ScreenFits(termW_, termH_); }
  int Colors() const override { return colors_; }
  bool Unicode() const override { return unicode_; }
  uint64_t NowMs() const override;
  std::tm LocalTime() const override;
  void Bell() override;
  void KeepScreenOnStop() override { keepScreen_ = true; }

 private:
  void TakeOver();
  void GiveBack();
  void ReadSize(int& w, int& h) const;
  // How a cell's colours look on this terminal.
  CellStyle StyleOf(const screen::Cell& c) const;
  int BlankRun(const screen::ScreenBuffer& s, int x, int y, int cols) const;
  bool ChangesFrom(const screen::ScreenBuffer& s, int x, int y, int cols) const;
  CellStyle BlankStyle(const screen::ScreenBuffer& s, int x, int y, int cols, CellStyle style,
                       const CellStyle* inForce) const;
  // Plain attributes on the terminal before curses writes to it itself.
  void ResetAttributes();
  // Below the smallest size: the one-line notice instead of the screen.
  void ShowSmallTerminalNotice();

  struct Impl;
  std::unique_ptr<Impl> impl_;
  int colors_ = 16;
  bool unicode_ = true;
  bool started_ = false;
  bool active_ = false;  // the terminal is in our modes now
  bool keepScreen_ = false;
  std::vector<screen::Cell> sent_;
  int sentW_ = 0, sentH_ = 0;
  int termW_ = 80, termH_ = 25;
  bool noticeShown_ = false;
  InputDecoder decoder_;
};

}  // namespace kade::term
