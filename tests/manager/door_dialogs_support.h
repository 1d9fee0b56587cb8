// The manager on the headless terminal over a door tree on drive C: (KADE_DRIVES), for the
// tests of the configuration and layout dialogs: every default path of KADE.CFG exists and
// holds a file, KADE.CFG has the defaults, and the speaker records.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "door/controlfile.h"
#include "platform/dos/dos.h"
#include "platform/runtime/runtime.h"
#include "platform/screen/speaker.h"
#include "tests/manager/frame_test_support.h"

namespace kade::test {

// A door file that cannot be written when a dialog's OK saves it: read-only, or the disk
// full; the run-time error code that ends the program.
struct UnwritableCase {
  const char* what;
  bool readOnly;
  uint16_t code;
};
inline const UnwritableCase kUnwritableCases[] = {{"ReadOnlyFile", true, 5}, {"FullDisk", false, 101}};

class DoorDialogTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    TheConfig().logFile = ConfigRecord{}.logFile;
    TheControl() = ControlRecord{};
    root = dir.File("c");
    for (const char* folder : {"RA/BIN", "RA/KADEDOOR", "RA/MSGBASE", "RA/NETMAIL", "RA/LOG", "RA/EMPTY"})
      std::filesystem::create_directories(root + "/" + folder);
    WriteFile(root + "/RA/BIN/RA.EXE", "MZ");
    WriteFile(root + "/RA/KADEDOOR/MAIN.ANS", "menu");
    WriteFile(root + "/RA/MSGBASE/MSGTXT.BBS", "");
    WriteFile(root + "/RA/NETMAIL/1.MSG", "");
    WriteFile(root + "/RA/LOG/BBS.LOG", kLog);
    dos::SetDriveMap("C=" + root);
    screen::SetSpeaker(&speaker);
  }
  void TearDown() override {
    FrameTest::TearDown();
    screen::SetSpeaker(nullptr);
    dos::SetDriveMap("");
  }

  // The manager with its about box closed; the speaker's record starts after it.
  void Start() {
    App();
    term.Then([this] { speaker.events.clear(); });
  }
  // How often the refusal tone (220 Hz for 200 ms) and a Beep blip (the speaker switched
  // on 100 times at 1000 or 440 Hz) sounded.
  int Tones() const {
    int n = 0;
    const auto& e = speaker.events;
    for (size_t i = 0; i + 1 < e.size(); ++i)
      if (e[i].kind == screen::RecordingSpeaker::Event::kSound && e[i].value == 220 &&
          e[i + 1].kind == screen::RecordingSpeaker::Event::kDelay && e[i + 1].value == 200)
        ++n;
    return n;
  }
  int Blips(unsigned hz) const {
    int n = 0;
    for (const auto& e : speaker.events)
      if (e.kind == screen::RecordingSpeaker::Event::kSound && e.value == hz) ++n;
    return n / 100;
  }
  // Ctrl-Y empties the focused input line, then the text is typed.
  void Retype(std::string_view text) {
    term.Key(tv::CtrlCode('Y'), 0x19);
    term.Type(text);
  }
  // Runs the queued keys to the end, the disk full when `c` says so, and expects them to end
  // with run-time error c.code.
  void ExpectRunTimeError(const UnwritableCase& c) {
    try {
      std::unique_ptr<FileSizeLimit> full;
      if (!c.readOnly) full = std::make_unique<FileSizeLimit>(10);
      RunToQuit();
      ADD_FAILURE() << "no run-time error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), c.code);
    }
  }
  // The lines of a DOS text file.
  static std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> out;
    std::string text = ReadFile(path);
    for (size_t pos = 0; pos < text.size();) {
      size_t end = text.find("\r\n", pos);
      if (end == std::string::npos) end = text.size();
      out.push_back(text.substr(pos, end - pos));
      pos = end + 2;
    }
    return out;
  }

  static constexpr const char* kLog = "> 24 Dec 10:00 a caller logged on\r\n";
  std::string root;
  screen::RecordingSpeaker speaker;
};

}  // namespace kade::test
