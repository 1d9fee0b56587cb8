// Little-endian integers and short strings in byte buffers: how the door's files, the
// message base and our own resource files lay out their numbers and texts (the formats are
// written up in docs/formats/). One home for the byte order, so no format has helpers of
// its own.
//
// A short string of capacity N takes N + 1 bytes: a length byte, then the characters. A
// length byte above N is read as N. Writing cuts the text to N characters and leaves the
// bytes behind the new length as they were, since the DOS programs carry them.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kade::bytes {

constexpr uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
constexpr int16_t GetI16(const uint8_t* p) { return static_cast<int16_t>(GetU16(p)); }
constexpr uint32_t GetU32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
constexpr int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }

constexpr void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
constexpr void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The short string of capacity `capacity` at `p`.
inline std::string GetShortString(const uint8_t* p, std::size_t capacity) {
  const std::size_t length = p[0] < capacity ? p[0] : capacity;
  return std::string(reinterpret_cast<const char*>(p + 1), length);
}

// Writes `text`, cut to `capacity` characters (at most 255), as the short string at `p`.
inline void PutShortString(uint8_t* p, std::size_t capacity, std::string_view text) {
  if (capacity > 255) capacity = 255;
  const std::size_t length = text.size() < capacity ? text.size() : capacity;
  p[0] = static_cast<uint8_t>(length);
  for (std::size_t i = 0; i < length; ++i) p[1 + i] = static_cast<uint8_t>(text[i]);
}

// The first byte in [p, end) that is one of `Stops`, or end: for the scans of texts (line
// ends, end marks) that would otherwise look at every byte through a table. Sixteen bytes
// are compared at once where the processor has SSE2 (every x86-64 does); the result is the
// same either way.
template <uint8_t... Stops>
const uint8_t* FindFirstOf(const uint8_t* p, const uint8_t* end) {
#if defined(__SSE2__)
  auto hits = [](const uint8_t* at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i hit = _mm_setzero_si128();
    ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(Stops))))), ...);
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
  };
  if (end - p >= 16) {
    for (; end - p >= 16; p += 16)
      if (const unsigned mask = hits(p)) return p + __builtin_ctz(mask);
    if (p == end) return end;
    // The last bytes in one more load of the sixteen before the end; the bytes of it that
    // were looked at already are left out.
    const auto seen = static_cast<unsigned>(16 - (end - p));
    if (const unsigned mask = hits(end - 16) >> seen) return p + __builtin_ctz(mask);
    return end;
  }
#endif
  for (; p < end; ++p)
    if (((*p == Stops) || ...)) return p;
  return end;
}

}  // namespace kade::bytes
