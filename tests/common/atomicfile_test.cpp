#include "common/atomicfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/dos/dos.h"
#include "platform/runtime/runtime.h"
#include "tests/door/doorfiles_support.h"
#include "tests/support/test_support.h"

namespace kade {
namespace {

using test::FolderNames;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

using Names = std::vector<std::string>;

class AtomicFileTest : public ::testing::Test {
 protected:
  // The tests open bare names such as KADE.CFG, which resolve against the current folder, so the
  // change must come before the first Open.
  void SetUp() override { dir_.ChangeInto(); }
  TempDir dir_;
};

TEST_F(AtomicFileTest, NewFileAppearsOnlyOnCommitWithAnUpperCaseName) {
  AtomicFile file;
  ASSERT_EQ(file.Open("list.txt"), 0);
  EXPECT_EQ(file.Write("hello "), 0);
  EXPECT_EQ(file.Write("world"), 0);
  // 6 + 5 bytes: the size counts what was handed to Write, even if it has not reached the disk
  // yet.
  EXPECT_EQ(file.Size(), 11u);
  // Until the commit only the temporary file is there, beside the target.
  Names before = FolderNames(dir_.path());
  ASSERT_EQ(before.size(), 1u);
  EXPECT_NE(before[0], "LIST.TXT");
  // The same folder normally means the same file system, and only there can a rename replace a
  // file in one step.
  EXPECT_EQ(std::filesystem::path(file.TemporaryPath()).parent_path(), std::filesystem::path(dir_.path()));
  EXPECT_FALSE(dos::IsValid83(before[0]));  // directory searches never see it
  EXPECT_EQ(file.Commit(), 0);
  EXPECT_EQ(FolderNames(dir_.path()), Names{"LIST.TXT"});
  EXPECT_EQ(ReadFile(dir_.File("LIST.TXT")), "hello world");
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(AtomicFileTest, ExistingFileIsReplacedWholeKeepingItsNameAndMode) {
  // The name on disk differs in case from the one opened below; the file must be found all the
  // same and keep its own spelling, not gain a KADE.CFG beside it.
  WriteFile(dir_.File("Kade.Cfg"), "old content that is longer");
  chmod(dir_.File("Kade.Cfg").c_str(), 0640);
  AtomicFile file("KADE.CFG");
  ASSERT_TRUE(file.IsOpen());
  file.Write("new");
  EXPECT_EQ(ReadFile(dir_.File("Kade.Cfg")), "old content that is longer");
  ASSERT_EQ(file.Commit(), 0);
  EXPECT_EQ(FolderNames(dir_.path()), Names{"Kade.Cfg"});
  EXPECT_EQ(ReadFile(dir_.File("Kade.Cfg")), "new");
  struct stat st {};
  ASSERT_EQ(stat(dir_.File("Kade.Cfg").c_str(), &st), 0);
  // The mask strips the file type bits. The replacement is a new file, so the old mode has to be
  // carried over to it.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(AtomicFileTest, LinkedTargetStaysALink) {
  std::filesystem::create_directory(dir_.File("real"));
  WriteFile(dir_.File("real/KADE.CFG"), "old");
  std::filesystem::create_symlink(dir_.File("real/KADE.CFG"), dir_.File("KADE.CFG"));
  // Replacing the name KADE.CFG itself would turn the link into a plain file and leave
  // real/KADE.CFG old, so the write has to follow the link and work in the folder it leads to.
  ASSERT_EQ(WriteWholeFile("KADE.CFG", "new"), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.File("KADE.CFG")));
  EXPECT_EQ(ReadFile(dir_.File("real/KADE.CFG")), "new");
  EXPECT_EQ(FolderNames(dir_.File("real")), Names{"KADE.CFG"});
}

// A link planted at the name the next temporary file would get is passed over: nothing is
// written through it, and the target gets its content all the same.
TEST_F(AtomicFileTest, ALinkAtATemporaryNameIsPassedOver) {
  WriteFile(dir_.File("victim"), "precious");
  // Opened only to learn which temporary name is in use now; the next one can be worked out from
  // it.
  AtomicFile probe;
  ASSERT_EQ(probe.Open("KADE.CFG"), 0);
  const std::string used = std::filesystem::path(probe.TemporaryPath()).filename().string();
  probe.Abandon();
  // "KADE.CFG.~<pid><n>" in hexadecimal: the next one has n + 1.
  char pid[16];
  std::snprintf(pid, sizeof pid, "%X", static_cast<unsigned>(getpid()));
  const std::string prefix = "KADE.CFG.~" + std::string(pid);
  ASSERT_EQ(used.compare(0, prefix.size(), prefix), 0) << used;
  // What follows the prefix is the counter in hexadecimal. With process id 1A2F and a name ending
  // in ~1A2F7, n is 7 and the link is planted at ~1A2F8.
  unsigned n = static_cast<unsigned>(std::stoul(used.substr(prefix.size()), nullptr, 16));
  char next[16];
  std::snprintf(next, sizeof next, "%X", n + 1);
  const std::string planted = dir_.File(prefix + next);
  std::filesystem::create_symlink(dir_.File("victim"), planted);

  ASSERT_EQ(WriteWholeFile("KADE.CFG", "new"), 0);
  EXPECT_EQ(ReadFile(dir_.File("victim")), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink(planted));
  // symlink_status does not follow links, so this proves that KADE.CFG is a plain file and not the
  // planted link moved into place.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir_.File("KADE.CFG"))));
  EXPECT_EQ(ReadFile(dir_.File("KADE.CFG")), "new");
}

// Many buffers' worth, so most of it is written behind and the buffers are used again.
TEST_F(AtomicFileTest, LargeStreamedContentArrivesIntact) {
  std::string expected;
  AtomicFile file("BIG.TXT");
  for (int i = 0; i < 150000; ++i) {
    std::string line = "line " + std::to_string(i) + " of the listing\r\n";
    expected += line;
    ASSERT_EQ(file.Write(line), 0);
  }
  std::string block(200000, 'b');  // bigger than the buffer in one call
  file.Write(block);
  expected += block;
  ASSERT_EQ(file.Commit(), 0);
  EXPECT_EQ(ReadFile(dir_.File("BIG.TXT")), expected);
}

TEST_F(AtomicFileTest, WithoutCommitNothingChangesAndNothingIsLeft) {
  WriteFile(dir_.File("KEEP.TXT"), "keep me");
  for (std::size_t size : {std::size_t{100000}, 5 * AtomicFile::kBufferSize}) {
    AtomicFile file("KEEP.TXT");
    file.Write(std::string(size, 'x'));
  }
  {
    AtomicFile file("NEW.TXT");
    file.Write("never");
    file.Abandon();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.TemporaryPath(), "");
  }
  EXPECT_EQ(FolderNames(dir_.path()), Names{"KEEP.TXT"});
  EXPECT_EQ(ReadFile(dir_.File("KEEP.TXT")), "keep me");
}

TEST_F(AtomicFileTest, RefusedTargets) {
  WriteFile(dir_.File("RO.TXT"), "read only");
  chmod(dir_.File("RO.TXT").c_str(), 0444);
  std::filesystem::create_directory(dir_.File("SUB"));
  struct Case {
    const char* target;
    uint16_t code;
  } cases[] = {
      {"RO.TXT", 5},         // read-only attribute, whoever we run as
      {"SUB", 5},            // a folder
      {"NODIR\\X.TXT", 3},   // a folder that does not exist
      {"RO.TXT\\X.TXT", 3},  // a folder that is a file
      {"Q:\\X.TXT", 15},     // an unmapped drive
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    {
      IoCheckingOff off;
      AtomicFile file;
      EXPECT_EQ(file.Open(c.target), c.code);
      EXPECT_EQ(IoResult(), c.code);
      EXPECT_FALSE(file.IsOpen());
      EXPECT_EQ(file.Write("x"), c.code);  // it stays failed
    }
    try {
      AtomicFile file(c.target);
      ADD_FAILURE() << "no run-time error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), c.code);
    }
  }
  EXPECT_EQ(ReadFile(dir_.File("RO.TXT")), "read only");
  EXPECT_EQ(FolderNames(dir_.path()), (Names{"RO.TXT", "SUB"}));
}

TEST_F(AtomicFileTest, FailingWriteLeavesTheTargetAndNoTemporaryFile) {
  WriteFile(dir_.File("LIST.TXT"), "old");
  IoCheckingOff off;
  AtomicFile file("LIST.TXT");
  {
    test::FileSizeLimit full(1000);                    // the disk is full after 1000 bytes
    EXPECT_EQ(file.Write(std::string(5000, 'x')), 0);  // still in the buffer
    EXPECT_EQ(file.Commit(), dos::kWriteFault);
  }
  EXPECT_EQ(file.Write("more"), dos::kWriteFault);  // it stays failed
  EXPECT_EQ(file.Commit(), dos::kWriteFault);
  EXPECT_EQ(ReadFile(dir_.File("LIST.TXT")), "old");
  EXPECT_EQ(FolderNames(dir_.path()), Names{"LIST.TXT"});

  // Full buffers are written behind: a write that fills more of them than can wait learns
  // of the failure before it returns.
  AtomicFile big("LIST.TXT");
  {
    test::FileSizeLimit full(1000);
    EXPECT_EQ(big.Write(std::string(8 * AtomicFile::kBufferSize, 'y')), dos::kWriteFault);
  }
  EXPECT_EQ(FolderNames(dir_.path()), Names{"LIST.TXT"});

  // Line by line: some write, or at the latest Commit, reports it; nothing is left.
  AtomicFile lines("LIST.TXT");
  {
    test::FileSizeLimit full(AtomicFile::kBufferSize + 1000);
    uint16_t first = 0;
    for (int i = 0; i < 100000 && first == 0; ++i) first = lines.Write("a line of the listing\r\n");
    EXPECT_EQ(first == 0 ? lines.Commit() : first, dos::kWriteFault);
    EXPECT_EQ(lines.Commit(), dos::kWriteFault);
  }
  EXPECT_EQ(ReadFile(dir_.File("LIST.TXT")), "old");
  EXPECT_EQ(FolderNames(dir_.path()), Names{"LIST.TXT"});
}

// A temporary of a killed run (nobody holds its lock) goes with the next write of the
// same file; one whose writer still works, one just made (its writer may not have locked it
// yet), one of another file and a link stay.
TEST_F(AtomicFileTest, TemporariesOfRunsThatAreGoneAreRemovedByTheNextWriter) {
  WriteFile(dir_.File("KADELST.TXT"), "old");
  WriteFile(dir_.File("KADELST.TXT.~1A2B1"), "killed");
  WriteFile(dir_.File("kadelst.txt.~1A2B2"), "killed, other case");
  for (const char* name : {"KADELST.TXT.~1A2B1", "kadelst.txt.~1A2B2"})
    std::filesystem::last_write_time(dir_.File(name),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
  WriteFile(dir_.File("KADELST.TXT.~1A2B6"), "just made");
  WriteFile(dir_.File("KADE.CFG.~1A2B3"), "another file's");
  WriteFile(dir_.File("elsewhere"), "linked");
  std::filesystem::create_symlink(dir_.File("elsewhere"), dir_.File("KADELST.TXT.~1A2B4"));
  WriteFile(dir_.File("KADELST.TXT.~1A2B5"), "still being written");
  int writer = 0;
  ASSERT_EQ(dos::Open(dir_.File("KADELST.TXT.~1A2B5"), 0x02, writer), 0);
  ASSERT_EQ(dos::LockRegion(writer, 0x7FFFFFFE, 1), 0);

  AtomicFile file("KADELST.TXT");
  ASSERT_EQ(file.Write("new"), 0);
  ASSERT_EQ(file.Commit(), 0);
  EXPECT_EQ(FolderNames(dir_.path()), (Names{"KADE.CFG.~1A2B3", "KADELST.TXT", "KADELST.TXT.~1A2B4",
                                             "KADELST.TXT.~1A2B5", "KADELST.TXT.~1A2B6", "elsewhere"}));
  EXPECT_EQ(ReadFile(dir_.File("elsewhere")), "linked");
  dos::Close(writer);
}

// A failure names the file, and a link that leads nowhere as such.
TEST_F(AtomicFileTest, ARaisedFailureNamesTheFile) {
  std::filesystem::create_symlink(dir_.File("gone/LIST.TXT"), dir_.File("LIST.TXT"));
  std::filesystem::create_directory(dir_.File("SUB.TXT"));
  struct Case {
    const char* name;
    uint16_t code;
    const char* subject;
  } cases[] = {{"LIST.TXT", 2, "writing LIST.TXT (a symbolic link to a file that is not there)"},
               {"SUB.TXT", 5, "writing SUB.TXT"}};
  for (const Case& c : cases) {
    try {
      AtomicFile file(c.name);
      ADD_FAILURE() << c.name;
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), c.code) << c.name;
      EXPECT_EQ(e.subject(), c.subject);
    }
  }
}

TEST_F(AtomicFileTest, DosNamesThroughTheDriveMap) {
  // The mixed case matters: DOOR in the DOS path must find this folder, while the new file gets an
  // upper-case name.
  std::filesystem::create_directory(dir_.File("Door"));
  dos::SetDriveMap("C=" + dir_.path());
  EXPECT_EQ(WriteWholeFile("c:\\DOOR\\kadelst.txt", "listing"), 0);
  dos::SetDriveMap("");
  EXPECT_EQ(FolderNames(dir_.File("Door")), Names{"KADELST.TXT"});
  std::string bytes;
  EXPECT_EQ(ReadWholeFile(dir_.File("Door/KADELST.TXT"), bytes), 0);
  EXPECT_EQ(bytes, "listing");
  // The last argument limits the read: the first 4 of the 7 bytes come back, and the longer text
  // from the call before is replaced.
  EXPECT_EQ(ReadWholeFile(dir_.File("Door/KADELST.TXT"), bytes, 4), 0);
  EXPECT_EQ(bytes, "list");
  IoCheckingOff off;
  EXPECT_EQ(ReadWholeFile("MISSING.TXT", bytes), dos::kFileNotFound);
  // bytes held "list" before the call; a failed read must empty it so that old content is not
  // taken for the file's.
  EXPECT_EQ(bytes, "");
}

}  // namespace
}  // namespace kade
