// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// UTF-16 read through the UTF-8 cores: its text decoded as it is read into a UTF-8 form that
// loses nothing, and that form encoded back as it is written. In the form a character is its
// UTF-8 sequence; an unpaired surrogate is the three bytes that UTF-8 would give its value
// (ED A0..BF 80..BF, which valid UTF-8 never holds); a last odd byte is the byte FF, which
// valid UTF-8 never holds either, its value kept by the decoder.
#include "textfiles/utf8.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quendo {

inline constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
inline constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
// What stands for a last odd byte in the UTF-8 form.
inline constexpr unsigned char kOddByte = 0xFF;

// The length of the unpaired surrogate or valid UTF-8 sequence of the form that begins at p,
// before end, with a byte beyond ASCII; 0 when none does (the odd byte, or end cuts it).
inline std::size_t utf16FormLength(const unsigned char *p, const unsigned char *end)
{
    if (p[0] == 0xED && end - p >= 3 && p[1] >= 0xA0 && p[1] <= 0xBF && (p[2] & 0xC0) == 0x80)
        return 3;
    return utf8ValidLength(p, end);
}

// The characters of the form, as utf16FormLength cuts them: any other byte is one of its own.
std::size_t utf16FormCharacterCount(std::string_view form);

// How the conversions go: a unit or a byte at a time; sixteen bytes at a time (SSE2, with SSSE3
// for two-byte characters where the processor has it); thirty-two at a time (AVX2). Each gives
// the same bytes.
enum class Utf16Path { Plain, Ssse3, Avx2 };
// The fastest path that this processor runs.
Utf16Path fastestUtf16Path();
bool utf16PathRuns(Utf16Path path);

class Utf16Decoder
{
public:
    explicit Utf16Decoder(bool little, Utf16Path path = fastestUtf16Path())
        : m_little(little)
        , m_path(path)
    {
    }
    // The most bytes that decoding size bytes writes.
    static constexpr std::size_t room(std::size_t size) { return size + size / 2 + 8; }
    // Writes the form of in to w, which has room(in.size()) bytes; a unit or a pair that in
    // cuts short waits for the next piece. Returns the end of what was written.
    char *decode(std::string_view in, char *w);
    // The text has ended: a high surrogate still waiting is unpaired, a byte left over is the
    // last odd byte. w has room for 8 bytes.
    char *finish(char *w);
    // The value of the last odd byte, once finish() has met one.
    std::optional<unsigned char> oddByte() const { return m_odd; }

private:
    char *unit(unsigned value, char *w);

    bool m_little;
    Utf16Path m_path;
    unsigned char m_byte = 0; // the first byte of a unit that the last piece cut short
    bool m_hasByte = false;
    unsigned m_high = 0; // a high surrogate waiting for its low one; 0 when none
    std::optional<unsigned char> m_odd;
};

class Utf16Encoder
{
public:
    explicit Utf16Encoder(bool little, Utf16Path path = fastestUtf16Path())
        : m_little(little)
        , m_path(path)
    {
    }
    // Appends the UTF-16 of the form in; a sequence that in cuts short waits for the next
    // piece. oddByte: the value that the odd byte stands for.
    void encode(std::string_view in, std::string &out, std::optional<unsigned char> oddByte);
    // The same, and for each of marks (offsets into in, ascending, each at a character's
    // start or at in's end) where it falls in out, in placed.
    void encode(std::string_view in, std::string &out, std::optional<unsigned char> oddByte,
        std::span<const std::size_t> marks, std::vector<std::size_t> &placed);
    // The most bytes that encoding size bytes of the form writes: no byte of it gives more
    // than two of UTF-16, what waits from the piece before included.
    std::size_t room(std::size_t size) const { return 2 * (size + m_carry.size()) + 32; }
    // The same into w, which has room(in.size()) bytes, the marks placed from w; returns the end
    // of what was written.
    char *encode(std::string_view in, char *w, std::optional<unsigned char> oddByte,
        std::span<const std::size_t> marks, std::vector<std::size_t> &placed);
    // Where the value of the odd byte comes from: asked for only when the form holds the byte,
    // at the source's end, so that no pass looks for it beforehand.
    using OddByteOf = std::function<std::optional<unsigned char>()>;
    char *encode(std::string_view in, char *w, const OddByteOf &oddByte,
        std::span<const std::size_t> marks, std::vector<std::size_t> &placed);
    // The form has ended: what still waits goes out byte for byte.
    void finish(std::string &out);
    bool waiting() const { return !m_carry.empty(); }

private:
    char *put(unsigned value, char *w) const;

    bool m_little;
    Utf16Path m_path;
    std::string m_carry;
};

// The whole of text in UTF-16 without its mark, decoded into the form; for tests and the views.
std::string decodeUtf16(std::string_view text, bool little, Utf16Path path = fastestUtf16Path());
std::string encodeUtf16(std::string_view form, bool little, Utf16Path path = fastestUtf16Path());

} // namespace quendo
