// A program running in a private tmux server (its own socket, no configuration file) in a
// fixed window, 80 x 25 unless a test asks for another size; the screen is read by polling, never by sleeping a fixed
// time.
#pragma once

#include <string>
#include <string_view>

namespace kade::test {

class TmuxSession {
 public:
  // Whether tmux can be run here; tests skip without it.
  static bool Available();
  // Starts `command` (a shell command line) in `dir` in a window of width x height; when it
  // ends, the pane prints "EXIT=<code>" and stays open.
  TmuxSession(const std::string& dir, const std::string& command, int width = 80, int height = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // The visible screen, rows joined by '\n'.
  std::string Screen() const;
  // The same with the colours and attributes, as escape sequences (capture-pane -e).
  std::string ScreenWithColours() const;
  // Polls the screen until it holds text (true) or timeoutMs passes (false).
  bool WaitFor(std::string_view text, int timeoutMs = 15000) const;
  // Row y of the screen.
  std::string Row(int y) const;
  // Polls until row y holds text.
  bool WaitForRow(int y, std::string_view text, int timeoutMs = 15000) const;
  // Polls until the screen no longer holds text.
  bool WaitGone(std::string_view text, int timeoutMs = 15000) const;
  // Polls until the cursor shows (true) or is hidden (false), as the program last told the
  // terminal.
  bool WaitForCursor(bool shown, int timeoutMs = 15000) const;
  // tmux key names ("Enter", "Escape", "M-x", "F10").
  void Keys(const std::string& keys) const;
  // Bytes typed as they are (escape sequences such as mouse reports).
  void Literal(const std::string& bytes) const;
  // Resizes the window (the program sees SIGWINCH).
  void Resize(int width, int height) const;
  // A left click on a 0-based cell, as an SGR mouse report.
  void Click(int x, int y) const;
  // The exit code printed after the program ended, or -1 when it has not ended within
  // timeoutMs.
  int ExitCode(int timeoutMs = 15000) const;

 private:
  std::string Run(const std::string& args) const;
  std::string socket_;
};

}  // namespace kade::test
