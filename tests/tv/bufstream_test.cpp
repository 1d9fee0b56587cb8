// File and memory streams: buffering across sizes, positions, truncation and failures.
#include "tv/bufstream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/test_support.h"

namespace kade::tv {
namespace {

using kade::test::ReadFile;
using kade::test::TempDir;
using kade::test::WriteFile;

// Drives a buffered file stream and a memory stream through writes, seeks, truncation and reads,
// and compares the results with plain strings. The size test repeats one scenario for several
// buffer sizes over a repeatable byte sequence, so that a mistake at a buffer boundary shows up as
// a wrong byte. The other tests pin down the status and error code after a failure, or the bytes
// left in the file.
std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 3);
  return s;
}

class BufStreamSizes : public ::testing::TestWithParam<std::size_t> {};

TEST_P(BufStreamSizes, WritesSeeksOverwritesAndReadsBack) {
  TempDir dir;
  std::string name = dir.File("DATA.BIN");
  std::string expected = Pattern(5000);
  {
    TBufStream s(name, StreamMode::kCreate, GetParam());
    ASSERT_TRUE(s.ok());
    s.WriteBytes(expected);
    s.Seek(10);
    s.WriteBytes("ABCDEFGHIJ");  // overwrite inside
    expected.replace(10, 10, "ABCDEFGHIJ");
    s.Seek(4990);
    EXPECT_EQ(s.ReadBytes(10), expected.substr(4990, 10));
    s.Seek(4995);
    // Covers positions 4995 to 5004: five old bytes are replaced and five are added, so the string
    // swaps five characters for ten and the size becomes 5005.
    s.WriteBytes("0123456789");  // past the old end
    expected.replace(4995, 5, "0123456789");
    EXPECT_EQ(s.GetSize(), 5005u);
    s.Seek(0);
    EXPECT_EQ(s.ReadBytes(5005), expected);
    EXPECT_TRUE(s.ok());
  }
  // The block above has ended and destroyed the stream, so bytes that were still in its buffer
  // must have reached the file by now.
  EXPECT_EQ(ReadFile(name), expected);

  TBufStream r(name, StreamMode::kOpenRead, GetParam());
  r.Seek(4000);
  EXPECT_EQ(r.ReadBytes(5), expected.substr(4000, 5));
  r.Seek(3);
  EXPECT_EQ(r.ReadU8(), static_cast<uint8_t>(expected[3]));
  EXPECT_TRUE(r.ok());
}

// With 1 to 4096 the 5000 bytes cross the buffer's edge; 10000 holds the whole file at once.
INSTANTIATE_TEST_SUITE_P(Buffers, BufStreamSizes, ::testing::Values(1, 7, 1024, 4096, 10000));

TEST(BufStream, AMissingFileIsAnInitErrorWithTheDosCode) {
  TempDir dir;
  TBufStream s(dir.File("NONE.TVR"), StreamMode::kOpenRead, 4096);
  EXPECT_EQ(s.status(), stInitError);
  EXPECT_EQ(s.errorInfo(), 2);
  EXPECT_FALSE(s.isOpen());
  EXPECT_EQ(s.ReadU16(), 0);
}

TEST(BufStream, ReadingPastTheEndFailsAndFillsZeros) {
  TempDir dir;
  WriteFile(dir.File("SHORT.BIN"), "\x01\x02\x03");
  TBufStream s(dir.File("SHORT.BIN"), StreamMode::kOpenRead, 2);
  // Little-endian: the bytes 01 02 give 0x0201. One byte of the file is left for the next read.
  EXPECT_EQ(s.ReadU16(), 0x0201);
  EXPECT_EQ(s.ReadU32(), 0u);  // one byte there, three missing: all zero
  EXPECT_EQ(s.status(), stReadError);
  EXPECT_EQ(s.errorInfo(), 0);
  s.Reset();
  s.Seek(0);
  EXPECT_EQ(s.ReadU8(), 1);
}

TEST(BufStream, ReadOnlyStreamRefusesWrites) {
  TempDir dir;
  WriteFile(dir.File("RO.BIN"), "abc");
  TBufStream s(dir.File("RO.BIN"), StreamMode::kOpenRead, 16);
  s.WriteU8(1);
  EXPECT_EQ(s.status(), stWriteError);
  EXPECT_EQ(s.errorInfo(), 5);
  EXPECT_EQ(ReadFile(dir.File("RO.BIN")), "abc");
}

TEST(BufStream, TruncateCutsAtThePosition) {
  TempDir dir;
  std::string name = dir.File("CUT.BIN");
  {
    TBufStream s(name, StreamMode::kCreate, 8);
    s.WriteBytes(Pattern(100));
    s.Seek(40);
    s.Truncate();
    EXPECT_EQ(s.GetSize(), 40u);
    // Writing goes on from the cut: two bytes at position 40 make a file of 42.
    s.WriteBytes("xy");
    EXPECT_TRUE(s.ok());
  }
  EXPECT_EQ(ReadFile(name), Pattern(40) + "xy");
}

TEST(BufStream, OpensDosNamesCaseBlind) {
  TempDir dir;
  WriteFile(dir.File("kademgr.tvr"), "KADE");
  TBufStream s(dir.path() + "/KADEMGR.TVR", StreamMode::kOpenRead, 4096);
  EXPECT_TRUE(s.ok());
  EXPECT_EQ(s.ReadBytes(4), "KADE");
}

TEST(MemoryStream, ReadsWritesAndTruncates) {
  TMemoryStream s("hello");
  EXPECT_EQ(s.ReadBytes(5), "hello");
  s.WriteBytes(" world");
  s.Seek(5);
  s.Truncate();
  EXPECT_EQ(s.data(), "hello");
  s.Seek(7);
  s.WriteU8('!');  // a gap is filled with zeros
  EXPECT_EQ(s.data(), std::string("hello\0\0!", 8));
  s.Seek(8);
  EXPECT_EQ(s.ReadU8(), 0);
  EXPECT_EQ(s.status(), stReadError);
}

}  // namespace
}  // namespace kade::tv
