// The resource compiler, run as the build runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/support/test_support.h"

namespace {

using kade::test::BinDir;
using kade::test::Exists;
using kade::test::ReadFile;
using kade::test::TempDir;
using kade::test::WriteFile;

// Starts the tvrc binary as a child process and judges it by its exit code, its printed text and
// the files it leaves behind. Each test writes its sources into a TempDir, passes a command line
// to Tvrc and checks the ToolRun that comes back. Compiled files are read back by running the tool
// again with --dump, so those checks need both directions to work.
struct ToolRun {
  int exitCode;
  std::string output;  // stdout and stderr
};

// The command line goes through a shell, which splits args at spaces, so paths containing spaces
// would break it. exitCode stays -1 when the pipe cannot be opened and is also -1 when the process
// ends without a normal exit.
ToolRun Tvrc(const std::string& args) {
  std::string command = BinDir() + "/tvrc " + args + " 2>&1";
  ToolRun run{-1, ""};
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return run;
  char buf[512];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) run.output.append(buf, n);
  // Closing comes after reading to the end: a child still writing to a closed pipe could be ended
  // by a signal and lose its exit code.
  int status = pclose(p);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(Tvrc, CompilesCommentsQuotesAndEscapes) {
  TempDir dir;
  WriteFile(dir.File("src.txt"),
            "# a comment\r\n"
            "\n"
            "   # an indented comment\n"
            "12   Out of memory.   \n"
            "1301\t~A~bout...\n"
            "1601 \"Importing table \"\n"
            "40 \\x03Centred\\x0Dtwo \\\\ \\xF0\n"
            "41 \"\"\n"
            "42 \"say \\\"hi\\\"\"\n");
  ToolRun compile = Tvrc(dir.File("src.txt") + " " + dir.File("OUT.TVR"));
  ASSERT_EQ(compile.exitCode, 0) << compile.output;
  // Nine source lines give six texts: the two comments and the empty line do not count.
  EXPECT_NE(compile.output.find("6 texts"), std::string::npos) << compile.output;
  EXPECT_FALSE(Exists(dir.File("OUT.TVR.tmp")));

  ToolRun dump = Tvrc("--dump " + dir.File("OUT.TVR"));
  ASSERT_EQ(dump.exitCode, 0) << dump.output;
  // The dump is ordered by key, not by source line. Control bytes come back as escapes but 0xF0 as
  // the raw byte, and quotes appear only around the empty text and the one ending in a space.
  EXPECT_EQ(dump.output,
            "12 Out of memory.\n"
            "40 \\x03Centred\\x0Dtwo \\\\ \xF0\n"
            "41 \"\"\n"
            "42 say \"hi\"\n"
            "1301 ~A~bout...\n"
            "1601 \"Importing table \"\n");
}

TEST(Tvrc, RefusesBadSourcesAndWritesNothing) {
  struct Case {
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"1 one\n2 two\n1 again\n", "src.txt:3: key 1 is already defined in line 1"},
      {"70000 too big\n", "src.txt:1: expected a key"},
      {"12a text\n", "src.txt:1: expected a key"},
      {"text without key\n", "src.txt:1: expected a key"},
      {"5\n", "src.txt:1: key 5 has no text"},
      {"5 \"open\n", "src.txt:1: a text that starts with a quote must end with one"},
      {"5 c:\\ra\n", "src.txt:1: unknown escape \\r"},
      {"5 \\x4\n", "src.txt:1: unknown escape \\x"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir.File("src.txt"), c.source);
    ToolRun run = Tvrc(dir.File("src.txt") + " " + dir.File("OUT.TVR"));
    EXPECT_EQ(run.exitCode, 1) << c.source;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.source << run.output;
    EXPECT_FALSE(Exists(dir.File("OUT.TVR"))) << c.source;
  }
  TempDir dir;
  // One byte more than the longest text that fits, so this pins the exact limit.
  WriteFile(dir.File("src.txt"), "5 " + std::string(256, 'x') + "\n");
  ToolRun run = Tvrc(dir.File("src.txt") + " " + dir.File("OUT.TVR"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("256 bytes long; at most 255 fit"), std::string::npos) << run.output;
}

TEST(Tvrc, NamedKeysGoIntoTheHeaderAndTheTextsAreTheSame) {
  TempDir dir;
  WriteFile(dir.File("src.txt"), "12:OutOfMemoryText   Out of memory.\n1301:MenuAbout ~A~bout...\n1302 unnamed\n");
  ToolRun compile = Tvrc(dir.File("src.txt") + " " + dir.File("OUT.TVR") + " --header " + dir.File("names.h"));
  ASSERT_EQ(compile.exitCode, 0) << compile.output;
  EXPECT_EQ(Tvrc("--dump " + dir.File("OUT.TVR")).output, "12 Out of memory.\n1301 ~A~bout...\n1302 unnamed\n");
  const std::string header = ReadFile(dir.File("names.h"));
  EXPECT_NE(header.find("namespace kade::res {"), std::string::npos) << header;
  EXPECT_NE(header.find("inline constexpr uint16_t MenuAbout = 1301;\n"), std::string::npos) << header;
  EXPECT_NE(header.find("inline constexpr uint16_t OutOfMemoryText = 12;\n"), std::string::npos) << header;
  // Key 1302 has no name, so its number must not appear anywhere in the header.
  EXPECT_EQ(header.find("1302"), std::string::npos) << header;

  // A name starting with a digit, an empty name, and one name given to two keys.
  for (const char* bad : {"5:1st text\n", "5: text\n", "5:A one\n6:A two\n"}) {
    WriteFile(dir.File("bad.txt"), bad);
    ToolRun run = Tvrc(dir.File("bad.txt") + " " + dir.File("BAD.TVR") + " --header " + dir.File("bad.h"));
    EXPECT_EQ(run.exitCode, 1) << bad;
    EXPECT_FALSE(Exists(dir.File("BAD.TVR"))) << bad;
    EXPECT_FALSE(Exists(dir.File("bad.h"))) << bad;
  }
}

TEST(Tvrc, AFailedBuildKeepsTheOldOutput) {
  TempDir dir;
  WriteFile(dir.File("OUT.TVR"), "old");
  WriteFile(dir.File("src.txt"), "1 a\n1 b\n");
  // The duplicate key 1 makes the compile fail.
  EXPECT_EQ(Tvrc(dir.File("src.txt") + " " + dir.File("OUT.TVR")).exitCode, 1);
  EXPECT_EQ(ReadFile(dir.File("OUT.TVR")), "old");
}

}  // namespace
