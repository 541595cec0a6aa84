// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "operations/fixed_length.h"

#include "operations/output_room.h"
#include "textfiles/two_byte_blocks.h"
#include "textfiles/utf16.h"
#include "textfiles/utf8.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace quendo {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

std::optional<int> lineLengthFromReply(std::string_view reply)
{
    while (!reply.empty() && isBlank(reply.front()))
        reply.remove_prefix(1);
    while (!reply.empty() && isBlank(reply.back()))
        reply.remove_suffix(1);
    bool negative = false;
    if (!reply.empty() && (reply.front() == '+' || reply.front() == '-')) {
        negative = reply.front() == '-';
        reply.remove_prefix(1);
    }
    if (reply.empty())
        return std::nullopt;
    // Saturates just past the 16-bit range so that long digit strings cannot overflow.
    long value = 0;
    for (char c : reply) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = std::min(value * 10 + (c - '0'), 32769L);
    }
    // Negative values, in range or not, are refused like 0 and 1.
    if (negative || value < 2 || value > 32767)
        return std::nullopt;
    return static_cast<int>(value);
}

namespace {

// Copies take bytes from p to w with CR and LF each written as a space. Sixteen bytes at a time
// while the source has them; may write up to fifteen bytes past w + take.
void copySpacingLineEnds(const char *p, std::size_t take, const char *end, char *w)
{
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), space = _mm_set1_epi8(' ');
    for (; i < take && end - (p + i) >= 16; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(w + i),
            _mm_or_si128(_mm_andnot_si128(ends, v), _mm_and_si128(ends, space)));
    }
#endif
    for (; i < take; ++i)
        w[i] = (p[i] == '\r' || p[i] == '\n') ? ' ' : p[i];
}

// The number of ASCII bytes from p on, before end or the first byte beyond ASCII.
std::size_t asciiRun(const unsigned char *p, const unsigned char *end)
{
    const unsigned char *q = p;
#ifdef __SSE2__
    for (; end - q >= 16; q += 16) {
        const auto high = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(q))));
        if (high != 0)
            return std::size_t(q - p) + std::size_t(__builtin_ctz(high));
    }
#endif
    while (q != end && *q < 0x80)
        ++q;
    return std::size_t(q - p);
}

#ifdef __SSE2__
// For each byte: how many bits it has set, and where each of them is.
struct BitSelect
{
    std::array<std::uint8_t, 256> count {};
    std::array<std::array<std::uint8_t, 8>, 256> at {};
};
constexpr BitSelect kBitSelect = [] {
    BitSelect table;
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned bit = 0; bit < 8; ++bit)
            if ((b >> bit & 1) != 0)
                table.at[b][table.count[b]++] = static_cast<std::uint8_t>(bit);
    return table;
}();

// When the sixteen bytes from p (a character's start) hold ASCII and whole two-byte characters
// only, the bytes of the first of them up to want characters, with their count in taken;
// 0 otherwise. A lead byte last in the block is left for the next. The sixteen bytes go to w
// in any case, CR and LF as spaces: w needs room for them.
std::size_t twoByteBlock(const unsigned char *p, std::int64_t want, std::int64_t &taken, char *w)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    // Stored whole with CR and LF as spaces; only the bytes taken count.
    const __m128i ends = _mm_or_si128(
        _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(w),
        _mm_or_si128(_mm_andnot_si128(ends, v), _mm_and_si128(ends, _mm_set1_epi8(' '))));
    TwoByteMasks masks;
    if (!onlyAsciiAndTwoByte(v, 0, masks))
        return 0;
    const unsigned lead = masks.lead;
    unsigned starts = ~masks.continuation & 0xFFFF;
    if ((lead & 0x8000) != 0)
        starts &= 0x7FFF;
    // The start of character want (from 0), looked up a byte of the mask at a time: counting
    // bit by bit mispredicts at every line.
    const unsigned low = starts & 0xFF, highStarts = starts >> 8;
    const std::int64_t inLow = kBitSelect.count[low];
    const std::int64_t whole = inLow + kBitSelect.count[highStarts];
    if (want >= whole) {
        taken = whole;
        return (lead & 0x8000) != 0 ? 15 : 16;
    }
    taken = want;
    if (want < inLow)
        return kBitSelect.at[low][want];
    return 8 + kBitSelect.at[highStarts][want - inLow];
}
#endif

} // namespace

char *fixedGroupsPlain(const char *p, const char *end, std::int64_t n, std::int64_t &steps, char *w)
{
    for (; p != end; ++p) {
        // A line break is due only when another byte follows it, so none ends the output.
        if (steps % n == 0) {
            *w++ = '\r';
            *w++ = '\n';
            ++steps;
        }
        *w++ = (*p == '\r' || *p == '\n') ? ' ' : *p;
        ++steps;
    }
    return w;
}

char *fixedGroupsSse2(const char *p, const char *end, std::int64_t n, std::int64_t &steps, char *w)
{
    // pos is the step within the current line: step 0 emits the CR LF, steps 1..n-1 read.
    std::int64_t pos = steps % n;
    while (p != end) {
        if (pos == 0) {
            *w++ = '\r';
            *w++ = '\n';
            ++steps;
            pos = 1;
        }
        const std::size_t take = std::min<std::size_t>(std::size_t(n - pos), std::size_t(end - p));
        copySpacingLineEnds(p, take, end, w);
        p += take;
        w += take;
        steps += static_cast<std::int64_t>(take);
        pos += static_cast<std::int64_t>(take);
        if (pos == n)
            pos = 0;
    }
    return w;
}

#ifdef __SSE2__
__attribute__((target("avx2"))) char *fixedGroupsAvx2(
    const char *p, const char *end, std::int64_t n, std::int64_t &steps, char *w)
{
    // The group begun before, to its end, the usual way; then whole groups, each its CR LF and
    // the same number of 32-byte blocks, stored whole: the next group writes over the excess.
    if (const std::int64_t pos = steps % n; pos != 0) {
        const char *const groupEnd = p + std::min<std::int64_t>(n - pos, end - p);
        w = fixedGroupsSse2(p, groupEnd, n, steps, w);
        p = groupEnd;
    }
    const auto group = std::size_t(n - 1);
    const std::size_t blocks = (group + 31) / 32;
    const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n'),
                  space = _mm256_set1_epi8(' ');
    std::int64_t groups = 0;
    for (; std::size_t(end - p) >= 32 * blocks; p += group, w += group + 2, ++groups) {
        std::memcpy(w, "\r\n", 2);
        for (std::size_t b = 0; b < blocks; ++b) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32 * b));
            const __m256i ends
                = _mm256_or_si256(_mm256_cmpeq_epi8(v, cr), _mm256_cmpeq_epi8(v, lf));
            _mm256_storeu_si256(
                reinterpret_cast<__m256i *>(w + 2 + 32 * b), _mm256_blendv_epi8(v, space, ends));
        }
    }
    steps += groups * n;
    return fixedGroupsSse2(p, end, n, steps, w);
}
#else
char *fixedGroupsAvx2(const char *p, const char *end, std::int64_t n, std::int64_t &steps, char *w)
{
    return fixedGroupsPlain(p, end, n, steps, w);
}
#endif

FixedLengthCore::FixedLengthCore(int n, Encoding encoding)
    : m_n(std::max(n, 2)) // a length of 1 would emit line breaks forever
    , m_utf8(readsAsUtf8(encoding))
    , m_loneSurrogates(isUtf16(encoding))
{
    assert(n >= 2);
}

std::size_t FixedLengthCore::outputRoom(std::size_t size) const
{
    // What the output holds, at most one CR LF a group more than whole groups, and what the
    // last part's room asks beyond it: a CR LF more and the 32 bytes of a block copy.
    return size + 2 * (size / std::size_t(m_n - 1) + 2) + 32;
}

void FixedLengthCore::feed(std::string_view in, std::string &out)
{
    if (in.empty())
        return;
    if (m_utf8) {
        feedUtf8(in, out);
        return;
    }
    const std::int64_t n = m_n;
    // Written through a pointer into room made up front: short lengths put a break after
    // every byte or two, where appending piece by piece would dominate the run time.
    char *w = roomAtEnd(out, in.size() + 2 * (in.size() / std::size_t(n - 1) + 1) + 32);
    static const bool avx2 = hasAvx2();
    const char *const end = in.data() + in.size();
    w = avx2 ? fixedGroupsAvx2(in.data(), end, n, m_steps, w)
             : fixedGroupsSse2(in.data(), end, n, m_steps, w);
    out.resize(std::size_t(w - out.data()));
}

std::int64_t FixedLengthCore::charactersIn(std::string_view text) const
{
    if (m_loneSurrogates)
        return std::int64_t(utf16FormCharacterCount(text));
    return std::int64_t(m_utf8 ? utf8CharacterCount(text) : text.size());
}

void FixedLengthCore::startAfter(std::int64_t characters)
{
    // Each group of n - 1 characters comes after its CR LF, one step each.
    m_carry.clear();
    m_steps = characters == 0 ? 0 : characters + (characters + m_n - 2) / (m_n - 1);
}

void FixedLengthCore::take(std::string_view character, std::string &out)
{
    if (m_steps % m_n == 0) {
        out.append("\r\n", 2);
        ++m_steps;
    }
    if (character[0] == '\r' || character[0] == '\n')
        out += ' ';
    else
        out.append(character);
    ++m_steps;
}

void FixedLengthCore::feedUtf8(std::string_view in, std::string &out)
{
    in.remove_prefix(takeCarried(
        m_carry, in, [&](std::string_view c) { take(c, out); }, m_loneSurrogates));
    // The cut character at the end waits for the next part; the bytes after each character
    // still decide how long it is, so the whole part is looked at.
    const std::size_t end = in.size() - utf8CutShortTail(in, m_loneSurrogates);
    m_carry.append(in.substr(end));
    if (end == 0)
        return;
    const std::int64_t n = m_n;
    // Written through a pointer into room made up front, as in the code page: there are no
    // more characters than bytes; and sixteen bytes for a block copy of ASCII.
    char *w = roomAtEnd(out, end + 2 * (end / std::size_t(n - 1) + 1) + 16);
    const auto *p = reinterpret_cast<const unsigned char *>(in.data());
    const auto *const stop = p + end;
    std::int64_t pos = m_steps % n;
    const unsigned char *asciiEnd = p; // where the ASCII run last measured ends
    while (p != stop) {
        if (pos == 0) {
            *w++ = '\r';
            *w++ = '\n';
            ++m_steps;
            pos = 1;
        }
        std::int64_t taken = 1;
#ifdef __SSE2__
        // Text of ASCII and two-byte characters is cut sixteen bytes at a time.
        if (p >= asciiEnd && stop - p >= 16) {
            if (const std::size_t bytes = twoByteBlock(p, n - pos, taken, w); bytes != 0) {
                p += bytes;
                w += bytes;
                m_steps += taken;
                pos += taken;
                if (pos == n)
                    pos = 0;
                continue;
            }
            taken = 1;
        }
#endif
        if (p >= asciiEnd && *p < 0x80)
            asciiEnd = p + asciiRun(p, stop);
        if (p < asciiEnd) {
            // ASCII bytes are characters of one byte: as many as the line still takes, at once.
            taken = std::min<std::int64_t>(n - pos, asciiEnd - p);
            copySpacingLineEnds(reinterpret_cast<const char *>(p), std::size_t(taken),
                reinterpret_cast<const char *>(stop), w);
            p += taken;
            w += taken;
        } else {
            // A valid sequence never reaches past stop: the cut character after it begins
            // with a lead byte.
            const std::size_t length = std::max<std::size_t>(
                1, m_loneSurrogates ? utf16FormLength(p, stop) : utf8ValidLength(p, stop));
            for (std::size_t k = 0; k < length; ++k)
                *w++ = static_cast<char>(p[k]);
            p += length;
        }
        m_steps += taken;
        pos += taken;
        if (pos == n)
            pos = 0;
    }
    out.resize(std::size_t(w - out.data()));
}

void FixedLengthCore::finish(std::string &out)
{
    takeCarried(
        m_carry, {}, [&](std::string_view c) { take(c, out); }, m_loneSurrogates);
    if (m_steps == 0) {
        out.append("\r\n", 2);
        m_steps = 1;
    }
}

} // namespace quendo
