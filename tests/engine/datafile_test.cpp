#include "engine/datafile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/runtime.h"
#include "tests/support/test_support.h"

namespace kade {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Records reports instead of ending the program.
class RecordingFile : public DataFile {
 public:
  using DataFile::DataFile;
  void Error(uint16_t code, uint16_t context) override { reports.emplace_back(code, context); }
  std::vector<std::pair<int, int>> reports;
};

using Reports = std::vector<std::pair<int, int>>;

class DataFileTest : public ::testing::Test {
 protected:
  std::string Name(const char* file) const { return dir_.File(file); }
  TempDir dir_;
};

TEST_F(DataFileTest, MissingFileExistsFalseAndResetReports2At1107) {
  RecordingFile file(Name("MISSING.DBF"), kModeShared);
  EXPECT_FALSE(file.Exists());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Entry(), DirectoryEntry{});
  file.Reset(1);
  EXPECT_EQ(file.reports, (Reports{{2, 1107}}));
  EXPECT_EQ(file.LastResult(), 2);
  EXPECT_FALSE(file.IsOpen());

  // The default report ends the program with that run-time error, the context as address.
  DataFile plain(Name("MISSING.DBF"), kModeShared);
  try {
    plain.Reset(1);
    FAIL() << "no run-time error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 2);
    EXPECT_EQ(e.offset(), 1107);
  }
}

TEST_F(DataFileTest, ReadWriteAtPositionsAndAtTheCurrentOne) {
  RecordingFile file(Name("DATA.DAT"), kModeReadWrite);
  EXPECT_FALSE(file.Shared());
  file.Rewrite(1);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_TRUE(file.Exists());
  file.Write(0, "HEADER", 6);
  EXPECT_EQ(file.Position(), 6u);
  file.Write(-1, "abc", 3);  // at the current position
  EXPECT_EQ(file.Position(), 9u);
  file.SetFlushMode(kFlushPositioned);  // every write commits
  file.Write(2, "xy", 2);
  EXPECT_EQ(file.BytesMoved(), 2u);
  EXPECT_EQ(file.Size(), 9);

  char buf[16] = {};
  file.Read(0, buf, 4);
  EXPECT_EQ(std::string(buf, 4), "HExy");
  file.Read(-1, buf, 5);
  EXPECT_EQ(std::string(buf, 5), "ERabc");
  file.Read(7, buf, 10);  // a short read is no error
  EXPECT_EQ(file.BytesMoved(), 2u);
  EXPECT_EQ(std::string(buf, 2), "bc");

  // The record after the last one, with an end-of-file byte written over.
  file.SetFlushMode(kFlushAtEnd);
  file.WriteAtEnd("XYZ\x1a", 4, 1);
  EXPECT_EQ(file.Position(), 12u);
  file.Truncate(10);
  EXPECT_EQ(file.Size(), 10);
  file.Truncate(-1);  // at the current position, 10 after the last cut
  EXPECT_EQ(file.Commit(), 0);
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  file.Close();  // nothing when closed
  EXPECT_TRUE(file.reports.empty());
  EXPECT_EQ(ReadFile(Name("DATA.DAT")), "HExyERabXY");
}

// A file of this program alone (as a private table's files are).
class PrivateFile : public RecordingFile {
 public:
  explicit PrivateFile(const std::string& name) : RecordingFile(name, kModeReadWrite) { KeepSizeKnown(); }
};

TEST_F(DataFileTest, PrivateFileGathersItsWritesAndKeepsItsSize) {
  // `model` is what the file must hold after each write.
  std::string model = "0123456789";
  auto put = [&model](size_t at, std::string_view bytes) {
    if (model.size() < at + bytes.size()) model.resize(at + bytes.size(), '\0');
    model.replace(at, bytes.size(), bytes);
  };
  WriteFile(Name("OWN.DAT"), model);
  PrivateFile file(Name("OWN.DAT"));
  file.Reset(1);
  EXPECT_EQ(file.Size(), 10);
  file.WriteAtEnd("ab\x1A", 3, 1);  // over the last byte
  put(9, "ab\x1A");
  file.WriteAtEnd("cd\x1A", 3, 1);
  put(11, "cd\x1A");
  file.Write(-1, "ef", 2);  // at the current position: follows on
  put(14, "ef");
  file.Write(1, "X", 1);  // inside what was written before
  put(1, "X");
  EXPECT_EQ(file.Size(), 16);
  EXPECT_EQ(file.Position(), 2u);
  EXPECT_EQ(file.BytesMoved(), 1u);
  char buf[32] = {};
  file.Read(0, buf, 32);  // a read sees every byte written before it
  EXPECT_EQ(std::string(buf, file.BytesMoved()), model);
  EXPECT_EQ(ReadFile(Name("OWN.DAT")), model);

  // Writes elsewhere keep their order; more than the gathering holds goes through too.
  file.Write(20, "far", 3);
  put(20, "far");
  file.Write(0, "<", 1);
  put(0, "<");
  std::string big(DataFile::kGatherBytes + 100, 'g');
  file.Write(23, big.data(), uint32_t(big.size()));
  put(23, big);
  for (uint32_t at = 0; at < 3000; at += 100) {
    std::string run(100, char('A' + at / 100));
    file.Write(int32_t(23 + big.size() + at), run.data(), 100);
    put(23 + big.size() + at, run);
  }
  EXPECT_EQ(file.Size(), int32_t(model.size()));
  file.Truncate(int32_t(23 + big.size() + 150));
  model.resize(23 + big.size() + 150);
  file.WriteAtEnd("!", 1, 0);
  put(model.size(), "!");
  file.SetFlushMode(kFlushPositioned);  // writes reach the file at once
  EXPECT_EQ(ReadFile(Name("OWN.DAT")), model);
  file.Write(2, "+", 1);
  put(2, "+");
  EXPECT_EQ(ReadFile(Name("OWN.DAT")), model);
  file.SetFlushMode(kFlushNone);
  file.Write(0, "#", 1);
  put(0, "#");
  file.Close();
  EXPECT_EQ(ReadFile(Name("OWN.DAT")), model);
  EXPECT_TRUE(file.reports.empty());

  // The size is asked of DOS again when the file is opened again.
  WriteFile(Name("OWN.DAT"), "abc");
  file.Reset(1);
  EXPECT_EQ(file.Size(), 3);
}

TEST_F(DataFileTest, RecordSizeSetsTheUnit) {
  WriteFile(Name("MEMO.DBT"), std::string(512, 'A') + std::string(512, 'B') + "CC");
  RecordingFile file(Name("MEMO.DBT"), kModeReadWrite);
  file.Reset(512);
  EXPECT_EQ(file.RecordSize(), 512);
  EXPECT_EQ(file.Size(), 2);
  std::string block(512, '\0');
  file.Read(1, block.data(), 1);
  EXPECT_EQ(block, std::string(512, 'B'));
  EXPECT_EQ(file.Position(), 2u);
  file.Write(2, std::string(512, 'D').data(), 1);
  EXPECT_EQ(file.Size(), 3);
  EXPECT_TRUE(file.reports.empty());
}

TEST_F(DataFileTest, OperationsOnAClosedFileReport) {
  WriteFile(Name("CLOSED.DAT"), "x");
  RecordingFile file(Name("CLOSED.DAT"), kModeReadWrite);
  char c;
  file.Read(0, &c, 1);
  file.Write(0, "y", 1);
  EXPECT_EQ(file.Size(), 0);
  EXPECT_EQ(file.Commit(), 1);  // no handle to duplicate
  EXPECT_EQ(file.reports, (Reports{{103, 1101}, {103, 1102}, {103, 1105}, {1, 1111}}));
}

TEST_F(DataFileTest, ReadOnlyFilesOpenReadOnly) {
  const std::string name = Name("READONLY.DBF");
  WriteFile(name, "content");
  ASSERT_EQ(chmod(name.c_str(), 0444), 0);

  RecordingFile shared(name, kModeShared);
  EXPECT_TRUE(shared.Exists());
  EXPECT_EQ(shared.AccessMode(), kModeReadOnlyDenyWrite);
  EXPECT_TRUE(shared.Shared());
  shared.Reset(1);
  ASSERT_TRUE(shared.IsOpen());
  EXPECT_EQ(dos::HandleMode(shared.Handle()), 32);
  char buf[7];
  shared.Read(0, buf, 7);
  EXPECT_EQ(std::string(buf, 7), "content");
  EXPECT_TRUE(shared.reports.empty());
  shared.Write(0, "X", 1);
  EXPECT_EQ(shared.reports, (Reports{{5, 1102}}));

  RecordingFile plain(name, kModeReadWrite);
  EXPECT_EQ(plain.AccessMode(), kModeReadOnly);
  plain.Reset(1);
  ASSERT_TRUE(plain.IsOpen());
  EXPECT_EQ(dos::HandleMode(plain.Handle()), 0);
  EXPECT_EQ(plain.Entry()[21] & dos::kReadOnly, dos::kReadOnly);
  chmod(name.c_str(), 0644);
}

TEST_F(DataFileTest, SharedFilesRefuseNameAndSizeChanges) {
  const std::string name = Name("SHARED.DBF");
  WriteFile(name, "0123456789");
  RecordingFile file(name, kModeShared);
  file.Reset(1);
  file.Erase();
  file.Rename(Name("OTHER.DBF"));
  file.Truncate(2);
  EXPECT_EQ(file.reports, (Reports{{5, 1104}, {5, 1106}, {5, 1109}}));
  EXPECT_EQ(file.LastResult(), 5);
  EXPECT_EQ(file.Name(), name);
  file.Close();
  EXPECT_EQ(ReadFile(name), "0123456789");
  EXPECT_FALSE(test::Exists(Name("OTHER.DBF")));
}

TEST_F(DataFileTest, UnsharedFilesRenameAndErase) {
  WriteFile(Name("OLD.DBF"), "abc");
  RecordingFile file(Name("OLD.DBF"), kModeReadWrite);
  file.Rename(Name("NEW.DBF"));
  EXPECT_EQ(file.Name(), Name("NEW.DBF"));
  EXPECT_TRUE(FileExists(Name("NEW.DBF")));
  EXPECT_FALSE(FileExists(Name("OLD.DBF")));
  file.Reset(1);
  file.Erase();  // closes first
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.Exists());
  EXPECT_FALSE(FileExists(Name("NEW.DBF")));
  file.Erase();  // nothing left to erase
  EXPECT_EQ(file.reports, (Reports{{2, 1104}}));
}

TEST_F(DataFileTest, OneRegionPerFile) {
  const std::string name = Name("LOCKS.DBF");
  WriteFile(name, std::string(64, ' '));
  RecordingFile first(name, kModeShared);
  RecordingFile second(name, kModeShared);
  first.Reset(1);
  second.Reset(1);
  EXPECT_TRUE(first.Shared());
  EXPECT_FALSE(first.RegionLocked());  // the probe lock at Reset is released

  EXPECT_EQ(first.Lock(0x40000000u + 5, 1), 0);
  EXPECT_TRUE(first.RegionLocked());
  EXPECT_EQ(first.Lock(0x40000000u + 6, 1), 33);   // a second, different region
  EXPECT_EQ(first.Lock(0x40000000u + 5, 1), 0);    // the same region again
  EXPECT_EQ(second.Lock(0x40000000u + 5, 1), 33);  // held through another handle
  EXPECT_FALSE(second.RegionLocked());
  EXPECT_EQ(first.Unlock(), 0);
  EXPECT_FALSE(first.RegionLocked());
  EXPECT_EQ(first.Unlock(), 0);  // nothing held: nothing to do
  EXPECT_EQ(second.Lock(0x40000000u + 5, 1), 0);

  EXPECT_EQ(first.LockAll(), 0);  // the data bytes lie below the other's region
  EXPECT_EQ(first.LockLength(), 64u);
  EXPECT_EQ(first.Unlock(), 0);
  second.Close();  // closing releases the region
  EXPECT_FALSE(second.RegionLocked());

  RecordingFile unshared(name, kModeReadWrite);
  unshared.Reset(1);
  EXPECT_EQ(unshared.Lock(0, 1), 1);
  EXPECT_EQ(unshared.LastResult(), 1);
  EXPECT_TRUE(first.reports.empty());
}

TEST_F(DataFileTest, DestroyingAFileReleasesItsRegionAndLeavesTheRegistry) {
  const std::string name = Name("GONE.DBF");
  WriteFile(name, "x");
  const int before = FileRegistry().Count();
  RecordingFile other(name, kModeShared);
  other.Reset(1);
  {
    DataFile file(name, kModeShared);
    EXPECT_EQ(FileRegistry().Count(), before + 2);
    EXPECT_GE(FileRegistry().IndexOf(&file), 0);
    file.Reset(1);
    ASSERT_EQ(file.Lock(100, 10), 0);
    EXPECT_EQ(other.Lock(100, 10), 33);
  }
  EXPECT_EQ(FileRegistry().Count(), before + 1);
  EXPECT_EQ(other.Lock(100, 10), 0);
  EXPECT_TRUE(HasExitStep("engine.files"));
}

TEST_F(DataFileTest, LongHostNamesAreKeptWhole) {
  std::string folder = Name(std::string(90, 'd').c_str());
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string name = folder + "/LONG.DBF";
  WriteFile(name, "long");
  RecordingFile file(name, kModeReadWrite);
  EXPECT_TRUE(file.Exists());
  EXPECT_EQ(file.Name(), name);
  file.Reset(1);
  EXPECT_TRUE(file.IsOpen());
  EXPECT_TRUE(file.reports.empty());
}

TEST_F(DataFileTest, ExistenceAndDirectoryEntry) {
  WriteFile(Name("FOUND.TXT"), std::string(300, 'z'));
  EXPECT_TRUE(FileExists(Name("FOUND.TXT")));
  EXPECT_TRUE(FileExists(Name("found.txt")));  // case-blind
  EXPECT_FALSE(FileExists(Name("LOST.TXT")));
  EXPECT_FALSE(FileExists(""));

  DataFile file(Name("found.txt"), kModeShared);
  const DirectoryEntry& e = file.Entry();
  EXPECT_EQ(e[21], dos::kArchive);
  EXPECT_EQ(e[26] | e[27] << 8 | e[28] << 16 | e[29] << 24, 300);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&e[30])), "FOUND.TXT");
  EXPECT_NE(e[24] | e[25] << 8, 0);  // a packed date
  EXPECT_EQ(file.AccessMode(), kModeShared);
}

// A second process takes the region of a first that ends without unlocking: the exit step
// releases it, even before the process itself is gone.
TEST_F(DataFileTest, LocksHeldAtExitAreReleased) {
  const std::string name = Name("EXIT.DBF");
  WriteFile(name, "data");
  constexpr uint32_t kRegion = 0x40000000u, kLength = 0x3FFFFFFFu;
  int toParent[2], toChild[2];
  ASSERT_EQ(pipe(toParent), 0);
  ASSERT_EQ(pipe(toChild), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char go = 0;
    int status = 1;
    {
      DataFile* holder = new DataFile(name, kModeShared);  // never closed, never destroyed
      holder->Reset(1);
      if (holder->Lock(kRegion, kLength) == 0) status = 0;
      char ready = status == 0 ? 'L' : 'F';
      if (write(toParent[1], &ready, 1) != 1) _exit(2);
      if (read(toChild[0], &go, 1) != 1) _exit(3);
      RunExitSteps();  // what the program does on its way out
      char done = holder->RegionLocked() ? 'F' : 'U';
      if (write(toParent[1], &done, 1) != 1) _exit(4);
      if (read(toChild[0], &go, 1) != 1) _exit(5);
    }
    _exit(status);
  }
  char msg = 0;
  ASSERT_EQ(read(toParent[0], &msg, 1), 1);
  ASSERT_EQ(msg, 'L');
  RecordingFile mine(name, kModeShared);
  mine.Reset(1);
  EXPECT_EQ(mine.Lock(kRegion, kLength), 33);  // still held by the other process

  char go = 'g';
  ASSERT_EQ(write(toChild[1], &go, 1), 1);
  ASSERT_EQ(read(toParent[0], &msg, 1), 1);
  EXPECT_EQ(msg, 'U');
  EXPECT_EQ(mine.Lock(kRegion, kLength), 0);  // the holder is alive but its lock is gone
  EXPECT_EQ(mine.Unlock(), 0);

  ASSERT_EQ(write(toChild[1], &go, 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) close(fd);
}

// Walking a file stretch by stretch while the next is read ahead: every byte as a plain
// read gives it, a write of this file between two stretches seen, and a stretch that was
// short when read ahead (the end of the file then) read again when it is asked for.
TEST_F(DataFileTest, ReadAheadGivesWhatReadingGivesAfterWritesAndGrowth) {
  std::string bytes;
  for (int i = 0; i < 9500; ++i) bytes.push_back(static_cast<char>('a' + i % 23));
  WriteFile(Name("WALK.DAT"), bytes);
  RecordingFile file(Name("WALK.DAT"), kModeReadWrite);
  file.Reset(1);
  std::vector<uint8_t> stretch;
  std::string walked;
  for (int32_t at = 0;; at += 1000) {
    file.ReadAhead(at, stretch, 1000);
    walked.append(reinterpret_cast<const char*>(stretch.data()), file.BytesMoved());
    EXPECT_EQ(file.Position(), static_cast<uint32_t>(at) + 1000);  // as Read leaves it
    if (file.BytesMoved() < 1000) break;
  }
  EXPECT_EQ(walked, bytes);

  file.ReadAhead(0, stretch, 1000);   // the next thousand are read ahead meanwhile
  file.Write(1500, "WRITTEN", 7);     // and then changed by this file
  file.ReadAhead(1000, stretch, 1000);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stretch.data()) + 500, 7), "WRITTEN");

  file.ReadAhead(8000, stretch, 1000);  // 9000 on is read ahead: 500 bytes, the end then
  WriteFile(Name("WALK.DAT"), bytes + std::string(700, 'z'));  // another program makes it longer
  file.ReadAhead(9000, stretch, 1000);
  EXPECT_EQ(file.BytesMoved(), 1000u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stretch.data()) + 500, 500), std::string(500, 'z'));
  file.Close();
  EXPECT_TRUE(file.reports.empty());
}

}  // namespace
}  // namespace kade
