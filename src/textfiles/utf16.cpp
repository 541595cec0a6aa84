// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/utf16.h"

#include "textfiles/two_byte_blocks.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>
#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace quendo {
namespace {

bool isHigh(unsigned value)
{
    return value >= 0xD800 && value <= 0xDBFF;
}

bool isLow(unsigned value)
{
    return value >= 0xDC00 && value <= 0xDFFF;
}

// The UTF-8 form of one value below U+10000, an unpaired surrogate's included.
char *putForm(unsigned value, char *w)
{
    if (value < 0x80) {
        *w++ = static_cast<char>(value);
    } else if (value < 0x800) {
        *w++ = static_cast<char>(0xC0 | (value >> 6));
        *w++ = static_cast<char>(0x80 | (value & 0x3F));
    } else {
        *w++ = static_cast<char>(0xE0 | (value >> 12));
        *w++ = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        *w++ = static_cast<char>(0x80 | (value & 0x3F));
    }
    return w;
}

#ifdef __SSE2__
// Units of ASCII sixteen at a time, from p while at least 32 bytes are left: each pair of bytes
// becomes its low byte, up to the first unit beyond ASCII. Returns how many bytes of p were
// taken; w may be written up to sixteen bytes past what it is advanced by.
std::size_t asciiUnits(const char *p, std::size_t size, bool little, char *&w)
{
    std::size_t i = 0;
    const __m128i notAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; size - i >= 32; i += 32) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 16));
        if (!little) {
            a = _mm_or_si128(_mm_slli_epi16(a, 8), _mm_srli_epi16(a, 8));
            b = _mm_or_si128(_mm_slli_epi16(b, 8), _mm_srli_epi16(b, 8));
        }
        // A bit a unit, set for each of ASCII.
        const __m128i asciiA = _mm_cmpeq_epi16(_mm_and_si128(a, notAscii), zero);
        const __m128i asciiB = _mm_cmpeq_epi16(_mm_and_si128(b, notAscii), zero);
        const auto ascii
            = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(asciiA, asciiB)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(w), _mm_packus_epi16(a, b));
        if (ascii != 0xFFFF) {
            const auto k = static_cast<std::size_t>(__builtin_ctz(~ascii));
            w += k;
            return i + 2 * k;
        }
        w += 16;
    }
    return i;
}

// For each mask of eight lanes of two bytes, the shuffle that moves the lanes whose bit is set
// to the front, in order; and for each mask of eight bytes, the same for bytes (of the low or,
// shifted by eight, the high half of a block).
struct Compaction
{
    std::array<std::array<std::uint8_t, 16>, 256> lanes {}, low {}, high {};
    // For a mask of eight units, a bit per unit beyond ASCII: which of their sixteen form bytes
    // (two a unit) are kept.
    std::array<std::uint16_t, 256> kept {};
};
constexpr Compaction kCompaction = [] {
    Compaction t;
    for (unsigned m = 0; m < 256; ++m) {
        unsigned lane = 0, byte = 0;
        for (auto &row : { &t.lanes[m], &t.low[m], &t.high[m] })
            row->fill(0x80);
        for (unsigned i = 0; i < 8; ++i) {
            if ((m >> i & 1) == 0)
                continue;
            t.lanes[m][lane++] = static_cast<std::uint8_t>(2 * i);
            t.lanes[m][lane++] = static_cast<std::uint8_t>(2 * i + 1);
            t.low[m][byte] = static_cast<std::uint8_t>(i);
            t.high[m][byte++] = static_cast<std::uint8_t>(8 + i);
        }
        std::uint16_t kept = 0;
        for (unsigned i = 0; i < 8; ++i)
            kept = static_cast<std::uint16_t>(kept | 1u << (2 * i) | (m >> i & 1) << (2 * i + 1));
        t.kept[m] = kept;
    }
    return t;
}();

bool hasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

__m128i swapBytes(__m128i v)
{
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

// Eight units below U+0800 from p to their form: their bytes, one or two a unit, to w, which
// may be written sixteen bytes past what it is advanced by. False for any other units.
__attribute__((target("ssse3"))) bool twoByteForms(const char *p, bool little, char *&w)
{
    __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    if (!little)
        u = swapBytes(u);
    const __m128i zero = _mm_setzero_si128();
    if (_mm_movemask_epi8(
            _mm_cmpeq_epi16(_mm_and_si128(u, _mm_set1_epi16(static_cast<short>(0xF800))), zero))
        != 0xFFFF)
        return false;
    const __m128i ascii
        = _mm_cmpeq_epi16(_mm_and_si128(u, _mm_set1_epi16(static_cast<short>(0xFF80))), zero);
    // Each lane as its two bytes: an ASCII unit's own, or the lead and the continuation byte.
    const __m128i lead = _mm_or_si128(_mm_srli_epi16(u, 6), _mm_set1_epi16(0xC0));
    const __m128i first = _mm_or_si128(_mm_and_si128(ascii, u), _mm_andnot_si128(ascii, lead));
    const __m128i second
        = _mm_or_si128(_mm_and_si128(u, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80));
    const __m128i bytes = _mm_or_si128(first, _mm_slli_epi16(second, 8));
    const auto beyond
        = static_cast<unsigned>(~_mm_movemask_epi8(_mm_packs_epi16(ascii, zero)) & 0xFF);
    const unsigned kept = kCompaction.kept[beyond];
    const unsigned low = kept & 0xFF, high = kept >> 8;
    _mm_storeu_si128(reinterpret_cast<__m128i *>(w),
        _mm_shuffle_epi8(bytes,
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(kCompaction.low[low].data()))));
    w += __builtin_popcount(low);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(w),
        _mm_shuffle_epi8(bytes,
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(kCompaction.high[high].data()))));
    w += __builtin_popcount(high);
    return true;
}

// Sixteen bytes of the form from p (a character's start), when they hold ASCII and two-byte
// characters only, to their units at w, which may be written thirty-two bytes past what it is
// advanced by. Returns the bytes taken: 16, or 15 when the last is a lead byte; 0 for a block
// that holds anything else.
__attribute__((target("ssse3"))) std::size_t twoByteUnits(
    const unsigned char *p, bool little, char *&w)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    TwoByteMasks masks;
    if (!onlyAsciiAndTwoByte(v, 0, masks))
        return 0;
    unsigned keep = ~masks.continuation & 0xFFFF;
    std::size_t taken = 16;
    if ((masks.lead & 0x8000) != 0) {
        keep &= 0x7FFF;
        taken = 15;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i next = _mm_srli_si128(v, 1);
    const __m128i leads = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(0xC1))),
        _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0xE0))));
    const auto units = [&](__m128i b, __m128i n, __m128i l) {
        const __m128i two = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(b, _mm_set1_epi16(0x1F)), 6),
            _mm_and_si128(n, _mm_set1_epi16(0x3F)));
        const __m128i u = _mm_or_si128(_mm_and_si128(l, two), _mm_andnot_si128(l, b));
        return little ? u : swapBytes(u);
    };
    const __m128i u0 = units(
        _mm_unpacklo_epi8(v, zero), _mm_unpacklo_epi8(next, zero), _mm_unpacklo_epi8(leads, leads));
    const __m128i u1 = units(
        _mm_unpackhi_epi8(v, zero), _mm_unpackhi_epi8(next, zero), _mm_unpackhi_epi8(leads, leads));
    const unsigned k0 = keep & 0xFF, k1 = keep >> 8;
    _mm_storeu_si128(reinterpret_cast<__m128i *>(w),
        _mm_shuffle_epi8(
            u0, _mm_loadu_si128(reinterpret_cast<const __m128i *>(kCompaction.lanes[k0].data()))));
    w += 2 * __builtin_popcount(k0);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(w),
        _mm_shuffle_epi8(
            u1, _mm_loadu_si128(reinterpret_cast<const __m128i *>(kCompaction.lanes[k1].data()))));
    w += 2 * __builtin_popcount(k1);
    return taken;
}

// For a mask of eight units, a bit per unit beyond ASCII: the shuffle that keeps, of the sixteen
// bytes that twoByteForms makes of them, each unit's first byte and the second of those beyond.
// For four values of 32 bits, two bits each giving its form's length less one: the shuffle that
// keeps the first bytes of each, in order, and how many that is.
struct WideCompaction
{
    std::array<std::array<std::uint8_t, 16>, 256> twoByte {}, threeByte {};
    std::array<std::uint8_t, 256> threeLength {};
    // Four bits spread to the even bits of a byte.
    std::array<std::uint8_t, 16> spread {};
};
constexpr WideCompaction kWide = [] {
    WideCompaction t;
    for (unsigned m = 0; m < 256; ++m) {
        t.twoByte[m].fill(0x80);
        t.threeByte[m].fill(0x80);
        unsigned n = 0;
        for (unsigned i = 0; i < 8; ++i) {
            t.twoByte[m][n++] = static_cast<std::uint8_t>(2 * i);
            if ((m >> i & 1) != 0)
                t.twoByte[m][n++] = static_cast<std::uint8_t>(2 * i + 1);
        }
        n = 0;
        for (unsigned i = 0; i < 4; ++i) {
            const unsigned length = std::min(3u, (m >> (2 * i) & 3) + 1);
            for (unsigned k = 0; k < length; ++k)
                t.threeByte[m][n++] = static_cast<std::uint8_t>(4 * i + k);
        }
        t.threeLength[m] = static_cast<std::uint8_t>(n);
    }
    for (unsigned m = 0; m < 16; ++m)
        for (unsigned i = 0; i < 4; ++i)
            t.spread[m] = static_cast<std::uint8_t>(t.spread[m] | (m >> i & 1) << (2 * i));
    return t;
}();

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    return has;
}

__attribute__((target("avx2,popcnt"))) __m256i swapBytes256(__m256i v)
{
    return _mm256_shuffle_epi8(v,
        _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7,
            6, 9, 8, 11, 10, 13, 12, 15, 14));
}

__attribute__((target("avx2,popcnt"))) __m256i pairOf(
    const std::uint8_t *low, const std::uint8_t *high)
{
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(low))),
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(high)), 1);
}

// The two halves of r to w, the first n0 bytes long: w advanced by n0 + n1.
__attribute__((target("avx2,popcnt"))) void putHalves(__m256i r, unsigned n0, unsigned n1, char *&w)
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(w), _mm256_castsi256_si128(r));
    w += n0;
    _mm_storeu_si128(reinterpret_cast<__m128i *>(w), _mm256_extracti128_si256(r, 1));
    w += n1;
}

// Eight units of no surrogate, in 32-bit lanes, to their forms of one, two or three bytes.
__attribute__((target("avx2,popcnt"))) void bmpForms(__m256i d, char *&w)
{
    const __m256i ascii = _mm256_cmpgt_epi32(_mm256_set1_epi32(0x80), d);
    const __m256i belowThree = _mm256_cmpgt_epi32(_mm256_set1_epi32(0x800), d);
    const __m256i six = _mm256_and_si256(_mm256_srli_epi32(d, 6), _mm256_set1_epi32(0x3F));
    const __m256i last
        = _mm256_or_si256(_mm256_and_si256(d, _mm256_set1_epi32(0x3F)), _mm256_set1_epi32(0x80));
    const __m256i three
        = _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi32(d, 12), _mm256_set1_epi32(0xE0)),
            _mm256_or_si256(_mm256_slli_epi32(_mm256_or_si256(six, _mm256_set1_epi32(0x80)), 8),
                _mm256_slli_epi32(last, 16)));
    const __m256i two
        = _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi32(d, 6), _mm256_set1_epi32(0xC0)),
            _mm256_slli_epi32(last, 8));
    const __m256i forms = _mm256_blendv_epi8(_mm256_blendv_epi8(three, two, belowThree), d, ascii);
    const auto beyond
        = static_cast<unsigned>(~_mm256_movemask_ps(_mm256_castsi256_ps(ascii)) & 0xFF);
    const auto threes
        = static_cast<unsigned>(~_mm256_movemask_ps(_mm256_castsi256_ps(belowThree)) & 0xFF);
    const unsigned c0 = kWide.spread[beyond & 15] + kWide.spread[threes & 15];
    const unsigned c1 = kWide.spread[beyond >> 4] + kWide.spread[threes >> 4];
    putHalves(
        _mm256_shuffle_epi8(forms, pairOf(kWide.threeByte[c0].data(), kWide.threeByte[c1].data())),
        kWide.threeLength[c0], kWide.threeLength[c1], w);
}

// Units of no surrogate sixteen at a time, from p while at least 40 bytes are left, to their
// forms; w may be written sixteen bytes past what it is advanced by. Returns how many bytes of
// p were taken: up to the first block that holds a surrogate.
__attribute__((target("avx2,popcnt"))) std::size_t avx2Units(
    const char *p, std::size_t size, bool little, char *&w)
{
    std::size_t i = 0;
    const __m256i zero = _mm256_setzero_si256();
    for (; size - i >= 40; i += 32) {
        __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + i));
        if (!little)
            u = swapBytes256(u);
        const __m256i ascii = _mm256_cmpeq_epi16(
            _mm256_and_si256(u, _mm256_set1_epi16(static_cast<short>(0xFF80))), zero);
        const __m256i high = _mm256_and_si256(u, _mm256_set1_epi16(static_cast<short>(0xF800)));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(high, zero)) == -1) {
            // Each lane as its two bytes: an ASCII unit's own, or the lead and the continuation.
            const __m256i lead = _mm256_or_si256(_mm256_srli_epi16(u, 6), _mm256_set1_epi16(0xC0));
            const __m256i first = _mm256_blendv_epi8(lead, u, ascii);
            const __m256i second = _mm256_or_si256(
                _mm256_and_si256(u, _mm256_set1_epi16(0x3F)), _mm256_set1_epi16(0x80));
            const __m256i bytes = _mm256_or_si256(first, _mm256_slli_epi16(second, 8));
            const auto kept
                = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_packs_epi16(ascii, zero)));
            const unsigned b0 = ~kept & 0xFF, b1 = ~(kept >> 16) & 0xFF;
            putHalves(_mm256_shuffle_epi8(
                          bytes, pairOf(kWide.twoByte[b0].data(), kWide.twoByte[b1].data())),
                8 + static_cast<unsigned>(__builtin_popcount(b0)),
                8 + static_cast<unsigned>(__builtin_popcount(b1)), w);
            continue;
        }
        if (_mm256_movemask_epi8(
                _mm256_cmpeq_epi16(high, _mm256_set1_epi16(static_cast<short>(0xD800))))
            != 0)
            break;
        bmpForms(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(u)), w);
        bmpForms(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(u, 1)), w);
    }
    return i;
}

__attribute__((target("avx2,popcnt"))) std::uint32_t bytesAbove(__m256i v, unsigned c)
{
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpgt_epi8(v, _mm256_set1_epi8(static_cast<char>(c)))));
}

__attribute__((target("avx2,popcnt"))) std::uint32_t bytesEqual(__m256i v, unsigned c)
{
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(c)))));
}

// Sixteen bytes of the form at p as the units that would begin at each of them: a
// byte of ASCII, or a lead byte of two or three with the bytes after it.
__attribute__((target("avx2,popcnt"))) __m256i unitsAt(const unsigned char *p, bool threes)
{
    const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
    const __m256i n1 = _mm256_and_si256(
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 1))),
        _mm256_set1_epi16(0x3F));
    const __m256i two
        = _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(b, _mm256_set1_epi16(0x1F)), 6), n1);
    const __m256i u = _mm256_blendv_epi8(b, two, _mm256_cmpgt_epi16(b, _mm256_set1_epi16(0xBF)));
    // Text in Latin, Greek or Cyrillic letters has no character of three bytes.
    if (!threes)
        return u;
    const __m256i n2 = _mm256_and_si256(
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 2))),
        _mm256_set1_epi16(0x3F));
    const __m256i three
        = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(b, 12), _mm256_slli_epi16(n1, 6)), n2);
    return _mm256_blendv_epi8(u, three, _mm256_cmpgt_epi16(b, _mm256_set1_epi16(0xDF)));
}

// Thirty-two bytes of the form from p (a character's start, at least 40 bytes before the end),
// when they hold valid characters of one, two or three bytes and no unpaired surrogate, to
// their units at w, which may be written thirty-two bytes past what it is advanced by. Returns
// the bytes taken (32, or less by a character that the block cuts; 0 for a block that holds
// anything else); starts: a bit for each byte taken that begins a character.
__attribute__((target("avx2,popcnt"))) std::size_t avx2FormUnits(
    const unsigned char *p, bool little, char *&w, std::uint32_t &starts)
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
    if (high == 0) {
        const __m256i a = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(v));
        const __m256i b = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(w), little ? a : swapBytes256(a));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(w + 32), little ? b : swapBytes256(b));
        w += 64;
        starts = 0xFFFFFFFF;
        return 32;
    }
    // Signed bytes: continuation bytes are -128..-65, then C0..FF; bytesAbove compares so.
    const std::uint32_t continuation = ~bytesAbove(v, 0xBF) & high;
    const std::uint32_t lead2 = bytesAbove(v, 0xC1) & ~bytesAbove(v, 0xDF);
    const std::uint32_t lead3 = bytesAbove(v, 0xDF) & ~bytesAbove(v, 0xEF);
    if ((high & ~(continuation | lead2 | lead3)) != 0)
        return 0;
    const std::uint64_t need = std::uint64_t(lead2 | lead3) << 1 | std::uint64_t(lead3) << 2;
    if (static_cast<std::uint32_t>(need) != continuation)
        return 0;
    // E0 wants A0..BF after it, ED 80..9F: the rest is an overlong form or an unpaired surrogate.
    const std::uint32_t below = continuation & ~bytesAbove(v, 0x9F);
    const std::uint32_t e0 = bytesEqual(v, 0xE0), ed = bytesEqual(v, 0xED);
    if (((e0 << 1) & below) != 0 || ((ed << 1) & continuation & ~below) != 0)
        return 0;
    std::size_t taken = 32;
    if ((need >> 32) != 0)
        taken = std::size_t(31 - __builtin_clz(lead2 | lead3));
    starts = ~continuation & (taken == 32 ? 0xFFFFFFFFu : (1u << taken) - 1);
    for (unsigned half = 0; half < 2; ++half) {
        __m256i u = unitsAt(p + 16 * half, lead3 != 0);
        if (!little)
            u = swapBytes256(u);
        const unsigned k = starts >> (16 * half) & 0xFFFF, k0 = k & 0xFF, k1 = k >> 8;
        putHalves(_mm256_shuffle_epi8(
                      u, pairOf(kCompaction.lanes[k0].data(), kCompaction.lanes[k1].data())),
            2 * static_cast<unsigned>(__builtin_popcount(k0)),
            2 * static_cast<unsigned>(__builtin_popcount(k1)), w);
    }
    return taken;
}
// The form from p, a character's start, thirty-two bytes at a time while they hold characters
// below U+10000 and 40 bytes are left, to units at w; a mark within them falls two bytes on for
// each character before it. Returns where it stopped.
__attribute__((target("avx2,popcnt"))) const unsigned char *avx2Encode(const unsigned char *p,
    const unsigned char *end, const unsigned char *begin, bool little, char *&w,
    const char *outStart, std::span<const std::size_t> marks, std::size_t &mark,
    std::vector<std::size_t> &placed)
{
    while (end - p >= 40) {
        const std::size_t at = std::size_t(p - begin);
        const std::size_t wAt = std::size_t(w - outStart);
        std::uint32_t starts = 0;
        const std::size_t taken = avx2FormUnits(p, little, w, starts);
        if (taken == 0)
            break;
        for (; mark < marks.size() && marks[mark] < at + taken; ++mark) {
            const std::size_t j = marks[mark] - at;
            placed[mark]
                = wAt + 2 * std::size_t(__builtin_popcount(starts & ((std::uint32_t(1) << j) - 1)));
        }
        p += taken;
    }
    return p;
}
#endif

} // namespace

Utf16Path fastestUtf16Path()
{
#ifdef __SSE2__
    return hasAvx2() ? Utf16Path::Avx2 : Utf16Path::Ssse3;
#else
    return Utf16Path::Plain;
#endif
}

bool utf16PathRuns(Utf16Path path)
{
#ifdef __SSE2__
    return path != Utf16Path::Avx2 || hasAvx2();
#else
    return path == Utf16Path::Plain;
#endif
}

std::size_t utf16FormCharacterCount(std::string_view form)
{
    // A lambda, not the function's address, so that the count's loop inlines it.
    return characterCount(form,
        [](const unsigned char *p, const unsigned char *end) { return utf16FormLength(p, end); });
}

char *Utf16Decoder::unit(unsigned value, char *w)
{
    if (m_high != 0) {
        if (isLow(value)) {
            const unsigned c = 0x10000 + ((m_high - 0xD800) << 10) + (value - 0xDC00);
            m_high = 0;
            *w++ = static_cast<char>(0xF0 | (c >> 18));
            *w++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *w++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *w++ = static_cast<char>(0x80 | (c & 0x3F));
            return w;
        }
        w = putForm(m_high, w);
        m_high = 0;
    }
    if (isHigh(value)) {
        m_high = value;
        return w;
    }
    return putForm(value, w);
}

char *Utf16Decoder::decode(std::string_view in, char *w)
{
    const char *p = in.data();
    const char *const end = p + in.size();
    if (m_hasByte && p != end) {
        const auto a = m_byte, b = static_cast<unsigned char>(*p++);
        m_hasByte = false;
        w = unit(m_little ? unsigned(b) << 8 | a : unsigned(a) << 8 | b, w);
    }
#ifdef __SSE2__
    const bool wide = m_path == Utf16Path::Avx2;
    const bool blocks = m_path != Utf16Path::Plain;
    const bool twoByte = blocks && hasSsse3();
    // Units left to take one at a time, after a block that holds a surrogate.
    std::size_t slow = 0;
#endif
    while (end - p >= 2) {
#ifdef __SSE2__
        if (wide && m_high == 0 && slow == 0 && end - p >= 40) {
            p += avx2Units(p, std::size_t(end - p), m_little, w);
            if (end - p >= 40)
                slow = 16;
        } else if (blocks && m_high == 0 && slow == 0 && end - p >= 32) {
            const std::size_t taken = asciiUnits(p, std::size_t(end - p), m_little, w);
            p += taken;
            // Text in Latin, Greek or Cyrillic letters: eight units at a time again.
            if (end - p >= 32 && twoByte && twoByteForms(p, m_little, w)) {
                p += 16;
                continue;
            }
            if (end - p < 2)
                break;
        }
#endif
        const auto a = static_cast<unsigned char>(p[0]), b = static_cast<unsigned char>(p[1]);
        p += 2;
        const unsigned value = m_little ? unsigned(b) << 8 | a : unsigned(a) << 8 | b;
        // Most units are no surrogate and follow none.
        if (m_high == 0 && (value < 0xD800 || value > 0xDFFF))
            w = putForm(value, w);
        else
            w = unit(value, w);
#ifdef __SSE2__
        if (slow != 0)
            --slow;
#endif
    }
    if (p != end) {
        m_byte = static_cast<unsigned char>(*p);
        m_hasByte = true;
    }
    return w;
}

char *Utf16Decoder::finish(char *w)
{
    if (m_high != 0) {
        w = putForm(m_high, w);
        m_high = 0;
    }
    if (m_hasByte) {
        m_odd = m_byte;
        m_hasByte = false;
        *w++ = static_cast<char>(kOddByte);
    }
    return w;
}

char *Utf16Encoder::put(unsigned value, char *w) const
{
    const char hi = static_cast<char>(value >> 8), lo = static_cast<char>(value & 0xFF);
    w[0] = m_little ? lo : hi;
    w[1] = m_little ? hi : lo;
    return w + 2;
}

void Utf16Encoder::encode(
    std::string_view in, std::string &out, std::optional<unsigned char> oddByte)
{
    std::vector<std::size_t> none;
    encode(in, out, oddByte, {}, none);
}

void Utf16Encoder::encode(std::string_view in, std::string &out,
    std::optional<unsigned char> oddByte, std::span<const std::size_t> marks,
    std::vector<std::size_t> &placed)
{
    const std::size_t old = out.size();
    out.resize(old + room(in.size()));
    char *const w = encode(in, out.data() + old, oddByte, marks, placed);
    for (std::size_t &at : placed)
        at += old;
    out.resize(std::size_t(w - out.data()));
}

char *Utf16Encoder::encode(std::string_view in, char *w, std::optional<unsigned char> oddByte,
    std::span<const std::size_t> marks, std::vector<std::size_t> &placed)
{
    return encode(in, w, OddByteOf([oddByte] { return oddByte; }), marks, placed);
}

char *Utf16Encoder::encode(std::string_view in, char *const start, const OddByteOf &oddByte,
    std::span<const std::size_t> marks, std::vector<std::size_t> &placed)
{
    std::string joined;
    // Marks count from in's start, after what was carried.
    const std::size_t carried = m_carry.size();
    if (!m_carry.empty()) {
        joined = m_carry + std::string(in);
        m_carry.clear();
        in = joined;
    }
    placed.assign(marks.size(), 0);
    std::size_t mark = 0;
    char *w = start;
    const auto *p = reinterpret_cast<const unsigned char *>(in.data());
    const auto *const end = p + in.size();
    // Where the marks are counted from: in's start, past the carried bytes.
    const unsigned char *const begin = p + carried;
#ifdef __SSE2__
    const bool wide = m_path == Utf16Path::Avx2;
    const bool blocks = m_path != Utf16Path::Plain;
    const bool twoByte = blocks && hasSsse3();
#endif
    while (p != end) {
#ifdef __SSE2__
        if (wide && p >= begin)
            p = avx2Encode(p, end, begin, m_little, w, start, marks, mark, placed);
        // ASCII sixteen bytes at a time, each widened to its unit, up to the first byte beyond
        // it; a mark within the block is passed one byte at a time.
        while (blocks && end - p >= 16
            && (mark == marks.size() || marks[mark] >= std::size_t(p - begin) + 16)) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i *>(w),
                m_little ? _mm_unpacklo_epi8(v, zero) : _mm_unpacklo_epi8(zero, v));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(w + 16),
                m_little ? _mm_unpackhi_epi8(v, zero) : _mm_unpackhi_epi8(zero, v));
            if (const auto high = static_cast<unsigned>(_mm_movemask_epi8(v)); high != 0) {
                const auto k = static_cast<std::size_t>(__builtin_ctz(high));
                p += k;
                w += 2 * k;
                // Text in Latin, Greek or Cyrillic letters: sixteen bytes at a time again.
                if (twoByte && end - p >= 16
                    && (mark == marks.size() || marks[mark] >= std::size_t(p - begin) + 16)) {
                    if (const std::size_t taken = twoByteUnits(p, m_little, w); taken != 0) {
                        p += taken;
                        continue;
                    }
                }
                break;
            }
            p += 16;
            w += 32;
        }
        if (p == end)
            break;
#endif
        if (mark < marks.size() && marks[mark] == std::size_t(p - begin))
            placed[mark++] = std::size_t(w - start);
        if (*p < 0x80) {
            w = put(*p++, w);
            continue;
        }
        const std::size_t length = utf16FormLength(p, end);
        if (length == 0) {
            // A sequence that the piece cuts short waits; any other byte is kept as it is.
            const Utf8Lead lead = utf8Lead(*p);
            const bool surrogateLead = *p == 0xED;
            const std::size_t want = surrogateLead ? 3 : lead.length;
            bool cut = want >= 2 && want > std::size_t(end - p);
            for (std::size_t k = 1; cut && p + k != end; ++k)
                cut = k == 1 && !surrogateLead ? p[k] >= lead.low && p[k] <= lead.high
                                               : (p[k] & 0xC0) == 0x80;
            if (cut) {
                m_carry.assign(reinterpret_cast<const char *>(p), std::size_t(end - p));
                break;
            }
            std::optional<unsigned char> odd;
            if (*p == kOddByte)
                odd = oddByte();
            *w++ = odd ? static_cast<char>(*odd) : static_cast<char>(*p);
            ++p;
            continue;
        }
        unsigned value = p[0] & (0x7Fu >> length);
        for (std::size_t k = 1; k < length; ++k)
            value = value << 6 | (p[k] & 0x3F);
        p += length;
        if (value >= 0x10000) {
            value -= 0x10000;
            w = put(0xD800 + (value >> 10), w);
            w = put(0xDC00 + (value & 0x3FF), w);
        } else {
            w = put(value, w);
        }
    }
    // A mark at in's end, or within what now waits, falls where the output ends.
    for (; mark < marks.size(); ++mark)
        placed[mark] = std::size_t(w - start);
    return w;
}

void Utf16Encoder::finish(std::string &out)
{
    out += m_carry;
    m_carry.clear();
}

std::string decodeUtf16(std::string_view text, bool little, Utf16Path path)
{
    Utf16Decoder decoder(little, path);
    std::string form(Utf16Decoder::room(text.size()), '\0');
    char *w = decoder.decode(text, form.data());
    w = decoder.finish(w);
    form.resize(std::size_t(w - form.data()));
    return form;
}

std::string encodeUtf16(std::string_view form, bool little, Utf16Path path)
{
    Utf16Encoder encoder(little, path);
    std::string out;
    encoder.encode(form, out, std::nullopt);
    encoder.finish(out);
    return out;
}

} // namespace quendo
