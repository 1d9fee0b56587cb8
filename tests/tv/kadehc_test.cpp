// The help compiler, run as the build runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/support/test_support.h"

namespace {

using kade::test::BinDir;
using kade::test::Exists;
using kade::test::TempDir;
using kade::test::WriteFile;

// Runs the built kadehc program through a shell and checks its exit code, its merged output and
// the files it leaves behind. Each test writes a small help source into a temporary directory,
// hands the paths to Kadehc and judges the ToolRun that comes back. The tests expect 0 for
// success, 1 for a source that is refused and 2 for a wrong command line.
struct ToolRun {
  int exitCode;
  std::string output;  // stdout and stderr
};

// The arguments reach the shell unquoted, so it splits them at spaces. The exit code stays -1 if
// the pipe cannot be opened or the shell ends by a signal, which matches none of the expected
// codes.
ToolRun Kadehc(const std::string& args) {
  std::string command = BinDir() + "/kadehc " + args + " 2>&1";
  ToolRun run{-1, ""};
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return run;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) run.output.append(buf, n);
  // Reading to the end comes first: pclose waits for the tool, which could otherwise be stopped by
  // a full or closed pipe.
  int status = pclose(p);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(Kadehc, CompilesAndDumpsWithReferencesMarked) {
  TempDir dir;
  WriteFile(dir.File("h.txt"), ".topic A=0\n Title\nSee {the other:B}.\n.topic B=3\nOther text.\n");
  ToolRun compile = Kadehc(dir.File("h.txt") + " " + dir.File("H.HLP") + " --require 0,3");
  ASSERT_EQ(compile.exitCode, 0) << compile.output;
  ToolRun dump = Kadehc("--dump " + dir.File("H.HLP") + " 40");
  ASSERT_EQ(dump.exitCode, 0) << dump.output;
  // The reference to B is dumped with B's context number, 3, behind the braces.
  EXPECT_EQ(dump.output, "=== context 0\nTitle\nSee {the other}3.\n=== context 3\nOther text.\n");
}

TEST(Kadehc, TheHeaderNamesEachTopicByItsFirstContext) {
  TempDir dir;
  WriteFile(dir.File("h.txt"), ".topic Intro=0\nText.\n.topic Shared=17,23\nMore.\n");
  ToolRun compile =
      Kadehc(dir.File("h.txt") + " " + dir.File("H.HLP") + " --require 0,17,23 --header " + dir.File("h_contexts.h"));
  ASSERT_EQ(compile.exitCode, 0) << compile.output;
  const std::string header = kade::test::ReadFile(dir.File("h_contexts.h"));
  EXPECT_NE(header.find("inline constexpr uint16_t hcIntro = 0;\n"), std::string::npos) << header;
  EXPECT_NE(header.find("inline constexpr uint16_t hcShared = 17;\n"), std::string::npos) << header;
  // 23 is the second context of Shared. The search covers the whole header, so these digits may
  // not occur anywhere in it.
  EXPECT_EQ(header.find("23"), std::string::npos) << header;
  // --header without a file name is a usage error.
  EXPECT_EQ(Kadehc(dir.File("h.txt") + " " + dir.File("H.HLP") + " --header").exitCode, 2);
}

TEST(Kadehc, AMissingContextOrAnErrorWritesNothing) {
  TempDir dir;
  WriteFile(dir.File("h.txt"), ".topic A=0\nText.\n");
  ToolRun run = Kadehc(dir.File("h.txt") + " " + dir.File("H.HLP") + " --require 0-1");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("help context 1 has no topic"), std::string::npos) << run.output;
  EXPECT_FALSE(Exists(dir.File("H.HLP")));
  WriteFile(dir.File("bad.txt"), ".topic A=0\nSee {Nowhere}.\n");
  run = Kadehc(dir.File("bad.txt") + " " + dir.File("H.HLP"));
  EXPECT_EQ(run.exitCode, 1);
  // The message gives the name in lower case, although the source says Nowhere.
  EXPECT_NE(run.output.find("bad.txt:2: reference to an unknown topic: nowhere"), std::string::npos) << run.output;
  EXPECT_FALSE(Exists(dir.File("H.HLP")));
  EXPECT_EQ(Kadehc("").exitCode, 2);
}

}  // namespace
