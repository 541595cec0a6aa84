// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "operations/line_numbering.h"

#include "operations/output_room.h"
#include "textfiles/record.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace quendo {

LineNumberingCore::LineNumberingCore()
    : m_first(kDigitsEnd - 1)
{
    m_prefix[kDigitsEnd - 1] = '0';
    m_prefix[kDigitsEnd] = ':';
    m_prefix[kDigitsEnd + 1] = '\t';
}

void LineNumberingCore::startAfter(std::int64_t lines)
{
    m_lines = lines;
    auto value = static_cast<std::uint64_t>(lines);
    std::size_t i = kDigitsEnd;
    do {
        m_prefix[--i] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    m_first = i;
}

std::size_t LineNumberingCore::wholeLines(
    std::string_view text, std::string &out, std::vector<std::size_t> &ends)
{
#ifdef __SSE2__
    static const bool avx2 = hasAvx2();
    if (avx2)
        return wholeLinesAvx2(text, out, ends);
#endif
    return wholeLinesPlain(text, out, ends);
}

std::size_t LineNumberingCore::wholeLinesPlain(
    std::string_view text, std::string &out, std::vector<std::size_t> &ends)
{
    return eachWholeLine(
        text, out, ends, [this](std::string_view line, std::string &to) { wholeLine(line, to); });
}

#ifdef __SSE2__
namespace {

// Where the CRs are among the 32 bytes from p, or among the left bytes when fewer.
__attribute__((target("avx2"))) std::uint32_t crMaskAvx2(const char *p, std::size_t left)
{
    if (left >= 32)
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)), _mm256_set1_epi8('\r'))));
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < left; ++i)
        mask |= std::uint32_t(p[i] == '\r') << i;
    return mask;
}

} // namespace

namespace {

__attribute__((target("avx2,popcnt"))) std::int64_t linesInAvx2(std::string_view text)
{
    std::int64_t lines = 0;
    for (std::size_t at = 0; at < text.size(); at += 32)
        lines += _mm_popcnt_u32(crMaskAvx2(text.data() + at, text.size() - at));
    return lines;
}

} // namespace

__attribute__((target("avx2,popcnt"))) std::size_t LineNumberingCore::wholeLinesAvx2(
    std::string_view text, std::string &out, std::vector<std::size_t> &ends)
{
    const char *const base = text.data();
    const std::size_t size = text.size();
    // The lines are counted first, so that the room made (and filled by the string) is what
    // they take, not what a text of CRs alone would.
    std::size_t lines = 0;
    for (std::size_t at = 0; at < size; at += 32)
        lines += std::size_t(_mm_popcnt_u32(crMaskAvx2(base + at, size - at)));
    if (lines == 0)
        return 0;
    // Each line gains its prefix and two CR LF for its CR; 64 for the blocks stored whole.
    const std::size_t old = out.size();
    char *const room = roomAtEnd(out, size + lines * (kPrefixSize + 4) + 64);
    char *w = room;
    // Written through a plain pointer: the vector's own would be read again after every byte
    // written, since bytes may alias anything.
    const std::size_t firstEnd = ends.size();
    ends.resize(firstEnd + lines);
    std::size_t *endAt = ends.data() + firstEnd;
    std::size_t lineStart = 0;
    for (std::size_t at = 0; at < size; at += 32) {
        for (std::uint32_t mask = crMaskAvx2(base + at, size - at); mask != 0; mask &= mask - 1) {
            const std::size_t cr = at + std::size_t(__builtin_ctz(mask));
            ++m_lines;
            countUp();
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(w),
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(m_prefix + m_first)));
            w += kPrefixSize - m_first;
            w = copyInBlocksAvx2(base + lineStart, cr - lineStart, size - lineStart, w);
            std::memcpy(w, "\r\n\r\n", 4);
            w += 4;
            *endAt++ = old + std::size_t(w - room);
            lineStart = cr + 1;
            if (lineStart < size && base[lineStart] == '\n')
                ++lineStart;
        }
    }
    out.resize(old + std::size_t(w - room));
    return lineStart;
}
#endif

std::int64_t LineNumberingCore::linesIn(std::string_view text)
{
#ifdef __SSE2__
    static const bool avx2 = hasAvx2();
    if (avx2)
        return linesInAvx2(text);
#endif
    return std::int64_t(std::count(text.begin(), text.end(), '\r'));
}

} // namespace quendo
