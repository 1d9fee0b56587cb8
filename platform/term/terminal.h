// A terminal back end: takes over the terminal, shows the screen buffer by sending only
// what changed, and waits for input. Two back ends: the ncursesw one for real use
// (curses_terminal.h) and a headless one for tests (headless.h).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/screen/screen.h"
#include "platform/term/input.h"

namespace kade::term {

// The smallest terminal the screen is shown on. A smaller one shows SmallTerminalNotice on
// its first row instead of a cut-off screen, and keys and mouse events typed blind on it
// are dropped, all but the way out, Alt-X (the framework ends the program with it); the
// screen comes back when the terminal grows.
constexpr int kMinColumns = 80, kMinRows = 24;
inline bool ScreenFits(int columns, int rows) { return columns >= kMinColumns && rows >= kMinRows; }
// The notice for a terminal of columns x rows, cut to its width.
std::string SmallTerminalNotice(int columns, int rows);
// Removes the key and mouse events from out, starting at index from (resizes and Alt-X
// stay).
void DropBlindInput(std::vector<InputEvent>& out, size_t from);

class Terminal : public screen::Presenter {
 public:
  ~Terminal() override = default;

  // Takes over the terminal (raw mode, mouse reporting) and sizes the screen buffer.
  virtual void Start() = 0;
  // Gives the terminal back as it was. Safe to call twice.
  virtual void Stop() = 0;
  // Around a DOS shell: Suspend gives the terminal back, Resume takes it over again and
  // repaints everything.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;

  // Waits up to timeoutMs (-1: without limit) for input, a resize or a wake-up of the run
  // time (a signal); appends what arrived. Returns false when it timed out with nothing.
  virtual bool Wait(int timeoutMs, std::vector<InputEvent>& out) = 0;

  // Whether a Wait(0) may find input: a long job asks before it polls for the sysop's
  // keys. The real back ends simply look (true); the headless one answers from its script.
  virtual bool InputPending() { return true; }

  // Sends the cells of the screen buffer that changed since the last call.
  void Present() override = 0;

  // Whether the terminal is at least the smallest size: false while it shows the notice.
  virtual bool Fits() const = 0;

  // Colours the terminal can show: 16, 8, or 0 (monochrome).
  virtual int Colors() const = 0;
  // Whether the terminal shows UTF-8 (line-drawing glyphs); ASCII stand-ins otherwise.
  virtual bool Unicode() const { return true; }

  // Milliseconds of a monotonic clock, and the local time for the clock view.
  virtual uint64_t NowMs() const = 0;
  virtual std::tm LocalTime() const = 0;

  // Rings the bell (the speaker's signal).
  virtual void Bell() = 0;

  // Asks Stop to leave the text of the screen on the terminal's ordinary screen (a notice
  // written at the end, such as the run-time error notice, stays readable).
  virtual void KeepScreenOnStop() {}
};

}  // namespace kade::term
