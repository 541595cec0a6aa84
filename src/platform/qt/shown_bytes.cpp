// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/shown_bytes.h"

#include "textfiles/processor.h"

#include <bit>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace quendo {
namespace {

bool isCharacterStart(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// One byte of the text into shown, a break first where its character would make the run too
// long.
void takeShown(char c, std::size_t longest, std::size_t &run, std::string &shown,
    std::vector<std::size_t> &breaks)
{
    if (isLineEnd(c)) {
        run = 0;
    } else if (isCharacterStart(c)) {
        if (run == longest) {
            breaks.push_back(shown.size());
            shown += '\n';
            run = 0;
        }
        ++run;
    }
    shown += c;
}

#ifdef __SSE2__
// Bit i: byte i of the 32 at p ends a line; and, of the others, begins a character.
struct RunMasks
{
    std::uint32_t ends, starts;
};

__attribute__((target("avx2"))) RunMasks runMasksAt(const char *p)
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    const auto ends = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')),
            _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n')))));
    // Signed, the continuation bytes 0x80..0xBF are the ones at -65 and below.
    const auto starts = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpgt_epi8(v, _mm256_set1_epi8(-65))));
    return { ends, starts & ~ends };
}

// What a block does to the run: the characters before its first line end (all of them when it
// has none), and the run after its last one.
struct BlockRun
{
    std::size_t beforeEnd;
    bool ended;
    std::size_t afterEnd;
};

__attribute__((target("avx2,popcnt"))) BlockRun blockRun(RunMasks m)
{
    if (m.ends == 0)
        return { std::size_t(__builtin_popcount(m.starts)), false, 0 };
    const int first = __builtin_ctz(m.ends);
    const int last = 31 - __builtin_clz(m.ends);
    const std::uint32_t after = last == 31 ? 0 : m.starts >> (last + 1);
    return { std::size_t(__builtin_popcount(m.starts & ((1u << first) - 1))), true,
        std::size_t(__builtin_popcount(after)) };
}

// A block needs no break where the characters before its first line end keep the run within
// longest: a run that begins within the block is shorter than a block, and so than longest.
__attribute__((target("avx2,popcnt"))) std::string_view breakLongRunsAvx2(std::string_view utf8,
    std::size_t longest, std::size_t &run, std::string &shown, std::vector<std::size_t> &breaks)
{
    const char *const p = utf8.data();
    const std::size_t n = utf8.size();
    std::size_t counted = run;
    bool tooLong = false;
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const BlockRun b = blockRun(runMasksAt(p + i));
        if (counted + b.beforeEnd > longest) {
            tooLong = true;
            break;
        }
        counted = b.ended ? b.afterEnd : counted + b.beforeEnd;
    }
    for (; i < n && !tooLong; ++i) {
        if (isLineEnd(p[i]))
            counted = 0;
        else if (isCharacterStart(p[i]) && ++counted > longest)
            tooLong = true;
    }
    if (!tooLong) {
        run = counted;
        return utf8;
    }
    shown.clear();
    shown.reserve(n + n / longest + 1);
    i = 0;
    for (; i + 32 <= n; i += 32) {
        const BlockRun b = blockRun(runMasksAt(p + i));
        if (run + b.beforeEnd <= longest) {
            shown.append(p + i, 32);
            run = b.ended ? b.afterEnd : run + b.beforeEnd;
            continue;
        }
        for (std::size_t j = i; j < i + 32; ++j)
            takeShown(p[j], longest, run, shown, breaks);
    }
    for (; i < n; ++i)
        takeShown(p[i], longest, run, shown, breaks);
    return shown;
}

__attribute__((target("avx2,popcnt"))) std::size_t codePageGrowthBoundAvx2(std::string_view bytes)
{
    const char *const p = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t extra = 0, i = 0;
    // Signed, the bytes 0x80..0x9F are the ones below -96.
    const __m256i below0xA0 = _mm256_set1_epi8(-96);
    for (; i + 64 <= n; i += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + i + 32));
        const auto high = std::uint64_t(std::uint32_t(_mm256_movemask_epi8(a)))
            | std::uint64_t(std::uint32_t(_mm256_movemask_epi8(b))) << 32;
        const auto low
            = std::uint64_t(std::uint32_t(_mm256_movemask_epi8(_mm256_cmpgt_epi8(below0xA0, a))))
            | std::uint64_t(std::uint32_t(_mm256_movemask_epi8(_mm256_cmpgt_epi8(below0xA0, b))))
                << 32;
        extra += std::size_t(__builtin_popcountll(high) + __builtin_popcountll(low));
    }
    return extra + codePageGrowthBoundPlain(bytes.substr(i));
}
#endif

} // namespace

std::size_t codePageGrowthBoundPlain(std::string_view bytes)
{
    std::size_t extra = 0;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        extra += b >= 0xA0 ? 1 : b >= 0x80 ? 2 : 0;
    }
    return extra;
}

std::size_t codePageGrowthBoundWords(std::string_view bytes)
{
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    const char *data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t extra = 0, i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        const std::uint64_t beyondAscii = word & kHigh;
        // Bits 6 and 5 of each byte, moved up to its bit 7: both clear from 0x80 to 0x9F.
        const std::uint64_t below0xA0 = beyondAscii & ~(word << 1) & ~(word << 2) & kHigh;
        extra += std::size_t(std::popcount(beyondAscii) + std::popcount(below0xA0));
    }
    return extra + codePageGrowthBoundPlain(bytes.substr(i));
}

std::size_t codePageGrowthBound(std::string_view bytes)
{
#ifdef __SSE2__
    static const bool avx2 = hasAvx2();
    if (avx2)
        return codePageGrowthBoundAvx2(bytes);
#endif
    return codePageGrowthBoundWords(bytes);
}

std::string_view breakLongRunsPlain(std::string_view utf8, std::size_t longest, std::size_t &run,
    std::string &shown, std::vector<std::size_t> &breaks)
{
    // Usually no run is too long, and the text goes in as it is.
    std::size_t counted = run;
    bool tooLong = false;
    for (char c : utf8) {
        if (isLineEnd(c))
            counted = 0;
        else if (isCharacterStart(c) && ++counted > longest) {
            tooLong = true;
            break;
        }
    }
    if (!tooLong) {
        run = counted;
        return utf8;
    }
    shown.clear();
    shown.reserve(utf8.size() + utf8.size() / longest + 1);
    for (char c : utf8)
        takeShown(c, longest, run, shown, breaks);
    return shown;
}

std::string_view breakLongRuns(std::string_view utf8, std::size_t longest, std::size_t &run,
    std::string &shown, std::vector<std::size_t> &breaks)
{
#ifdef __SSE2__
    static const bool avx2 = hasAvx2();
    if (avx2 && longest >= 32)
        return breakLongRunsAvx2(utf8, longest, run, shown, breaks);
#endif
    return breakLongRunsPlain(utf8, longest, run, shown, breaks);
}

} // namespace quendo
