/*
 * Drives the DOS file layer against real files on the host and checks result codes, names and
 * contents. Tests plant files through host calls under an exact spelling, reach them through dos
 * calls in DOS spelling, then look at the host side again. A dos call that succeeds returns 0. The
 * current directory and the drive map belong to the process, so the fixture sets both before each
 * of its tests. Lock tests fork, because a lock must also hold against another process.
 */
#include "platform/dos/dos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using namespace kade;
using kade::test::TempDir;

namespace {

// Keeps the order of the entries, so comparing the result checks the sorting of a search as well
// as its matches.
std::vector<std::string> Names(const std::vector<dos::DirEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name);
  return out;
}

class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Relative DOS names resolve against the current directory, so this step is what keeps them
    // inside the temporary directory.
    dir.ChangeInto();
    // The map outlives a test: the drive letter test ends with C still mapped.
    dos::SetDriveMap("");
  }
  TempDir dir;
};

TEST_F(DosTest, NamesAreFoundCaseBlindAndCreatedUpperCase) {
  test::WriteFile(dir.File("kade.cfg"), "x");
  int h = 0;
  ASSERT_EQ(dos::Open("KADE.CFG", 0x40, h), 0);
  EXPECT_NE(h, 0);
  EXPECT_EQ(dos::HandleMode(h), 0x40);
  EXPECT_EQ(dos::Close(h), 0);

  // The mixed-case name must land as ERROR.LOG. The second check matters on a case-sensitive host,
  // where a file under the typed spelling would be a different one.
  ASSERT_EQ(dos::Create("Error.log", h), 0);
  dos::Close(h);
  EXPECT_TRUE(test::Exists(dir.File("ERROR.LOG")));
  EXPECT_FALSE(test::Exists(dir.File("Error.log")));

  // A missing last part gives kFileNotFound, a missing directory before it kPathNotFound. Creating
  // needs the directory too.
  EXPECT_EQ(dos::Open("MISSING.TXT", 0, h), dos::kFileNotFound);
  EXPECT_EQ(dos::Open("NODIR\\MISSING.TXT", 0, h), dos::kPathNotFound);
  EXPECT_EQ(dos::Create("NODIR\\NEW.TXT", h), dos::kPathNotFound);
}

TEST_F(DosTest, CreateNewNeverEmptiesAnExistingName) {
  // The lower-case spelling is deliberate: an exact-case check would miss it and make BBS.LOG
  // beside it. A directory takes the name just as a file does.
  test::WriteFile(dir.File("bbs.log"), "a caller logged on\r\n");
  fs::create_directory(dir.File("logs"));
  int h = 0;
  EXPECT_EQ(dos::CreateNew("BBS.LOG", h), dos::kFileExists);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(test::ReadFile(dir.File("bbs.log")), "a caller logged on\r\n");
  EXPECT_EQ(dos::CreateNew("LOGS", h), dos::kFileExists);
  EXPECT_EQ(dos::CreateNew("NODIR\\NEW.LOG", h), dos::kPathNotFound);
  // The existing directory keeps its host spelling; only the new last part is made upper case,
  // giving logs/NEW.LOG.
  ASSERT_EQ(dos::CreateNew("logs\\new.log", h), 0);
  EXPECT_EQ(dos::Close(h), 0);
  EXPECT_EQ(test::ReadFile(dir.File("logs/NEW.LOG")), "");
}

TEST_F(DosTest, DirectorySearchHasDosSemanticsInNameOrder) {
  for (const char* n :
       {"DBF001.DBF", "dbf002.dbf", "DBF1.DBF", "DBF0001.DBF", "DBF001.DBF.BAK", "readme.txt", "long name.dbf"})
    test::WriteFile(dir.File(n), "");
  fs::create_directory(dir.File("DBF003.DBF"));
  std::vector<dos::DirEntry> found;
  ASSERT_EQ(dos::FindFiles("DBF???.DBF", dos::kReadOnly | dos::kHidden | dos::kSystem | dos::kArchive, found), 0);
  EXPECT_EQ(Names(found), (std::vector<std::string>{"DBF001.DBF", "DBF002.DBF", "DBF1.DBF"}));

  // Asking for directories adds them to the plain files rather than selecting them alone. Names
  // compare character by character, so DBF0001 precedes DBF001 and DBF003 precedes DBF1.
  ASSERT_EQ(dos::FindFiles("*.*", dos::kDirectory, found), 0);
  EXPECT_EQ(Names(found), (std::vector<std::string>{"DBF0001.DBF", "DBF001.DBF", "DBF002.DBF", "DBF003.DBF", "DBF1.DBF",
                                                    "README.TXT"}));
  EXPECT_EQ(found[3].attr, dos::kDirectory);

  EXPECT_EQ(dos::FindFiles("NODIR\\*.*", 0, found), dos::kPathNotFound);
}

TEST(Wildcards, MatchLikeDos) {
  // Name and extension match separately. A pattern without a dot has an empty extension, so *
  // refuses A.TXT, while *.* accepts A.
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "A", true},
      {"*.*", "A.B", true},
      {"*", "A", true},
      {"*", "A.TXT", false},
      {"DBF???.DBF", "DBF1.DBF", true},
      {"DBF???.DBF", "DBF1234.DBF", false},
      {"D*.TXT", "DBF001.TXT", true},
      {"*.T?", "X.T", true},
      {"kade.cfg", "KADE.CFG", true},
      {"A?.*", "AB", true},
      {"A?.*", "ABC", false},
      {"*.", "NOEXT", true},
  };
  for (const auto& c : cases) EXPECT_EQ(dos::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  EXPECT_TRUE(dos::IsValid83("DBF001.DBF"));
  EXPECT_FALSE(dos::IsValid83("DBF001.DBF.BAK"));
  EXPECT_FALSE(dos::IsValid83("LONGNAME9.TXT"));
  EXPECT_FALSE(dos::IsValid83("A B.TXT"));
}

// Entries that map no drive are kept as written, so the programs can name them.
TEST(DriveMap, EntriesThatMapNoDriveAreNamed) {
  // Entries are split at semicolons, and a trailing one adds nothing. A drive is one letter in
  // either case directly before the equals sign, with a path after it: c=/srv/c maps C, but CC=/x,
  // C= and a C followed by a space do not. Unread entries keep their order.
  const struct {
    const char* spec;
    std::vector<std::string> unread;
    std::string rootOfC;
  } cases[] = {
      {"C=/srv/c;D=/mnt/d;", {}, "/srv/c"},
      {"C:/srv/c", {"C:/srv/c"}, ""},
      {"C = /srv/c;D=/mnt/d", {"C = /srv/c"}, ""},
      {"CC=/x;c=/srv/c;C=;=/y", {"CC=/x", "C=", "=/y"}, "/srv/c"},
      {"", {}, ""},
  };
  for (const auto& c : cases) {
    dos::SetDriveMap(c.spec);
    EXPECT_EQ(dos::UnreadDriveEntries(), c.unread) << c.spec;
    EXPECT_EQ(dos::DriveRoot('C'), c.rootOfC) << c.spec;
  }
  dos::SetDriveMap("");
}

TEST_F(DosTest, DriveLettersMapThroughTheSetting) {
  fs::create_directories(dir.File("c/RA/bin"));
  test::WriteFile(dir.File("c/RA/bin/x.exe"), "");
  dos::SetDriveMap("C=" + dir.File("c") + ";d=/nonexistent");
  std::string host;
  // The result carries the host's spelling, RA/bin, and drops the trailing backslash.
  ASSERT_EQ(dos::ResolveExisting("c:\\ra\\bin\\", host), 0);
  EXPECT_EQ(host, dir.File("c/RA/bin"));
  ASSERT_EQ(dos::ResolveExisting("C:/RA/BIN/X.EXE", host), 0);
  EXPECT_EQ(host, dir.File("c/RA/bin/x.exe"));
  EXPECT_EQ(dos::ResolveExisting("e:\\ra\\bin\\", host), dos::kInvalidDrive);
  dos::SetDriveMap("");
  int h;
  EXPECT_EQ(dos::Open("c:\\ra\\bin\\x.exe", 0, h), dos::kInvalidDrive);

  // Inside a mapped drive, the current directory shows in DOS form and rooted names use it.
  dos::SetDriveMap("C=" + dir.File("c"));
  // From C:\RA a leading backslash means the root of C, not of the host, and two dots climb to
  // that same root before RA\BIN is looked up.
  ASSERT_EQ(dos::ChangeDirectory("c:\\ra"), 0);
  EXPECT_EQ(dos::CurrentDirectory(), "C:\\RA");
  ASSERT_EQ(dos::ResolveExisting("\\ra\\bin\\x.exe", host), 0);
  EXPECT_EQ(host, dir.File("c/RA/bin/x.exe"));
  ASSERT_EQ(dos::ResolveExisting("..\\RA\\BIN", host), 0);
  EXPECT_EQ(host, dir.File("c/RA/bin"));
}

TEST_F(DosTest, ReadOnlyFilesRefuseWriting) {
  test::WriteFile(dir.File("RO.DBF"), "abc");
  // Root passes the host's permission checks, so for root the refusals below must come from the
  // cleared write bits themselves.
  chmod(dir.File("RO.DBF").c_str(), 0444);
  uint8_t attr = 0;
  ASSERT_EQ(dos::GetAttributes("ro.dbf", attr), 0);
  EXPECT_EQ(attr, dos::kReadOnly | dos::kArchive);
  int h;
  EXPECT_EQ(dos::Open("RO.DBF", 0x42, h), dos::kAccessDenied);
  ASSERT_EQ(dos::Open("RO.DBF", 0x20, h), 0);
  char buf[8];
  uint32_t moved = 0;
  // Eight bytes asked from offset 1 of a three-byte file give two. A short read is no error; the
  // count alone tells.
  EXPECT_EQ(dos::ReadAt(h, 1, buf, 8, moved), 0);
  EXPECT_EQ(moved, 2u);
  EXPECT_EQ(dos::Write(h, "x", 1, moved), dos::kAccessDenied);
  dos::Close(h);
  // The host would let the owner of the directory delete the file; DOS refuses while it is
  // read-only.
  EXPECT_EQ(dos::Erase("RO.DBF"), dos::kAccessDenied);
}

TEST_F(DosTest, PositionedIoSizeTruncateRename) {
  int h;
  ASSERT_EQ(dos::Create("DATA.BIN", h), 0);
  uint32_t moved, size, pos;
  // Writing four bytes at offset 4 of an empty file makes it 4 + 4 = 8 long, and the gap reads as
  // zeros.
  ASSERT_EQ(dos::WriteAt(h, 4, "WXYZ", 4, moved), 0);
  ASSERT_EQ(dos::FileSize(h, size), 0);
  EXPECT_EQ(size, 8u);
  // Moving by 0 from the current place reports it: the positioned write left the pointer behind
  // its last byte.
  ASSERT_EQ(dos::Seek(h, 0, dos::kFromCurrent, pos), 0);
  EXPECT_EQ(pos, 8u);
  ASSERT_EQ(dos::Truncate(h, 6), 0);
  ASSERT_EQ(dos::FileSize(h, size), 0);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(dos::Commit(h), 0);
  dos::Close(h);
  EXPECT_EQ(dos::Close(h), dos::kInvalidHandle);
  EXPECT_EQ(test::ReadFile(dir.File("DATA.BIN")), std::string("\0\0\0\0WX", 6));

  test::WriteFile(dir.File("OTHER.BIN"), "o");
  // Rename refuses a taken target and ReplaceFile takes its place; the size going from 1 to 6
  // shows whose bytes remain.
  EXPECT_EQ(dos::Rename("data.bin", "OTHER.BIN"), dos::kAccessDenied);
  EXPECT_EQ(dos::ReplaceFile("data.bin", "other.bin"), 0);
  EXPECT_EQ(test::ReadFile(dir.File("OTHER.BIN")).size(), 6u);
  EXPECT_EQ(dos::Rename("other.bin", "new.bin"), 0);
  EXPECT_TRUE(test::Exists(dir.File("NEW.BIN")));
}

TEST_F(DosTest, LocksArePerHandleAndSeenByOtherProcesses) {
  test::WriteFile(dir.File("T.DBF"), "0123456789");
  int a, b;
  ASSERT_EQ(dos::Open("T.DBF", 0x42, a), 0);
  ASSERT_EQ(dos::Open("T.DBF", 0x42, b), 0);
  // Far beyond the ten bytes of the file: a region can be locked without existing.
  const uint32_t high = 0x40000000u + 5;
  ASSERT_EQ(dos::LockRegion(a, high, 1), 0);
  // Classic POSIX record locks belong to the process and would let this second handle through.
  EXPECT_EQ(dos::LockRegion(b, high, 1), dos::kLockViolation);  // another handle, same process

  // The pipes fix the order: the child reports its refusal, the parent unlocks and sends a byte,
  // the child locks and reports, and a second byte lets it end.
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  pid_t pid = fork();
  if (pid == 0) {
    int h;
    char c;
    int rc = dos::Open("T.DBF", 0x42, h);
    // A failed open sends 99 in place of a lock result, so the parent's comparison fails.
    uint16_t first = rc ? 99 : dos::LockRegion(h, high, 1);  // refused while the parent holds it
    [[maybe_unused]] ssize_t n = write(toParent[1], &first, sizeof first);
    n = read(toChild[0], &c, 1);  // parent unlocked
    uint16_t second = dos::LockRegion(h, high, 1);
    n = write(toParent[1], &second, sizeof second);
    n = read(toChild[0], &c, 1);  // end without unlocking
    // Leaves without running the destructors or the rest of the test copied into the child by
    // fork.
    _exit(0);
  }
  uint16_t r = 0;
  ASSERT_EQ(read(toParent[0], &r, sizeof r), static_cast<ssize_t>(sizeof r));
  EXPECT_EQ(r, dos::kLockViolation);
  ASSERT_EQ(dos::UnlockRegion(a, high, 1), 0);
  char go = 1;
  ASSERT_EQ(write(toChild[1], &go, 1), 1);
  ASSERT_EQ(read(toParent[0], &r, sizeof r), static_cast<ssize_t>(sizeof r));
  EXPECT_EQ(r, 0);
  EXPECT_EQ(dos::LockRegion(a, high, 1), dos::kLockViolation);
  ASSERT_EQ(write(toChild[1], &go, 1), 1);
  int status = 0;
  // Must come before the next lock attempt, since the child holds the region until it has ended.
  waitpid(pid, &status, 0);
  EXPECT_EQ(dos::LockRegion(a, high, 1), 0);  // the ended process held it no more
  dos::Close(a);
  dos::Close(b);
}

}  // namespace

namespace {

// A file this user cannot write shows the read-only attribute and opens for reading only,
// also when its permission bits would allow writing: a read-only mount (root can make one).
TEST_F(DosTest, FilesOnReadOnlyMountsAreReadOnly) {
  fs::create_directory(dir.File("src"));
  fs::create_directory(dir.File("ro"));
  // Written through src, because ro refuses writing once mounted.
  test::WriteFile(dir.File("src/T.DBF"), "abc");
  std::string src = dir.File("src"), ro = dir.File("ro");
  if (geteuid() != 0 ||
      std::system(("mount --bind " + src + " " + ro + " 2>/dev/null && mount -o remount,bind,ro " + ro + " 2>/dev/null")
                      .c_str()) != 0) {
    // The first mount may have succeeded and only the remount failed, so it is undone before
    // skipping.
    std::system(("umount " + ro + " 2>/dev/null").c_str());
    GTEST_SKIP() << "needs root and bind mounts to make a read-only mount";
  }
  uint8_t attr = 0;
  EXPECT_EQ(dos::GetAttributes("ro\\t.dbf", attr), 0);
  EXPECT_EQ(attr, dos::kReadOnly | dos::kArchive);
  std::vector<dos::DirEntry> found;
  // A mask of 0 still finds the file: read-only and archive do not hide an entry.
  EXPECT_EQ(dos::FindFiles("ro\\*.DBF", 0, found), 0);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].attr, dos::kReadOnly | dos::kArchive);
  int h;
  EXPECT_EQ(dos::Open("ro\\T.DBF", 0x42, h), dos::kAccessDenied);
  EXPECT_EQ(dos::Open("ro\\T.DBF", 0x20, h), 0);
  dos::Close(h);
  std::system(("umount " + ro).c_str());
}

}  // namespace

namespace {

// Files of this program alone (temporaries, tables built aside) are created only where the
// name is free and opened without following a link, whatever was planted at the name.
TEST_F(DosTest, NewFilesAndRefusedLinksNeverWriteThroughALink) {
  test::WriteFile(dir.File("victim"), "precious");
  fs::create_symlink(dir.File("victim"), dir.File("LINK.DBF"));
  // Creating through this link would bring its target into being, which the check on nowhere would
  // show.
  fs::create_symlink(dir.File("nowhere"), dir.File("DANGLING.DBF"));
  fs::create_directory(dir.File("FOLDER.DBF"));
  ASSERT_EQ(mkfifo(dir.File("PIPE.DBF").c_str(), 0600), 0);
  test::WriteFile(dir.File("TAKEN.DBF"), "taken");
  struct Case {
    const char* name;
    dos::EntryKind kind;
  };
  for (const Case& c : {Case{"LINK.DBF", dos::EntryKind::kLink}, Case{"dangling.dbf", dos::EntryKind::kLink},
                        Case{"FOLDER.DBF", dos::EntryKind::kDirectory}, Case{"PIPE.DBF", dos::EntryKind::kOther},
                        Case{"taken.dbf", dos::EntryKind::kFile}}) {
    SCOPED_TRACE(c.name);
    // The entry itself is judged, not what it points to, so a dangling link is still a link.
    EXPECT_EQ(dos::KindOf(c.name), c.kind);
    int h = 0;
    EXPECT_EQ(dos::CreateNew(c.name, h), dos::kFileExists);
    // The plain file is left out because opening it with links refused succeeds, as shown further
    // down.
    if (c.kind != dos::EntryKind::kFile) {
      EXPECT_EQ(dos::Open(c.name, 0x02, h, dos::Links::kRefuse), dos::kAccessDenied);
      EXPECT_EQ(dos::OpenLockFile(c.name, h), dos::kAccessDenied);
    }
  }
  EXPECT_EQ(dos::KindOf("MISSING.DBF"), dos::EntryKind::kNone);
  EXPECT_EQ(test::ReadFile(dir.File("victim")), "precious");
  EXPECT_FALSE(fs::exists(dir.File("nowhere")));
  EXPECT_EQ(test::ReadFile(dir.File("TAKEN.DBF")), "taken");

  int h = 0;
  ASSERT_EQ(dos::Open("taken.dbf", 0x02, h, dos::Links::kRefuse), 0);
  dos::Close(h);
  ASSERT_EQ(dos::CreateNew("new.dbf", h), 0);
  EXPECT_TRUE(fs::is_regular_file(dir.File("NEW.DBF")));
  dos::Close(h);
}

// The lock file: made for every user, the same file while nobody removes it, and its locks
// seen by another process.
TEST_F(DosTest, LockFilesAreSharedByEveryUserAndSeenByOtherProcesses) {
  int h = 0;
  ASSERT_EQ(dos::OpenLockFile("~LOCK.LOCK", h), 0);
  struct stat st {};
  ASSERT_EQ(stat(dir.File("~LOCK.LOCK").c_str(), &st), 0);
  // A mode given at creation is cut by the umask, 0666 becoming 0644 under 022, so the full value
  // must be set regardless of it.
  EXPECT_EQ(st.st_mode & 0777, 0666u);
  EXPECT_TRUE(dos::IsSameFile("~LOCK.LOCK", h));
  ASSERT_EQ(dos::LockRegion(h, 1, 1), 0);
  pid_t child = fork();
  if (child == 0) {
    int other = 0;
    // The child answers by exit code, as a failed expectation there would not reach the parent.
    // Byte 0 stays free while byte 1 is held.
    _exit(dos::OpenLockFile("~LOCK.LOCK", other) == 0 && dos::LockRegion(other, 1, 1) == dos::kLockViolation &&
                  dos::LockRegion(other, 0, 1) == 0
              ? 0
              : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  fs::remove(dir.File("~LOCK.LOCK"));
  // The handle is still open, but the name no longer leads to its file. A lock on it would not
  // meet one taken on a new file of that name.
  EXPECT_FALSE(dos::IsSameFile("~LOCK.LOCK", h));
  dos::Close(h);
}

// Two spellings of one DOS name: the search shows the first and names the others.
TEST_F(DosTest, SpellingsOfOneDosNameAreShownOnceAndTheOthersNamed) {
  for (const char* name : {"dbf001.txt", "DBF001.TXT", "Dbf001.Txt", "DBF002.TXT"})
    test::WriteFile(dir.File(name), name);
  std::vector<dos::DirEntry> found, others;
  ASSERT_EQ(dos::FindFiles("DBF???.TXT", 0, found, &others), 0);
  // Upper case sorts before lower case, so DBF001.TXT comes first and is shown, then Dbf001.Txt
  // and dbf001.txt follow in the second list.
  EXPECT_EQ(Names(found), (std::vector<std::string>{"DBF001.TXT", "DBF002.TXT"}));
  EXPECT_EQ(fs::path(found[0].hostPath).filename(), "DBF001.TXT");
  ASSERT_EQ(others.size(), 2u);
  EXPECT_EQ(fs::path(others[0].hostPath).filename(), "Dbf001.Txt");
  EXPECT_EQ(fs::path(others[1].hostPath).filename(), "dbf001.txt");
}

}  // namespace
