// The manager's start-up rules: the resource file check, the configuration, the string
// list, and the stops for missing or damaged resource files. Each case that may stop runs
// in a child process.
#include "manager/startup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "manager/resources.h"
#include "platform/runtime/runtime.h"
#include "tests/support/test_support.h"
#include "tv/resfile.h"
#include "tv/strlist.h"

namespace kade {
namespace {

using test::Exists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

std::string BuiltTvrBytes() { return ReadFile(test::BinDir() + "/KADEMGR.TVR"); }

// Runs the start-up in this (child) process the way main does, and ends with its exit code;
// 0 also when start-up went through and the strings are there.
[[noreturn]] void StartAndExit(StartupMode mode) {
  CloseResources();  // the parent may have them open
  int code = RunProgram([&] {
    ManagerStartup(mode);
    return Str(1301).empty() ? 3 : 0;
  });
  std::exit(code);
}

// A resource file holding a string list under another name only.
std::string TvrWithoutStrings() {
  tv::RegisterStringListType();
  auto mem = std::make_unique<tv::TMemoryStream>();
  tv::TMemoryStream* image = mem.get();
  tv::TResourceFile file(std::move(mem), tv::ResourceMode::kBuild);
  tv::TStrListMaker texts;
  texts.Put(1301, "~A~bout...");
  file.Put(&texts, "Texts");
  file.Flush();
  return image->data();
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_.ChangeInto(); }
  TempDir dir_;
};

TEST_F(StartupTest, WithTheResourceFileTheConfigurationIsCreatedAndTheStringsOpen) {
  WriteFile(dir_.File("KADEMGR.TVR"), BuiltTvrBytes());
  EXPECT_EXIT(StartAndExit(StartupMode::kFullScreen), ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(Exists(dir_.File("KADE.CFG")));
}

TEST_F(StartupTest, TheResourceFileNameIsCaseBlind) {
  WriteFile(dir_.File("kademgr.tvr"), BuiltTvrBytes());
  test::WriteDoorConfig(dir_.path());
  EXPECT_EXIT(StartAndExit(StartupMode::kBatch), ::testing::ExitedWithCode(0), "");
}

TEST_F(StartupTest, WithoutTheResourceFileThreeLinesAndNothingTouched) {
  // Full-screen: the lines go to the terminal and the program ends with exit code 0.
  std::string out = dir_.File("out.txt");
  EXPECT_EXIT(
      {
        if (std::freopen(out.c_str(), "w", stdout) == nullptr) std::exit(9);
        StartAndExit(StartupMode::kFullScreen);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile(out), "KADEMGR.TVR not Found !!!\n\nPlease correct !!!\n");
  // A batch command says the same on stderr and fails.
  EXPECT_EXIT(StartAndExit(StartupMode::kBatch), ::testing::ExitedWithCode(1),
              "^KADEMGR.TVR not Found !!!\n\nPlease correct !!!\n$");
  EXPECT_FALSE(Exists(dir_.File("KADE.CFG")));
}

// A batch command in a folder that is not a door's (a crontab without its cd): refused,
// and nothing is left there; the full-screen program still makes a new door's KADE.CFG.
TEST_F(StartupTest, ABatchCommandWithoutKadeCfgIsRefusedAndCreatesNothing) {
  WriteFile(dir_.File("KADEMGR.TVR"), BuiltTvrBytes());
  EXPECT_EXIT(StartAndExit(StartupMode::kBatch), ::testing::ExitedWithCode(1),
              "^kademgr: no KADE.CFG here: run it in the door's folder\n$");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1) << "KADEMGR.TVR alone";
}

// An installed copy (PREFIX/share/kadedoor beside PREFIX/bin) is named with the command
// that copies it, quoted for the shell; without one there is no such line.
TEST_F(StartupTest, AnInstalledResourceFileIsNamedWithTheCommandThatCopiesIt) {
  const std::string prefix = dir_.File("it's here");
  std::filesystem::create_directories(prefix + "/bin");
  EXPECT_EQ(ResourceCopyHint(prefix + "/bin/"), "");
  std::filesystem::create_directories(prefix + "/share/kadedoor");
  EXPECT_EQ(ResourceCopyHint(prefix + "/bin/"), "");
  WriteFile(prefix + "/share/kadedoor/KADEMGR.TVR", BuiltTvrBytes());
  const std::string real = std::filesystem::canonical(prefix + "/share/kadedoor/KADEMGR.TVR").string();
  std::string quoted;
  for (char c : real) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  EXPECT_EQ(ResourceCopyHint(prefix + "/bin/"), "Copy the installed one with: cp '" + quoted + "' .");
}

TEST_F(StartupTest, AResourceFileOnThePathDoesNotCount) {
  std::filesystem::create_directory(dir_.File("bin"));
  WriteFile(dir_.File("bin/KADEMGR.TVR"), BuiltTvrBytes());
  EXPECT_EXIT(
      {
        setenv("PATH", dir_.File("bin").c_str(), 1);
        StartAndExit(StartupMode::kBatch);
      },
      ::testing::ExitedWithCode(1), "KADEMGR.TVR not Found !!!");
}

TEST_F(StartupTest, ADamagedResourceFileStopsWithTheStreamErrorLine) {
  std::string good = BuiltTvrBytes();
  std::string badSignature = good;
  badSignature[3] = 'X';
  struct Case {
    const char* what;
    std::string bytes;
    const char* line;
  };
  const Case cases[] = {
      {"cut in half", good.substr(0, good.size() / 2), "Error in stream: Code = -3 Info = 0\n"},
      {"cut by one byte", good.substr(0, good.size() - 1), "Error in stream: Code = -3 Info = 0\n"},
      {"wrong signature", badSignature, "Error in stream: Code = -2 Info = 0\n"},
      {"empty", "", "Error in stream: Code = -3 Info = 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir_.File("KADEMGR.TVR"), c.bytes);
    test::WriteDoorConfig(dir_.path());
    EXPECT_EXIT(StartAndExit(StartupMode::kBatch), ::testing::ExitedWithCode(1), c.line);
  }
}

TEST_F(StartupTest, AResourceFileWithoutStringsStopsWithItsMessage) {
  WriteFile(dir_.File("KADEMGR.TVR"), TvrWithoutStrings());
  test::WriteDoorConfig(dir_.path());
  EXPECT_EXIT(StartAndExit(StartupMode::kBatch), ::testing::ExitedWithCode(kNoStringListExitCode),
              "^KADEMGR.TVR holds no string list !!!\n\nPlease install the KADEMGR.TVR that came with this "
              "version !!!\n$");
}

}  // namespace
}  // namespace kade
