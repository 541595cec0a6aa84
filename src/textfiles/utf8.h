// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// UTF-8: which byte sequences are characters, and text decoded and encoded in it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace quendo {

// The well-formed UTF-8 sequences, by their first byte: how long the sequence is (0 for a byte
// that begins none) and the range of its second byte; every later byte is 80..BF. The ranges
// leave out overlong forms, surrogates and values past U+10FFFF. Every check of UTF-8 goes
// by this table.
struct Utf8Lead
{
    unsigned length, low, high;
};
constexpr Utf8Lead utf8Lead(unsigned char b0)
{
    if (b0 < 0x80)
        return { 1, 0, 0 };
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return { 2, 0x80, 0xBF };
    if (b0 >= 0xE0 && b0 <= 0xEF)
        return { 3, b0 == 0xE0 ? 0xA0u : 0x80u, b0 == 0xED ? 0x9Fu : 0xBFu };
    if (b0 >= 0xF0 && b0 <= 0xF4)
        return { 4, b0 == 0xF0 ? 0x90u : 0x80u, b0 == 0xF4 ? 0x8Fu : 0xBFu };
    return { 0, 0, 0 };
}

// Appends the UTF-8 form of one code point.
void appendUtf8(std::string &out, char32_t c);

// The length of the valid UTF-8 sequence that bytes (not empty) begins with, its code point in
// value; 0 when bytes begin with no valid sequence (overlong forms, surrogates and values past
// U+10FFFF are not valid).
std::size_t utf8SequenceAt(std::string_view bytes, char32_t &value);

// The length of the valid UTF-8 sequence that begins at p, before end, with a byte beyond
// ASCII; 0 when none begins there (p holds a byte that is not part of one, or end cuts it).
// Inline, for the loops that go through text a character at a time.
inline std::size_t utf8ValidLength(const unsigned char *p, const unsigned char *end)
{
    const Utf8Lead lead = utf8Lead(p[0]);
    if (lead.length < 2 || std::size_t(end - p) < lead.length || p[1] < lead.low
        || p[1] > lead.high)
        return 0;
    if (lead.length > 2 && (p[2] & 0xC0) != 0x80)
        return 0;
    if (lead.length > 3 && (p[3] & 0xC0) != 0x80)
        return 0;
    return lead.length;
}

// The length of the character that bytes (not empty) begin with in UTF-8 text that may hold
// bytes of any value: a valid sequence, or 1 for a byte that is not part of one. 0 when bytes
// are the start of a valid sequence cut short, so that only the bytes after them can decide.
// loneSurrogates: in UTF-16's UTF-8 form (utf16.h), where an unpaired surrogate's three bytes
// are one character.
std::size_t utf8CharacterAt(std::string_view bytes, bool loneSurrogates = false);
// Characters of UTF-8 text counted as utf8CharacterAt does, a cut-short end one per byte.
std::size_t utf8CharacterCount(std::string_view bytes);

// The characters of bytes where length(p, end) tells that of one beginning with a byte beyond
// ASCII (0: the byte alone); ASCII is taken eight bytes at a time.
template<class Length> std::size_t characterCount(std::string_view bytes, Length length)
{
    std::size_t count = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = p + bytes.size();
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    while (p != end) {
        // Straight to the first byte beyond ASCII.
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
        p += std::max<std::size_t>(1, length(p, end));
        ++count;
    }
    return count;
}

// How many bytes at the end of bytes begin a character that they cut short (0 to 3).
std::size_t utf8CutShortTail(std::string_view bytes, bool loneSurrogates = false);
// The last character of UTF-8 text that ends on a character's end; empty for empty text.
std::string_view lastUtf8Character(std::string_view bytes);

// For UTF-8 text given in pieces: carry holds the start of a character that the previous piece
// ended within (at most 3 bytes). Calls each(character) for every character that begins in
// carry, completed from next, and returns how many bytes of next those took; carry keeps what
// is still cut short when next ends first. With next empty (the text has ended) every carried
// byte is a character of its own.
template<class Each>
std::size_t takeCarried(
    std::string &carry, std::string_view next, Each &&each, bool loneSurrogates = false)
{
    std::size_t taken = 0;
    while (!carry.empty()) {
        const std::string joined = carry + std::string(next.substr(0, 4 - carry.size()));
        std::size_t n = utf8CharacterAt(joined, loneSurrogates);
        if (n == 0 && !next.empty()) {
            carry = joined; // next ends within the character, too
            return next.size();
        }
        n = std::max<std::size_t>(n, 1);
        each(std::string_view(joined).substr(0, n));
        if (n >= carry.size()) {
            taken = n - carry.size();
            carry.clear();
        } else {
            carry.erase(0, n);
        }
    }
    return taken;
}

// Nullopt when bytes are not valid UTF-8.
std::optional<std::u32string> decodeUtf8(std::string_view bytes);
std::string encodeUtf8(std::u32string_view text);

// Text that is usually UTF-8 but may hold any bytes, such as a path: a byte that is not part
// of a valid sequence counts as one character and comes back unchanged from encodeUtf8Escaped.
std::u32string decodeUtf8Escaped(std::string_view bytes);
std::string encodeUtf8Escaped(std::u32string_view text);

} // namespace quendo
