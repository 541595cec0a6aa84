/*
 * Converts between UTF-8 bytes and code points, with one strict decoder behind both readers.
 * decodeUtf8 gives up at the first bad byte, while decodePath turns it into a code point of its
 * own and goes on, so that encodePath can restore the path byte for byte.
 */
#include "cli/utf8.h"

#include "textfiles/codepage.h"

namespace quendo::cli {
namespace {

// Lone surrogates never come from valid UTF-8, so these stand for undecodable bytes.
constexpr char32_t kEscapeBase = 0xDC00;

// The length of the valid sequence at the start of bytes (0 when there is none) and its value.
std::size_t decodeOne(std::string_view bytes, char32_t &value)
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
    // The value is checked once whole: E0 80 80 gives 0, below the min of 0x800, so a longer
    // spelling than needed is refused, and ED A0 80 gives 0xD800, a surrogate. Refusing surrogates
    // keeps the escape range free for decodePath.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

std::optional<std::u32string> decodeUtf8(std::string_view bytes)
{
    std::u32string text;
    while (!bytes.empty()) {
        char32_t c;
        const std::size_t n = decodeOne(bytes, c);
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

std::u32string decodePath(std::string_view path)
{
    std::u32string text;
    while (!path.empty()) {
        char32_t c;
        std::size_t n = decodeOne(path, c);
        if (n == 0) {
            c = kEscapeBase + static_cast<unsigned char>(path[0]);
            n = 1;
        }
        text += c;
        path.remove_prefix(n);
    }
    return text;
}

std::string encodePath(std::u32string_view path)
{
    std::string out;
    for (char32_t c : path) {
        // A lone byte E9 was decoded as 0xDCE9 and becomes E9 again. Bytes under 0x80 always
        // decode, so the escapes start at 0x80.
        if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF)
            out += static_cast<char>(c - kEscapeBase);
        else
            appendUtf8(out, c);
    }
    return out;
}

} // namespace quendo::cli
