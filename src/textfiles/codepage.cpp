// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/codepage.h"

#include "textfiles/utf8.h"

#include <array>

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
