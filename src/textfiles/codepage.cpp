// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/codepage.h"

#include "textfiles/processor.h"
#include "textfiles/utf8.h"

#include <array>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace quendo {
namespace {

// 0x80..0x9F; the undefined bytes keep their own value as a C1 code point.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

} // namespace

char32_t cp1252ToUnicode(unsigned char byte)
{
    return (byte >= 0x80 && byte <= 0x9F) ? kHigh[byte - 0x80] : char32_t(byte);
}

std::optional<unsigned char> unicodeToCp1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<unsigned char>(c);
    for (unsigned i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

namespace {

// Each byte's character in UTF-8, its bytes packed from the lowest up, and their number.
struct Utf8Forms
{
    std::array<std::uint32_t, 256> bytes;
    std::array<unsigned char, 256> length;
};

const Utf8Forms &utf8Forms()
{
    static const Utf8Forms forms = [] {
        Utf8Forms f {};
        for (int b = 0; b < 256; ++b) {
            std::string utf8;
            appendUtf8(utf8, cp1252ToUnicode(static_cast<unsigned char>(b)));
            std::memcpy(&f.bytes[std::size_t(b)], utf8.data(), utf8.size());
            f.length[std::size_t(b)] = static_cast<unsigned char>(utf8.size());
        }
        return f;
    }();
    return forms;
}

#ifdef __SSE2__
// Thirty-two bytes a step: a block of ASCII is copied as it is; in another, each byte beyond
// ASCII is written from the table and the ASCII between them copied from the block.
__attribute__((target("avx2"))) std::string cp1252ToUtf8Avx2(std::string_view bytes)
{
    const Utf8Forms &forms = utf8Forms();
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = p + bytes.size();
    // A block writes at most 96 bytes, and up to 16 past them that the next writes cover.
    constexpr std::size_t kSlack = 128;
    std::string out(bytes.size() + bytes.size() / 8 + kSlack, '\0');
    char *w = out.data();
    const auto makeRoom = [&](std::size_t need) {
        const std::size_t at = std::size_t(w - out.data());
        if (out.size() - at < need) {
            out.resize(at + 3 * std::size_t(end - p) + kSlack);
            w = out.data() + at;
        }
    };
    alignas(32) unsigned char block[64] = {};
    for (; end - p >= 32; p += 32) {
        makeRoom(kSlack);
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(w), v);
        auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
        if (high == 0) {
            w += 32;
            continue;
        }
        _mm256_store_si256(reinterpret_cast<__m256i *>(block), v);
        unsigned i = unsigned(__builtin_ctz(high));
        w += i; // the ASCII before it is written already
        for (;;) {
            std::memcpy(w, &forms.bytes[block[i]], 4);
            w += forms.length[block[i]];
            high &= high - 1;
            const unsigned next = high == 0 ? 32 : unsigned(__builtin_ctz(high));
            // The ASCII up to the next byte beyond it: fewer than 32 bytes, in two moves at most.
            const unsigned ascii = next - i - 1;
            std::memcpy(w, block + i + 1, 16);
            if (ascii > 16)
                std::memcpy(w + 16, block + i + 17, 16);
            w += ascii;
            if (next == 32)
                break;
            i = next;
        }
    }
    makeRoom(3 * std::size_t(end - p) + 4);
    for (; p != end; ++p) {
        std::memcpy(w, &forms.bytes[*p], 4);
        w += forms.length[*p];
    }
    out.resize(std::size_t(w - out.data()));
    return out;
}
#endif

} // namespace

std::string cp1252ToUtf8(std::string_view bytes)
{
#ifdef __SSE2__
    static const bool avx2 = hasAvx2();
    if (avx2)
        return cp1252ToUtf8Avx2(bytes);
#endif
    return cp1252ToUtf8Plain(bytes);
}

std::string cp1252ToUtf8Plain(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (unsigned char b : bytes) {
        if (b < 0x80)
            out += static_cast<char>(b);
        else
            appendUtf8(out, cp1252ToUnicode(b));
    }
    return out;
}

std::size_t cp1252Utf8Length(std::string_view bytes)
{
    static const auto lengths = [] {
        std::array<unsigned char, 256> table {};
        for (int b = 0; b < 256; ++b) {
            const char32_t c = cp1252ToUnicode(static_cast<unsigned char>(b));
            table[std::size_t(b)] = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        }
        return table;
    }();
    std::size_t length = 0;
    for (const char b : bytes)
        length += lengths[static_cast<unsigned char>(b)];
    return length;
}

std::string utf8ToCp1252Lossy(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        char32_t c;
        std::size_t n = utf8SequenceAt(utf8, c);
        if (n == 0) {
            out += '?';
            n = 1;
        } else {
            const auto byte = unicodeToCp1252(c);
            out += byte ? static_cast<char>(*byte) : '?';
        }
        utf8.remove_prefix(n);
    }
    return out;
}

Cp1252Encoding encodeCp1252(std::u32string_view text)
{
    Cp1252Encoding result;
    result.bytes.reserve(text.size());
    for (char32_t c : text) {
        auto b = unicodeToCp1252(c);
        if (!b) {
            result.unencodable = c;
            break;
        }
        result.bytes += static_cast<char>(*b);
    }
    return result;
}

} // namespace quendo
