// The owning file handle: closed on every way out, moved not copied, a failed open holds
// nothing.
#include "platform/dos/file_handle.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "tests/support/test_support.h"

namespace kade {
namespace {

TEST(FileHandle, ClosesOnEveryWayOutAndMovesItsHandle) {
  test::TempDir dir;
  test::WriteFile(dir.File("A.TXT"), "abc");
  const int before = test::OpenDescriptors();
  try {
    dos::FileHandle file;
    ASSERT_EQ(file.Open(dir.File("A.TXT"), 0x00), 0);
    EXPECT_EQ(test::OpenDescriptors(), before + 1);
    throw std::runtime_error("a failure half-way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(test::OpenDescriptors(), before);

  dos::FileHandle first;
  EXPECT_EQ(first.Open(dir.File("MISSING.TXT"), 0x00), dos::kFileNotFound);
  EXPECT_FALSE(first.IsOpen());
  ASSERT_EQ(first.Open(dir.File("A.TXT"), 0x00), 0);
  dos::FileHandle second = std::move(first);
  EXPECT_FALSE(first.IsOpen());
  ASSERT_TRUE(second.IsOpen());
  uint32_t size = 0;
  EXPECT_EQ(dos::FileSize(second.get(), size), 0);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(second.Close(), 0);
  EXPECT_EQ(second.Close(), 0);  // nothing open any more
  EXPECT_EQ(test::OpenDescriptors(), before);
}

}  // namespace
}  // namespace kade
