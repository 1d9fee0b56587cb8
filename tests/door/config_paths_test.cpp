// The path checks of the door configuration, over a door tree on drive C: (KADE_DRIVES).
#include "door/config_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "door/config.h"
#include "platform/dos/dos.h"
#include "tests/support/test_support.h"

namespace kade {

// Googletest finds this printer by argument-dependent lookup, so it has to stay outside the
// unnamed namespace below. Without it a failed comparison would not name the verdict.
void PrintTo(PathVerdict v, std::ostream* out) {
  *out << (v == PathVerdict::kAccepted ? "accepted" : v == PathVerdict::kRefused ? "refused" : "unmapped drive");
}

namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// One row of the path tables. The checks change the text they are given, so a row states both the
// verdict and what the text must look like afterwards, also when it is refused.
struct PathCase {
  const char* typed;
  const char* cleaned;  // the text written back into the line; "@" stands for the drive root
  PathVerdict verdict;
};

// Builds a small door tree whose folders differ in one point each: bin holds a file with a DOS
// name, empty holds nothing, and hidden holds only a file whose name DOS could not show. The drive
// map is global, so TearDown clears it before another test can see a drive C: that points into a
// deleted folder.
class ConfigPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.ChangeInto();
    root_ = dir_.File("c");
    fs::create_directories(root_ + "/RA/bin");
    fs::create_directories(root_ + "/RA/empty");
    fs::create_directories(root_ + "/RA/hidden");
    fs::create_directories(root_ + "/RA/log");
    WriteFile(root_ + "/RA/bin/RA.EXE", "MZ");
    WriteFile(root_ + "/RA/hidden/long file name.txt", "not a DOS name");
    WriteFile(root_ + "/RA/log/BBS.LOG", "> 24 Dec 10:00 a caller\r\n");
    dos::SetDriveMap("C=" + root_);
  }
  void TearDown() override { dos::SetDriveMap(""); }
  // Only the first "@" is replaced, which is enough for the tables here. The root is known only at
  // run time, so the rows can't spell it out.
  std::string Expand(const std::string& text) const {
    std::string out = text;
    if (auto at = out.find('@'); at != std::string::npos) out.replace(at, 1, root_);
    return out;
  }

  test::TempDir dir_;
  std::string root_;
};

TEST_F(ConfigPathsTest, DirectoriesMustExistAndHoldAFile) {
  // Blanks at both ends go in any case. A closing backslash is then added when the characters are
  // valid, even if the folder turns out to be missing or empty: "c:\ra\empty" is refused but comes
  // back as "c:\ra\empty\". Text with a forbidden character, such as "c:\ra bin", comes back
  // without one. An empty line is accepted, and a drive that is not in the map has its own verdict
  // rather than a plain refusal.
  const PathCase cases[] = {
      {"c:\\ra\\bin", "c:\\ra\\bin\\", PathVerdict::kAccepted},
      {"  C:\\RA\\BIN\\  ", "C:\\RA\\BIN\\", PathVerdict::kAccepted},
      // The door reads DOS paths: a slash is no DOS name character, nor is a host path one.
      {"c:/ra/bin", "c:/ra/bin", PathVerdict::kRefused},
      {"c:\\ra/bin\\", "c:\\ra/bin\\", PathVerdict::kRefused},
      {"@/RA/bin", "@/RA/bin", PathVerdict::kRefused},
      {"", "", PathVerdict::kAccepted},
      {"    ", "", PathVerdict::kAccepted},
      {"c:\\ra\\empty", "c:\\ra\\empty\\", PathVerdict::kRefused},
      {"c:\\ra\\hidden\\", "c:\\ra\\hidden\\", PathVerdict::kRefused},
      {"c:\\ra\\missing", "c:\\ra\\missing\\", PathVerdict::kRefused},
      {"c:\\ra\\bin\\ra.exe", "c:\\ra\\bin\\ra.exe\\", PathVerdict::kRefused},
      {" c:\\ra bin ", "c:\\ra bin", PathVerdict::kRefused},
      {"c:\\ra\\bin\\*.*", "c:\\ra\\bin\\*.*", PathVerdict::kRefused},
      {"c:\\ra;bin", "c:\\ra;bin", PathVerdict::kRefused},
      {"c:\\r\x84\\bin", "c:\\r\x84\\bin", PathVerdict::kRefused},
      {"d:\\ra\\bin", "d:\\ra\\bin\\", PathVerdict::kUnmappedDrive},
      {"D:", "D:\\", PathVerdict::kUnmappedDrive},
  };
  for (const PathCase& c : cases) {
    std::string text = Expand(c.typed);
    EXPECT_EQ(CheckDirectoryPath(text, kConfigPathLength), c.verdict) << c.typed;
    EXPECT_EQ(text, Expand(c.cleaned)) << c.typed;
  }
}

TEST_F(ConfigPathsTest, StoredDirectoryNeverExceedsEightyCharacters) {
  // "c:\" and a folder name: 79 characters leave room for the backslash, 80 do not.
  const std::string name79(76, 'a'), name80(77, 'b');
  // Both folders exist and hold a file, so the length is the only thing that can tell the two
  // results apart.
  for (const std::string& name : {name79, name80}) {
    fs::create_directory(root_ + "/" + name);
    WriteFile(root_ + "/" + name + "/FILE.TXT", "");
  }
  std::string fits = "c:\\" + name79;
  EXPECT_EQ(CheckDirectoryPath(fits, kConfigPathLength), PathVerdict::kAccepted);
  EXPECT_EQ(fits, "c:\\" + name79 + "\\");
  EXPECT_EQ(fits.size(), kConfigPathLength);

  // 3 characters for "c:\" and 77 for the name make 80, and the backslash would be the 81st.
  std::string full = "c:\\" + name80;
  EXPECT_EQ(CheckDirectoryPath(full, kConfigPathLength), PathVerdict::kRefused);
  EXPECT_EQ(full, "c:\\" + name80) << "left as typed, not cut";
  std::string closed = "c:\\" + name79 + "\\";
  EXPECT_EQ(CheckDirectoryPath(closed, kConfigPathLength), PathVerdict::kAccepted) << "already closed: 80 is fine";
}

TEST_F(ConfigPathsTest, LogFileIsReadOrCreatedOnlyWhenNoFileOfThatNameExists) {
  // Unlike a folder, a log file gets no closing backslash, and a text that ends in one is refused
  // because it names no file.
  const PathCase cases[] = {
      {"c:\\ra\\log\\bbs.log", "c:\\ra\\log\\bbs.log", PathVerdict::kAccepted},
      {" c:\\RA\\LOG\\BBS.LOG ", "c:\\RA\\LOG\\BBS.LOG", PathVerdict::kAccepted},
      {"", "", PathVerdict::kAccepted},
      {"c:\\ra\\log\\", "c:\\ra\\log\\", PathVerdict::kRefused},
      {"c:\\ra\\log", "c:\\ra\\log", PathVerdict::kRefused},  // a folder, not a file
      {"c:\\ra\\nodir\\bbs.log", "c:\\ra\\nodir\\bbs.log", PathVerdict::kRefused},
      {"c:\\ra\\log\\a b.log", "c:\\ra\\log\\a b.log", PathVerdict::kRefused},
      {"e:\\ra\\log\\bbs.log", "e:\\ra\\log\\bbs.log", PathVerdict::kUnmappedDrive},
  };
  for (const PathCase& c : cases) {
    std::string text = Expand(c.typed);
    EXPECT_EQ(CheckLogFilePath(text), c.verdict) << c.typed;
    EXPECT_EQ(text, Expand(c.cleaned)) << c.typed;
  }
  // Accepting an existing log must leave its contents alone, and the refused rows must not have
  // created a folder or file on the way.
  EXPECT_EQ(ReadFile(root_ + "/RA/log/BBS.LOG"), "> 24 Dec 10:00 a caller\r\n");
  EXPECT_FALSE(fs::exists(root_ + "/RA/nodir"));
  EXPECT_FALSE(fs::exists(root_ + "/RA/log/A B.LOG"));

  // The folder exists but the file does not, which is the one case where the check creates
  // something.
  std::string fresh = "c:\\ra\\log\\new.log";
  EXPECT_EQ(CheckLogFilePath(fresh), PathVerdict::kAccepted);
  ASSERT_TRUE(fs::exists(root_ + "/RA/log/NEW.LOG")) << "created empty, in upper case as DOS stores it";
  EXPECT_EQ(fs::file_size(root_ + "/RA/log/NEW.LOG"), 0u);
  // The same folder written with slashes, once from the drive and once as a host path. Both must
  // be refused before a file is created.
  std::string slashed = "c:/ra/log/new2.log", host = root_ + "/RA/log/host.log";
  EXPECT_EQ(CheckLogFilePath(slashed), PathVerdict::kRefused);
  EXPECT_EQ(CheckLogFilePath(host), PathVerdict::kRefused);
  EXPECT_FALSE(fs::exists(root_ + "/RA/log/NEW2.LOG"));
  EXPECT_FALSE(fs::exists(root_ + "/RA/log/HOST.LOG"));
}

TEST_F(ConfigPathsTest, ExistingUnreadableLogIsRefusedAndNotEmptied) {
  const std::string log = root_ + "/RA/log/BBS.LOG";
  chmod(log.c_str(), 0222);  // writable, so only the check itself keeps it from being emptied
  // Root reads every file: the check then runs in a child that has given up root.
  auto check = [] {
    std::string text = "c:\\ra\\log\\bbs.log";
    return CheckLogFilePath(text);
  };
  PathVerdict verdict = PathVerdict::kAccepted;
  if (geteuid() != 0) {
    verdict = check();
  } else {
    // Walks from the log folder up to the temporary folder and opens each level, since the child's
    // new user must be able to pass through them to reach the file. The loop stops once the path
    // is shorter than that of the temporary folder.
    for (std::string p = root_ + "/RA/log"; p.size() >= dir_.path().size(); p = fs::path(p).parent_path().string())
      chmod(p.c_str(), 0755);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group goes first, because a process that has given up root may no longer change it.
      // Status 99 marks a failure here and must stay apart from the verdict values.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
      // The verdict travels back as the exit status. _exit ends the child at once, so it neither
      // runs the remaining tests nor cleans up the temporary folder the parent still uses.
      _exit(static_cast<int>(check()));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 99) << "could not give up root";
    verdict = static_cast<PathVerdict>(WEXITSTATUS(status));
  }
  EXPECT_EQ(verdict, PathVerdict::kRefused);
  // The file must be readable again before its contents can be compared.
  chmod(log.c_str(), 0644);
  EXPECT_EQ(ReadFile(log), "> 24 Dec 10:00 a caller\r\n");
}

}  // namespace
}  // namespace kade
