// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "operations/output_room.h"

#include <array>

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace quendo {

#ifdef __SSE2__

namespace {

// For each pattern of c among eight bytes (bit i: byte i is c): the shuffle that spreads the
// eight bytes over sixteen with two free places for each c, and the CR LF to put there.
struct Widening
{
    alignas(16) std::array<std::array<std::uint8_t, 16>, 256> shuffle {};
    alignas(16) std::array<std::array<std::uint8_t, 16>, 256> lineEnds {};
};
constexpr Widening kWidening = [] {
    Widening table;
    for (unsigned m = 0; m < 256; ++m) {
        unsigned out = 0;
        for (unsigned i = 0; i < 8; ++i) {
            if ((m >> i & 1) != 0) {
                // Outside the eight bytes: the shuffle gives zero, the line end fills it.
                table.shuffle[m][out] = 0x80;
                table.lineEnds[m][out++] = '\r';
                table.shuffle[m][out] = 0x80;
                table.lineEnds[m][out++] = '\n';
            } else {
                table.shuffle[m][out++] = static_cast<std::uint8_t>(i);
            }
        }
        for (; out < 16; ++out)
            table.shuffle[m][out] = 0x80;
    }
    return table;
}();

} // namespace

__attribute__((target("avx2,popcnt"))) char *copyWithLineEndsAvx2(
    const char *p, const char *end, char c, char *w, std::int64_t &met)
{
    const __m256i wanted = _mm256_set1_epi8(c);
    std::int64_t count = 0;
    for (; end - p >= 32; p += 32) {
        const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const auto mask
            = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, wanted)));
        count += _mm_popcnt_u32(mask);
        // Each eight bytes become 8 to 16, stored as sixteen; w moves on by the valid ones.
        for (unsigned k = 0; k < 4; ++k) {
            const unsigned m = (mask >> (8 * k)) & 0xFF;
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + 8 * k));
            const __m128i shuffle
                = _mm_load_si128(reinterpret_cast<const __m128i *>(kWidening.shuffle[m].data()));
            const __m128i lineEnds
                = _mm_load_si128(reinterpret_cast<const __m128i *>(kWidening.lineEnds[m].data()));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(w),
                _mm_or_si128(_mm_shuffle_epi8(bytes, shuffle), lineEnds));
            w += 8 + _mm_popcnt_u32(m);
        }
    }
    met += count;
    return copyWithLineEndsPlain(p, end, c, w, met);
}

#endif

} // namespace quendo
