// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/utf8.h"

#include <cstdint>
#include <cstring>

namespace quendo {
namespace {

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

std::size_t utf8SequenceAt(std::string_view bytes, char32_t &value)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    if (p[0] < 0x80) {
        value = p[0];
        return 1;
    }
    const std::size_t length = utf8ValidLength(p, p + bytes.size());
    if (length == 0)
        return 0;
    // The lead byte keeps 7 - length bits of the value, each later byte 6.
    value = p[0] & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i)
        value = (value << 6) | (p[i] & 0x3F);
    return length;
}

std::size_t utf8CharacterAt(std::string_view bytes, bool loneSurrogates)
{
    if (loneSurrogates && static_cast<unsigned char>(bytes[0]) == 0xED && bytes.size() >= 2) {
        const auto second = static_cast<unsigned char>(bytes[1]);
        if (second >= 0xA0 && second <= 0xBF) {
            if (bytes.size() == 2)
                return 0;
            return (static_cast<unsigned char>(bytes[2]) & 0xC0) == 0x80 ? 3 : 1;
        }
    }
    char32_t value;
    if (const std::size_t n = utf8SequenceAt(bytes, value); n > 0)
        return n;
    // Cut short: the lead byte wants more bytes than there are, and every one that is there
    // fits the place it holds.
    const Utf8Lead lead = utf8Lead(static_cast<unsigned char>(bytes[0]));
    if (bytes.size() >= lead.length)
        return 1;
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (i == 1 ? b < lead.low || b > lead.high : (b & 0xC0) != 0x80)
            return 1;
    }
    return 0;
}

std::size_t utf8CharacterCount(std::string_view bytes)
{
    // A lambda, not the function's address, so that the count's loop inlines it.
    return characterCount(bytes,
        [](const unsigned char *p, const unsigned char *end) { return utf8ValidLength(p, end); });
}

std::size_t utf8CutShortTail(std::string_view bytes, bool loneSurrogates)
{
    // Only a lead byte can begin the cut character, and lead bytes always begin one.
    for (std::size_t k = 1; k <= 3 && k <= bytes.size(); ++k) {
        const auto b = static_cast<unsigned char>(bytes[bytes.size() - k]);
        if ((b & 0xC0) != 0x80)
            return b >= 0xC0 && utf8CharacterAt(bytes.substr(bytes.size() - k), loneSurrogates) == 0
                ? k
                : 0;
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

} // namespace quendo
