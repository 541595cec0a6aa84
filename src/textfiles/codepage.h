#pragma once
// The program's single-byte code page, Windows-1252: every byte is one character. The five
// bytes that the code page leaves undefined stand for the C1 code points of the same value, so
// that any byte survives a round trip through the views.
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

struct Cp1252Encoding
{
    std::string bytes;
    // The first character that the code page cannot hold, if any; bytes is then incomplete.
    std::optional<char32_t> unencodable;
};
// Encodes UTF-32 text to code-page bytes; never replaces a character it cannot hold.
Cp1252Encoding encodeCp1252(std::u32string_view text);

} // namespace quendo
