// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The program's one unit of text conversions: its single-byte code page and UTF-8.
// The code page is Windows-1252: every byte is one character. The five bytes that the code
// page leaves undefined stand for the C1 code points of the same value, so that any byte
// survives a round trip through the views.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quendo {

char32_t cp1252ToUnicode(unsigned char byte);
// The byte that holds c, or nullopt when the code page cannot hold it.
std::optional<unsigned char> unicodeToCp1252(char32_t c);
// The byte's partner of the other case folded to one form (lower case), for comparisons that
// ignore case; bytes without a partner in the code page come back unchanged.
unsigned char foldCaseCp1252(unsigned char byte);

// Appends the UTF-8 form of one code point.
void appendUtf8(std::string &out, char32_t c);

// Decodes code-page bytes to UTF-8.
std::string cp1252ToUtf8(std::string_view bytes);
// The length of cp1252ToUtf8(bytes), without making it.
std::size_t cp1252Utf8Length(std::string_view bytes);

// The length of the valid UTF-8 sequence that bytes (not empty) begins with, its code point in
// value; 0 when bytes begin with no valid sequence (overlong forms, surrogates and values past
// U+10FFFF are not valid).
std::size_t utf8SequenceAt(std::string_view bytes, char32_t &value);

// The length of the valid UTF-8 sequence that begins at p, before end, with a byte beyond
// ASCII; 0 when none begins there (p holds a byte that is not part of one, or end cuts it).
// Inline, for the loops that go through text a character at a time.
inline std::size_t utf8ValidLength(const unsigned char *p, const unsigned char *end)
{
    const unsigned b0 = p[0];
    const auto left = std::size_t(end - p);
    auto continues = [](unsigned b) { return (b & 0xC0) == 0x80; };
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return left >= 2 && continues(p[1]) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        const unsigned low = b0 == 0xE0 ? 0xA0 : 0x80, high = b0 == 0xED ? 0x9F : 0xBF;
        return left >= 3 && p[1] >= low && p[1] <= high && continues(p[2]) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        const unsigned low = b0 == 0xF0 ? 0x90 : 0x80, high = b0 == 0xF4 ? 0x8F : 0xBF;
        return left >= 4 && p[1] >= low && p[1] <= high && continues(p[2]) && continues(p[3]) ? 4
                                                                                              : 0;
    }
    return 0;
}

// The length of the character that bytes (not empty) begin with in UTF-8 text that may hold
// bytes of any value: a valid sequence, or 1 for a byte that is not part of one. 0 when bytes
// are the start of a valid sequence cut short, so that only the bytes after them can decide.
std::size_t utf8CharacterAt(std::string_view bytes);
// Characters of UTF-8 text counted as utf8CharacterAt does, a cut-short end one per byte.
std::size_t utf8CharacterCount(std::string_view bytes);

// How many bytes at the end of bytes begin a character that they cut short (0 to 3).
std::size_t utf8CutShortTail(std::string_view bytes);
// The last character of UTF-8 text that ends on a character's end; empty for empty text.
std::string_view lastUtf8Character(std::string_view bytes);

// For UTF-8 text given in pieces: carry holds the start of a character that the previous piece
// ended within (at most 3 bytes). Calls each(character) for every character that begins in
// carry, completed from next, and returns how many bytes of next those took; carry keeps what
// is still cut short when next ends first. With next empty (the text has ended) every carried
// byte is a character of its own.
template<class Each> std::size_t takeCarried(std::string &carry, std::string_view next, Each &&each)
{
    std::size_t taken = 0;
    while (!carry.empty()) {
        const std::string joined = carry + std::string(next.substr(0, 4 - carry.size()));
        std::size_t n = utf8CharacterAt(joined);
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

// Unicode simple case folding (one character to one character), from the library's tables.
char32_t foldCaseUnicode(char32_t c);
// The ASCII characters that some character beyond ASCII folds to: k (the Kelvin sign) and s
// (the long s). Text folded for a search of an ASCII find text without them matches only
// where the raw text does, ignoring the case of ASCII letters.
inline constexpr std::string_view kAsciiFoldsOfWide = "ks";
// Appends UTF-8 text with each character folded so; a byte that is not part of a valid
// sequence is copied.
void appendFoldedUtf8(std::string_view text, std::string &out);

// Nullopt when bytes are not valid UTF-8.
std::optional<std::u32string> decodeUtf8(std::string_view bytes);
std::string encodeUtf8(std::u32string_view text);

// Text that is usually UTF-8 but may hold any bytes, such as a path: a byte that is not part
// of a valid sequence counts as one character and comes back unchanged from encodeUtf8Escaped.
std::u32string decodeUtf8Escaped(std::string_view bytes);
std::string encodeUtf8Escaped(std::u32string_view text);

// UTF-8 text to code-page bytes, for text that the code page can hold; a character that it
// cannot hold, or a byte that is not valid UTF-8, becomes '?'.
std::string utf8ToCp1252Lossy(std::string_view utf8);

struct Cp1252Encoding
{
    std::string bytes;
    // The first character that the code page cannot hold, if any; bytes is then incomplete.
    std::optional<char32_t> unencodable;
};
// Encodes UTF-32 text to code-page bytes; never replaces a character it cannot hold.
Cp1252Encoding encodeCp1252(std::u32string_view text);

} // namespace quendo
