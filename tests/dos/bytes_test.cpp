// Little-endian integers and short strings as the file formats lay them out.
#include "platform/dos/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace kade {
namespace {

TEST(Bytes, IntegersLowByteFirst) {
  std::array<uint8_t, 4> b{};
  bytes::PutU16(b.data(), 0x1234);
  EXPECT_EQ(b[0], 0x34);
  EXPECT_EQ(b[1], 0x12);
  EXPECT_EQ(bytes::GetU16(b.data()), 0x1234);
  bytes::PutU16(b.data(), static_cast<uint16_t>(-2));
  EXPECT_EQ(bytes::GetI16(b.data()), -2);
  bytes::PutU32(b.data(), 0x89ABCDEF);
  EXPECT_EQ(b, (std::array<uint8_t, 4>{0xEF, 0xCD, 0xAB, 0x89}));
  EXPECT_EQ(bytes::GetU32(b.data()), 0x89ABCDEFu);
  EXPECT_EQ(bytes::GetI32(b.data()), static_cast<int32_t>(0x89ABCDEF));
}

TEST(Bytes, ShortStringsAreCutAndCarryTheBytesBehindTheirLength) {
  std::array<uint8_t, 6> b{3, 'a', 'b', 'c', 'X', 'Y'};
  EXPECT_EQ(bytes::GetShortString(b.data(), 5), "abc");
  bytes::PutShortString(b.data(), 5, "z");
  EXPECT_EQ(b, (std::array<uint8_t, 6>{1, 'z', 'b', 'c', 'X', 'Y'}));
  bytes::PutShortString(b.data(), 5, "longer than five");
  EXPECT_EQ(bytes::GetShortString(b.data(), 5), "longe");
  b[0] = 200;  // a length beyond the capacity reads as the capacity
  EXPECT_EQ(bytes::GetShortString(b.data(), 5), "longe");
  EXPECT_EQ(bytes::GetShortString(b.data(), 0), "");
}

// Every start and end within a buffer, with the stop bytes at every place (and none): the
// same first stop as looking at each byte in turn, for ranges shorter than, as long as and
// longer than the sixteen bytes looked at together.
TEST(Bytes, FindFirstOfFindsTheFirstStopOfAnyRange) {
  std::vector<uint8_t> buffer(70, 'x');
  for (size_t at = 0; at <= buffer.size(); ++at) {
    std::vector<uint8_t> b = buffer;
    if (at < b.size()) b[at] = at % 2 ? 0x0A : 0x1A;
    if (at + 5 < b.size()) b[at + 5] = 0x0D;
    for (size_t first = 0; first <= b.size(); ++first)
      for (size_t last = first; last <= b.size(); ++last) {
        const uint8_t* p = b.data() + first;
        const uint8_t* end = b.data() + last;
        const uint8_t* expected = std::find_if(p, end, [](uint8_t c) { return c == 0x0D || c == 0x0A || c == 0x1A; });
        ASSERT_EQ((bytes::FindFirstOf<0x0D, 0x0A, 0x1A>(p, end)), expected) << at << " " << first << " " << last;
      }
  }
}

}  // namespace
}  // namespace kade
