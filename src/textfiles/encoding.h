// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The encoding that a source is read in, decided from its bytes when it is read: UTF-8 when
// they are valid UTF-8 and hold a character beyond ASCII or begin with the byte-order mark,
// the code page otherwise (a file of ASCII only reads the same either way). Sources in UTF-16
// or UTF-32 are recognised so that they can be refused: the byte operations would corrupt them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quendo {

// UTF-16 is read through the UTF-8 cores, in the UTF-8 form that utf16.h makes of it.
enum class Encoding { Windows1252, Utf8, Utf16Le, Utf16Be };

// "UTF-8", "UTF-16 LE", "UTF-16 BE" or "Windows-1252".
std::string_view encodingName(Encoding encoding);

constexpr bool isUtf16(Encoding encoding)
{
    return encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be;
}

// Whether the cores take the text as UTF-8: UTF-8 itself, or UTF-16's UTF-8 form.
constexpr bool readsAsUtf8(Encoding encoding)
{
    return encoding != Encoding::Windows1252;
}

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

inline bool startsWithUtf8Bom(std::string_view bytes)
{
    return bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom;
}

// The name of the UTF-16 or UTF-32 encoding ("UTF-16 LE", ...) that text beginning with start
// is in, known by its byte-order mark or by the zero bytes of such text; nullopt otherwise.
// The first kWideSample bytes are enough to tell.
std::optional<std::string_view> wideEncodingOf(std::string_view start);
inline constexpr std::size_t kWideSample = 1024;

struct WideSource
{
    std::string_view name; // "UTF-16 LE", ...
    bool utf16; // otherwise UTF-32
    bool little;
    bool mark; // it begins with its byte-order mark
};

// The UTF-16 or UTF-32 encoding of the source that begins with start, as the programs decide
// it on its first kWideSample bytes:
// - UTF-32's mark, whatever follows;
// - UTF-16's mark alone or before whole units of well-formed text and a last odd byte; or
//   before units that look like text (half of them with a zero high byte, or a CR or LF unit
//   with no CR or LF byte out of step), among which an unpaired surrogate is a character;
// - with no mark, the zero bytes of well-formed text, as wideEncodingOf tells them; UTF-32
//   also with up to three stray bytes after its last unit.
// Without a zero byte or a mark, never: Windows-1252 and UTF-8 text keep their own judge.
std::optional<WideSource> wideSourceOf(std::string_view start);

// Judges bytes given in pieces of any size.
class EncodingJudge
{
public:
    void feed(std::string_view bytes);
    // The decision on the bytes fed. whole: they are all of the source; otherwise they are its
    // beginning, and a character cut at their end does not count against UTF-8.
    Encoding decision(bool whole = true) const;
    // Once the bytes are known not to be UTF-8, the rest need not be fed.
    bool decided() const { return m_invalid; }

private:
    std::uint8_t m_state = 0; // where the last piece ended within a character; 0 between
    std::size_t m_fed = 0;
    bool m_bom = false;
    bool m_invalid = false;
    bool m_beyondAscii = false;
};

Encoding judgeEncoding(std::string_view bytes);

} // namespace quendo
