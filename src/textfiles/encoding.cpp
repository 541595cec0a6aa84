// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/encoding.h"

#include "textfiles/two_byte_blocks.h"
#include "textfiles/utf8.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace quendo {
namespace {

// The automaton of valid UTF-8, made from the table of well-formed sequences: a state per
// place within a sequence, a step per byte. A state below kReject is the number of
// continuation bytes of any value still to come; a lead byte whose second byte has a narrower
// range has a state of its own for it.
enum : std::uint8_t {
    kAccept, // between characters
    kOne, // one continuation byte to come
    kTwo,
    kThree,
    kReject,
    kFirstNarrow
};

constexpr bool narrowSecondByte(const Utf8Lead &lead)
{
    return lead.length >= 2 && (lead.low != 0x80 || lead.high != 0xBF);
}

constexpr std::size_t kStates = [] {
    std::size_t states = kFirstNarrow;
    for (int b = 0; b < 256; ++b)
        states += narrowSecondByte(utf8Lead(static_cast<unsigned char>(b)));
    return states;
}();

constexpr auto kStep = [] {
    std::array<std::array<std::uint8_t, 256>, kStates> step {};
    for (auto &row : step)
        row.fill(kReject);
    for (std::uint8_t toCome = kOne; toCome <= kThree; ++toCome)
        for (int b = 0x80; b <= 0xBF; ++b)
            step[toCome][std::size_t(b)] = static_cast<std::uint8_t>(toCome - 1);
    std::uint8_t narrow = kFirstNarrow;
    for (int b = 0; b < 256; ++b) {
        const Utf8Lead lead = utf8Lead(static_cast<unsigned char>(b));
        if (lead.length == 1) {
            step[kAccept][std::size_t(b)] = kAccept;
        } else if (narrowSecondByte(lead)) {
            step[kAccept][std::size_t(b)] = narrow;
            for (unsigned second = lead.low; second <= lead.high; ++second)
                step[narrow][second] = static_cast<std::uint8_t>(lead.length - 2);
            ++narrow;
        } else if (lead.length >= 2) {
            step[kAccept][std::size_t(b)] = static_cast<std::uint8_t>(lead.length - 1);
        }
    }
    return step;
}();

} // namespace

std::string_view encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return "UTF-8";
    case Encoding::Windows1252:
        break;
    }
    return "Windows-1252";
}

namespace {

// Whether bytes read as UTF-16 or UTF-32 in that byte order: whole units (when bytes are all of
// the text), surrogates in pairs, no value past U+10FFFF. A Windows-1252 file that happens to
// begin with the bytes of a byte-order mark (ÿþ) is not taken for such text.
bool validWide(std::string_view bytes, std::size_t unit, bool little, bool whole)
{
    if (whole && bytes.size() % unit != 0)
        return false;
    auto at = [&](std::size_t i) {
        std::uint32_t value = 0;
        for (std::size_t k = 0; k < unit; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + (little ? unit - 1 - k : k)]);
            value = value << 8 | b;
        }
        return value;
    };
    const std::size_t units = bytes.size() / unit;
    for (std::size_t u = 0; u < units; ++u) {
        const std::uint32_t value = at(u * unit);
        if (value > 0x10FFFF || (unit == 4 && value >= 0xD800 && value <= 0xDFFF))
            return false;
        if (unit == 2 && value >= 0xDC00 && value <= 0xDFFF)
            return false;
        if (unit == 2 && value >= 0xD800 && value <= 0xDBFF) {
            if (u + 1 == units) {
                if (whole)
                    return false;
                break;
            }
            const std::uint32_t next = at((u + 1) * unit);
            if (next < 0xDC00 || next > 0xDFFF)
                return false;
            ++u;
        }
    }
    return true;
}

struct Wide
{
    std::string_view name;
    std::size_t unit;
    bool little;
    std::string_view mark;
};

constexpr Wide kWide[] = {
    // UTF-32 LE first: its mark begins with UTF-16 LE's.
    { "UTF-32 LE", 4, true, std::string_view("\xFF\xFE\0\0", 4) },
    { "UTF-32 BE", 4, false, std::string_view("\0\0\xFE\xFF", 4) },
    { "UTF-16 LE", 2, true, "\xFF\xFE" },
    { "UTF-16 BE", 2, false, "\xFE\xFF" },
};

// The zero bytes of text that is mostly in the first 256 code points (three units in four at
// least), and never a zero in the other places, so that a file of zeros or of bytes with a
// few zeros among them is not taken for it. At least two units.
bool zeroPattern(std::string_view sample, const Wide &wide)
{
    const std::size_t units = sample.size() / wide.unit;
    if (units < 2)
        return false;
    std::size_t expectedZeros = 0;
    for (std::size_t u = 0; u < units; ++u) {
        const std::string_view unit = sample.substr(u * wide.unit, wide.unit);
        // The byte that holds the low bits, and the ones that are zero below U+0100.
        const std::size_t low = wide.little ? 0 : wide.unit - 1;
        bool highZero = true;
        for (std::size_t k = 0; k < wide.unit; ++k)
            if (k != low && unit[k] != 0)
                highZero = false;
        if (wide.unit == 4) {
            // Text of UTF-32 has zeros in its two top bytes always.
            const std::size_t top1 = wide.little ? 3 : 0, top2 = wide.little ? 2 : 1;
            if (unit[top1] != 0 || unit[top2] != 0
                || (unit[1] == 0 && unit[2] == 0 && unit[low] == 0))
                return false;
            ++expectedZeros;
            continue;
        }
        if (unit[low] == 0)
            return false;
        expectedZeros += highZero;
    }
    return 4 * expectedZeros >= 3 * units;
}

} // namespace

std::optional<std::string_view> wideEncodingOf(std::string_view start)
{
    const std::string_view sample = start.substr(0, kWideSample);
    const bool whole = start.size() <= kWideSample;
    for (const Wide &wide : kWide)
        if (sample.substr(0, wide.mark.size()) == wide.mark
            && validWide(sample.substr(wide.mark.size()), wide.unit, wide.little, whole))
            return wide.name;
    for (const Wide &wide : kWide)
        if (zeroPattern(sample, wide) && validWide(sample, wide.unit, wide.little, whole))
            return wide.name;
    return std::nullopt;
}

void EncodingJudge::feed(std::string_view bytes)
{
    if (m_fed < kUtf8Bom.size()) {
        // The mark may come in pieces too.
        const std::size_t k = std::min(bytes.size(), kUtf8Bom.size() - m_fed);
        m_bom = (m_fed == 0 || m_bom) && bytes.substr(0, k) == kUtf8Bom.substr(m_fed, k);
    }
    m_fed += bytes.size();
    if (m_invalid)
        return;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = p + bytes.size();
    // A character cut short by the end of a piece leaves its state for the next piece.
    std::uint8_t state = m_state;
    while (p != end) {
#ifdef __SSE2__
        // Sixteen bytes at a time while they hold ASCII and two-byte characters only.
        while (end - p >= 16 && (state == kAccept || state == kOne)) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            TwoByteMasks masks;
            if (!onlyAsciiAndTwoByte(v, state == kOne ? 1 : 0, masks))
                break;
            // Each continuation byte ends a character of two bytes.
            m_beyondAscii |= masks.continuation != 0;
            state = (masks.lead & 0x8000) != 0 ? kOne : kAccept;
            p += 16;
        }
        // The block that holds something else goes byte by byte.
        const auto *const stop = end - p > 16 ? p + 16 : end;
#else
        const auto *const stop = end;
#endif
        while (p != stop) {
            const unsigned char b = *p++;
            state = kStep[state][b];
            if (state == kReject) {
                m_invalid = true;
                return;
            }
            // A byte beyond ASCII that ends a character ends a multi-byte one.
            m_beyondAscii |= state == kAccept && b >= 0x80;
        }
    }
    m_state = state;
}

Encoding EncodingJudge::decision(bool whole) const
{
    const bool valid = !m_invalid && (m_state == kAccept || !whole);
    const bool bom = m_bom && m_fed >= kUtf8Bom.size();
    return valid && (m_beyondAscii || bom) ? Encoding::Utf8 : Encoding::Windows1252;
}

Encoding judgeEncoding(std::string_view bytes)
{
    EncodingJudge judge;
    judge.feed(bytes);
    return judge.decision();
}

} // namespace quendo
