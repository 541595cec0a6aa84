// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The program's single-byte code page, and its text to and from UTF-8.
// The code page is Windows-1252: every byte is one character. The five bytes that the code
// page leaves undefined stand for the C1 code points of the same value, so that any byte
// survives a round trip through the views.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quendo {

char32_t cp1252ToUnicode(unsigned char byte);
// The byte that holds c, or nullopt when the code page cannot hold it.
std::optional<unsigned char> unicodeToCp1252(char32_t c);

// Decodes code-page bytes to UTF-8: 32 bytes a step where the processor has AVX2.
std::string cp1252ToUtf8(std::string_view bytes);
// The same a byte at a time, the plain way: what the block path is checked against.
std::string cp1252ToUtf8Plain(std::string_view bytes);
// The length of cp1252ToUtf8(bytes), without making it.
std::size_t cp1252Utf8Length(std::string_view bytes);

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
