/*
 * Drives a terminal program by shelling out to tmux: each action on a session and each look at its
 * screen is one command line passed to Run, and the socket name is the only state kept between
 * them. The constructor makes the program's exit status appear as screen text, which ExitCode
 * later polls for and parses. Sending keys does not wait for the program to react, so callers wait
 * for a visible effect before relying on it.
 */
#include "tests/e2e/tmux.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace kade::test {

namespace {

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    // A single quote cannot stand inside single quotes, so it closes the string, adds an escaped
    // quote and reopens it: a'b becomes 'a'\''b'.
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

}  // namespace

bool TmuxSession::Available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(const std::string& dir, const std::string& command, int width, int height) {
  static int counter = 0;
  // Process id plus counter keeps parallel test processes and successive sessions on separate
  // servers.
  socket_ = "kade-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  // The sleep keeps the pane open; without it the session would end with the program and leave no
  // screen to read.
  std::string inner = command + "; echo EXIT=$?; sleep 600";
  Run("new-session -d -x " + std::to_string(width) + " -y " + std::to_string(height) + " -c " + Quote(dir) + " " +
      Quote(inner));
}

TmuxSession::~TmuxSession() { Run("kill-server"); }

std::string TmuxSession::Run(const std::string& args) const {
  std::string cmd = "tmux -L " + socket_ + " -f /dev/null " + args + " 2>/dev/null";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
}

std::string TmuxSession::Screen() const { return Run("capture-pane -p -t 0"); }
std::string TmuxSession::ScreenWithColours() const { return Run("capture-pane -e -p -t 0"); }

bool TmuxSession::WaitFor(std::string_view text, int timeoutMs) const {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (Screen().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  // One last look, for text that arrived during the final sleep.
  return Screen().find(text) != std::string::npos;
}

std::string TmuxSession::Row(int y) const {
  std::string screen = Screen();
  size_t p = 0;
  for (int i = 0; i < y; ++i) {
    p = screen.find('\n', p);
    if (p == std::string::npos) return {};
    ++p;
  }
  // On a last row without a newline, npos - p is still large enough for substr to run to the end.
  return screen.substr(p, screen.find('\n', p) - p);
}

bool TmuxSession::WaitForRow(int y, std::string_view text, int timeoutMs) const {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  do {
    if (Row(y).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

bool TmuxSession::WaitGone(std::string_view text, int timeoutMs) const {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (Screen().find(text) == std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  return false;
}

bool TmuxSession::WaitForCursor(bool shown, int timeoutMs) const {
  const std::string want = shown ? "1\n" : "0\n";
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  do {
    if (Run("display-message -p -t 0 '#{cursor_flag}'") == want) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

void TmuxSession::Keys(const std::string& keys) const { Run("send-keys -t 0 " + keys); }

// With -l tmux types "Enter" as five letters instead of pressing the key.
void TmuxSession::Literal(const std::string& bytes) const { Run("send-keys -t 0 -l " + Quote(bytes)); }

void TmuxSession::Resize(int width, int height) const {
  Run("resize-window -t 0 -x " + std::to_string(width) + " -y " + std::to_string(height));
}

void TmuxSession::Click(int x, int y) const {
  // SGR reports count cells from 1, so Click(21, 0) sends 22;1, first as press (M), then as
  // release (m).
  std::string at = std::to_string(x + 1) + ";" + std::to_string(y + 1);
  Literal("\x1b[<0;" + at + "M\x1b[<0;" + at + "m");
}

int TmuxSession::ExitCode(int timeoutMs) const {
  if (!WaitFor("EXIT=", timeoutMs)) return -1;
  std::string s = Screen();
  size_t p = s.find("EXIT=");
  // Skips the five characters of "EXIT="; atoi stops at the line's end.
  return std::atoi(s.c_str() + p + 5);
}

}  // namespace kade::test
