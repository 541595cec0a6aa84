// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Writing a core's output through a pointer: appending piece by piece costs more than the work
// itself when the pieces are a few bytes each.
#include "textfiles/processor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace quendo {

// Makes out size bytes long, the bytes past its present size left as they are: a room that
// the caller writes over need not be filled with zeros first, which costs a pass of its own.
void growUnfilled(std::string &out, std::size_t size);

// Makes room for room more bytes at the end of out and returns where they begin. The caller
// writes there, then cuts out back to what it wrote with out.resize(). Grows geometrically, so
// that many small feeds stay linear.
inline char *roomAtEnd(std::string &out, std::size_t room)
{
    const std::size_t old = out.size();
    if (out.capacity() - old < room)
        out.reserve(std::max(old + room, 2 * out.capacity()));
    growUnfilled(out, old + room);
    return out.data() + old;
}

// Copies [p, end) to w with every byte c written as CR LF; returns the end of what was written
// and counts the c met. w needs room for 2 * (end - p) + 16 bytes. The plain loop is the rule
// itself: the block paths are checked against it.
inline char *copyWithLineEndsPlain(
    const char *p, const char *end, char c, char *w, std::int64_t &met)
{
    for (; p != end; ++p) {
        if (*p == c) {
            *w++ = '\r';
            *w++ = '\n';
            ++met;
        } else {
            *w++ = *p;
        }
    }
    return w;
}

#ifdef __SSE2__
// Sixteen bytes at a time, starting again after each c: any x86-64 has it.
inline char *copyWithLineEndsSse2(
    const char *p, const char *end, char c, char *w, std::int64_t &met)
{
    // A block is stored whole and w moves on by what of it is valid.
    const __m128i wanted = _mm_set1_epi8(c);
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const unsigned mask
            = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(w), block);
        if (mask == 0) {
            p += 16;
            w += 16;
            continue;
        }
        const unsigned at = static_cast<unsigned>(__builtin_ctz(mask));
        w += at;
        *w++ = '\r';
        *w++ = '\n';
        p += at + 1;
        ++met;
    }
    return copyWithLineEndsPlain(p, end, c, w, met);
}

// Thirty-two bytes a step, each eight of them widened by one shuffle whatever their c, so that
// no branch depends on where the lines end. Only where the processor has AVX2.
char *copyWithLineEndsAvx2(const char *p, const char *end, char c, char *w, std::int64_t &met);

// Copies length bytes from p to w in 32-byte blocks while readable (at least length) bytes
// from p hold a whole block, the rest as it is; returns the end of what was copied. The
// blocks may write up to 31 bytes past it, for the next copy to write over: a copy that cost
// the same whatever the length. Only where the processor has AVX2.
__attribute__((target("avx2"))) inline char *copyInBlocksAvx2(
    const char *p, std::size_t length, std::size_t readable, char *w)
{
    std::size_t i = 0;
    for (; i < length && readable - i >= 32; i += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(w + i),
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + i)));
    if (i < length)
        std::memcpy(w + i, p + i, length - i);
    return w + length;
}
#endif

// The fastest of the above that this processor runs.
inline char *copyWithLineEnds(const char *p, const char *end, char c, char *w, std::int64_t &met)
{
#ifdef __SSE2__
    static const bool avx2 = hasAvx2();
    return avx2 ? copyWithLineEndsAvx2(p, end, c, w, met) : copyWithLineEndsSse2(p, end, c, w, met);
#else
    return copyWithLineEndsPlain(p, end, c, w, met);
#endif
}

// The most room that appendWithLineEnds takes for size bytes in all, fed to an empty out in
// any parts: every byte may become two, and a block copy writes sixteen past its end.
constexpr std::size_t lineEndsRoom(std::size_t size)
{
    return 2 * size + 16;
}

// Appends in to out with every byte c written as CR LF, counting in met the c met.
inline void appendWithLineEnds(std::string_view in, char c, std::string &out, std::int64_t &met)
{
    // Taken in blocks, so that the room made for the worst case, c in every byte, stays small.
    constexpr std::size_t kBlock = 64 * 1024;
    for (std::size_t at = 0; at < in.size(); at += kBlock) {
        const std::string_view block = in.substr(at, kBlock);
        char *w = roomAtEnd(out, 2 * block.size() + 16);
        w = copyWithLineEnds(block.data(), block.data() + block.size(), c, w, met);
        out.resize(std::size_t(w - out.data()));
    }
}

} // namespace quendo
