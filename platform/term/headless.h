// The headless back end for tests: the screen lives in memory, input comes from a script
// of keys, mouse events, resizes, pauses and test actions, and the clock stands still
// unless the script moves it. Below 80 x 24 it shows the one-line notice of terminal.h, as
// the real back end does. When the script runs out while the program still waits for
// input, Wait throws ScriptEnded so a test never hangs.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/term/terminal.h"

namespace kade::term {

class ScriptEnded : public std::runtime_error {
 public:
  ScriptEnded() : std::runtime_error("the headless terminal's input script ran out") {}
};

class HeadlessTerminal : public Terminal {
 public:
  explicit HeadlessTerminal(int width = 80, int height = 25, int colors = 16);
  ~HeadlessTerminal() override;

  // ---- The script, consumed one step per Wait ----
  void Key(uint16_t keyCode, uint8_t charCode = 0, uint8_t shift = 0);
  // Each CP437 byte as a typed character.
  void Type(std::string_view text);
  // Press and release of a button (0 left, 1 middle, 2 right) at a 0-based cell.
  void Click(int x, int y, int button = 0);
  void Mouse(MouseReport::Action action, int x, int y, int button = 0);
  void ResizeTo(int width, int height);
  // Time passes without input: Wait times out (the program goes idle) and the clock moves.
  void Pause(int ms = 1000);
  // Runs `action` when the program next waits for input (after the screen was shown).
  void Then(std::function<void()> action);
  size_t Remaining() const { return script_.size(); }

  // ---- What the terminal shows (updated by Present) ----
  // Row y as UTF-8 text (CP437 glyphs), and the whole screen as lines joined by '\n'.
  std::string Row(int y) const;
  std::string Text() const;
  bool Shows(std::string_view utf8) const { return Text().find(utf8) != std::string::npos; }
  screen::Cell CellAt(int x, int y) const;
  // Cells sent by all Present calls so far, and by the last one.
  uint64_t cellsSent() const { return cellsSent_; }
  uint64_t lastCellsSent() const { return lastCellsSent_; }
  int presents() const { return presents_; }
  int bells() const { return bells_; }
  bool started() const { return started_; }
  int suspends() const { return suspends_; }

  // ---- Terminal ----
  void Start() override;
  void Stop() override;
  void Suspend() override;
  void Resume() override;
  bool Wait(int timeoutMs, std::vector<InputEvent>& out) override;
  // True when the script's next step is input (a key, a click, a resize): actions and
  // pauses belong to the moments the program waits, so a job polling meanwhile sees none.
  bool InputPending() override;
  void Present() override;
  bool Fits() const override { return ScreenFits(width_, height_); }
  int Colors() const override { return colors_; }
  uint64_t NowMs() const override { return nowMs_; }
  std::tm LocalTime() const override;
  void Bell() override { ++bells_; }

  // The fixed wall clock shown by LocalTime at NowMs() == 0.
  void SetClock(int year, int month, int day, int hour, int minute, int second);

 private:
  struct Step {
    enum Kind { kInput, kPause, kAction } kind;
    InputEvent event;
    int ms = 0;
    std::function<void()> action;
  };
  // Below the smallest size the terminal shows the notice, as the real one does.
  void ShowSmallTerminalNotice();

  std::deque<Step> script_;
  int width_, height_, colors_;
  std::vector<screen::Cell> shown_;
  int shownW_ = 0, shownH_ = 0;
  uint64_t nowMs_ = 0;
  std::tm clock_{};
  uint64_t cellsSent_ = 0, lastCellsSent_ = 0;
  int presents_ = 0, bells_ = 0, suspends_ = 0;
  bool started_ = false;
  bool noticeShown_ = false;
};

}  // namespace kade::term
