// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utf8proc.h>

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

constexpr std::array<unsigned char, 256> makeFoldTable()
{
    std::array<unsigned char, 256> t {};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<unsigned char>(i);
    for (int c = 'A'; c <= 'Z'; ++c)
        t[c] = static_cast<unsigned char>(c + 32);
    for (int c = 0xC0; c <= 0xDE; ++c)
        if (c != 0xD7) // multiplication sign
            t[c] = static_cast<unsigned char>(c + 32);
    t[0x8A] = 0x9A; // S caron
    t[0x8C] = 0x9C; // OE
    t[0x8E] = 0x9E; // Z caron
    t[0x9F] = 0xFF; // Y diaeresis
    return t;
}
constexpr auto kFold = makeFoldTable();

// Lone surrogates never come from valid UTF-8, so these stand for bytes that do not decode.
constexpr char32_t kEscapeBase = 0xDC00;

} // namespace

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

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

unsigned char foldCaseCp1252(unsigned char byte)
{
    return kFold[byte];
}

std::string cp1252ToUtf8(std::string_view bytes)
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

std::size_t utf8SequenceAt(std::string_view bytes, char32_t &value)
{
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    std::size_t length;
    char32_t min;
    if (b0 < 0x80) {
        value = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, min = 0x80, value = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, min = 0x800, value = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, min = 0x10000, value = b0 & 0x07;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (b & 0x3F);
    }
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

std::size_t utf8CharacterAt(std::string_view bytes)
{
    char32_t value;
    if (const std::size_t n = utf8SequenceAt(bytes, value); n > 0)
        return n;
    // Cut short: the lead byte wants more bytes than there are, and every one that is there
    // fits the place it holds (the second byte's range depends on the lead).
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    const std::size_t want = b0 >= 0xC2 && b0 <= 0xDF ? 2
        : b0 >= 0xE0 && b0 <= 0xEF                    ? 3
        : b0 >= 0xF0 && b0 <= 0xF4                    ? 4
                                                      : 1;
    if (bytes.size() >= want)
        return 1;
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        unsigned char low = 0x80, high = 0xBF;
        if (i == 1) {
            if (b0 == 0xE0)
                low = 0xA0;
            else if (b0 == 0xED)
                high = 0x9F;
            else if (b0 == 0xF0)
                low = 0x90;
            else if (b0 == 0xF4)
                high = 0x8F;
        }
        if (b < low || b > high)
            return 1;
    }
    return 0;
}

std::size_t utf8CharacterCount(std::string_view bytes)
{
    std::size_t count = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = p + bytes.size();
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    while (p != end) {
        // ASCII eight bytes at a time, and straight to the first byte beyond it.
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if ((word & kHigh) == 0) {
                p += 8;
                count += 8;
                continue;
            }
            const int ascii = __builtin_ctzll(word & kHigh) / 8;
            p += ascii;
            count += std::size_t(ascii);
        } else if (*p < 0x80) {
            ++p;
            ++count;
            continue;
        }
        p += std::max<std::size_t>(1, utf8ValidLength(p, end));
        ++count;
    }
    return count;
}

std::size_t utf8CutShortTail(std::string_view bytes)
{
    // Only a lead byte can begin the cut character, and lead bytes always begin one.
    for (std::size_t k = 1; k <= 3 && k <= bytes.size(); ++k) {
        const auto b = static_cast<unsigned char>(bytes[bytes.size() - k]);
        if ((b & 0xC0) != 0x80)
            return b >= 0xC0 && utf8CharacterAt(bytes.substr(bytes.size() - k)) == 0 ? k : 0;
    }
    return 0;
}

std::string_view lastUtf8Character(std::string_view bytes)
{
    for (std::size_t k = std::min<std::size_t>(4, bytes.size()); k >= 2; --k) {
        const std::string_view end = bytes.substr(bytes.size() - k);
        char32_t value;
        if (utf8SequenceAt(end, value) == k)
            return end;
    }
    return bytes.substr(bytes.size() - std::min<std::size_t>(1, bytes.size()));
}

char32_t foldCaseUnicode(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    // The library gives the full folding; where that is one character it is also the simple
    // one. Where it is more (ẞ to "ss"), the simple folding is the lower-case form when that
    // folds the same way (ẞ to ß), and otherwise none (İ stays İ).
    auto full = [](char32_t x, utf8proc_int32_t(&out)[4]) {
        return utf8proc_decompose_char(
            utf8proc_int32_t(x), out, 4, utf8proc_option_t(UTF8PROC_CASEFOLD), nullptr);
    };
    utf8proc_int32_t folded[4];
    const auto n = full(c, folded);
    if (n == 1)
        return char32_t(folded[0]);
    if (n <= 0 || n > 4)
        return c;
    const auto lower = char32_t(utf8proc_tolower(utf8proc_int32_t(c)));
    utf8proc_int32_t lowerFolded[4];
    if (lower != c && full(lower, lowerFolded) == n && std::equal(folded, folded + n, lowerFolded))
        return lower;
    return c;
}

void appendFoldedUtf8(std::string_view text, std::string &out)
{
    // The two-byte characters are the common ones beyond ASCII in Latin, Greek and Cyrillic
    // text: their foldings are looked up once, as the bytes they are written with.
    struct Folded
    {
        char bytes[3];
        unsigned char length;
    };
    static const auto twoByteFolds = [] {
        std::array<Folded, 0x800 - 0x80> table {};
        for (char32_t c = 0x80; c < 0x800; ++c) {
            std::string bytes;
            appendUtf8(bytes, foldCaseUnicode(c));
            Folded &f = table[c - 0x80];
            std::copy(bytes.begin(), bytes.end(), f.bytes);
            f.length = static_cast<unsigned char>(bytes.size());
        }
        return table;
    }();
    // Written through a pointer into room made up front: a folded character takes at most
    // half as many bytes again as the character (Ⱥ, two bytes, folds to ⱥ, three).
    const std::size_t old = out.size();
    out.resize(old + text.size() + text.size() / 2 + 4);
    char *w = out.data() + old;
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *const end = p + text.size();
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    constexpr std::uint64_t kEach = 0x0101010101010101ULL;
    while (p != end) {
        // Eight ASCII bytes folded at once: the high bit of a byte marks A to Z, and moved
        // down to 0x20 it makes the letter small.
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if ((word & kHigh) == 0) {
                const std::uint64_t aboveZ = word + (0x7F - 'Z') * kEach;
                const std::uint64_t fromA = word + (0x80 - 'A') * kEach;
                word |= ((fromA & ~aboveZ) & kHigh) >> 2;
                std::memcpy(w, &word, 8);
                w += 8;
                p += 8;
                continue;
            }
        }
        const unsigned char b = *p;
        if (b < 0x80) {
            *w++ = static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
            ++p;
            continue;
        }
        const std::size_t n = utf8ValidLength(p, end);
        if (n == 0) {
            *w++ = static_cast<char>(b);
            ++p;
        } else if (n == 2) {
            const Folded &f = twoByteFolds[((b & 0x1F) << 6 | (p[1] & 0x3F)) - 0x80];
            for (unsigned k = 0; k < f.length; ++k)
                *w++ = f.bytes[k];
            p += 2;
        } else {
            char32_t c;
            utf8SequenceAt(std::string_view(reinterpret_cast<const char *>(p), n), c);
            std::string bytes;
            appendUtf8(bytes, foldCaseUnicode(c));
            for (char byte : bytes)
                *w++ = byte;
            p += n;
        }
    }
    out.resize(std::size_t(w - out.data()));
}

std::optional<std::u32string> decodeUtf8(std::string_view bytes)
{
    std::u32string text;
    while (!bytes.empty()) {
        char32_t c;
        const std::size_t n = utf8SequenceAt(bytes, c);
        if (n == 0)
            return std::nullopt;
        text += c;
        bytes.remove_prefix(n);
    }
    return text;
}

std::string encodeUtf8(std::u32string_view text)
{
    std::string out;
    for (char32_t c : text)
        appendUtf8(out, c);
    return out;
}

std::u32string decodeUtf8Escaped(std::string_view bytes)
{
    std::u32string text;
    while (!bytes.empty()) {
        char32_t c;
        std::size_t n = utf8SequenceAt(bytes, c);
        if (n == 0) {
            c = kEscapeBase + static_cast<unsigned char>(bytes[0]);
            n = 1;
        }
        text += c;
        bytes.remove_prefix(n);
    }
    return text;
}

std::string encodeUtf8Escaped(std::u32string_view text)
{
    std::string out;
    for (char32_t c : text) {
        if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF)
            out += static_cast<char>(c - kEscapeBase);
        else
            appendUtf8(out, c);
    }
    return out;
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
