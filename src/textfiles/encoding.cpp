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
    case Encoding::Utf16Le:
        return "UTF-16 LE";
    case Encoding::Utf16Be:
        return "UTF-16 BE";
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

// The zero bytes of UTF-32 text: its two top bytes always, never a whole unit of zeros. At least
// two units.
bool zeroPattern32(std::string_view sample, bool little)
{
    const std::size_t units = sample.size() / 4;
    if (units < 2)
        return false;
    const std::size_t top1 = little ? 3 : 0, top2 = little ? 2 : 1;
    for (std::size_t u = 0; u < units; ++u) {
        const std::string_view unit = sample.substr(u * 4, 4);
        if (unit[top1] != 0 || unit[top2] != 0
            || (unit[0] == 0 && unit[1] == 0 && unit[2] == 0 && unit[3] == 0))
            return false;
    }
    return true;
}

// What the units of UTF-16 text in that byte order show: how many there are, how many have a
// zero high byte, whether one is all zeros or has a zero low byte, and whether one is a CR or
// an LF.
struct Units16
{
    std::size_t units = 0, highZeros = 0;
    bool zeroUnit = false, zeroLow = false, lineEnd = false;
};

Units16 units16(std::string_view sample, bool little)
{
    Units16 seen;
    seen.units = sample.size() / 2;
    const std::size_t low = little ? 0 : 1, high = 1 - low;
    for (std::size_t u = 0; u < seen.units; ++u) {
        const char lo = sample[2 * u + low], hi = sample[2 * u + high];
        seen.zeroUnit = seen.zeroUnit || (lo == 0 && hi == 0);
        seen.zeroLow = seen.zeroLow || lo == 0;
        seen.highZeros += hi == 0;
        seen.lineEnd = seen.lineEnd || (hi == 0 && (lo == '\r' || lo == '\n'));
    }
    return seen;
}

// Whether a CR or LF byte stands out of step with the units: beside a zero across two units,
// or a CR LF of bytes where UTF-16 text in that byte order has none (U+0D0A is a letter in
// big-endian text; the little-endian unit 0A0D is no character).
bool lineEndOutOfStep(std::string_view sample, bool little)
{
    const std::size_t low = little ? 0 : 1, high = 1 - low;
    for (std::size_t i = 0; i + 1 < sample.size(); ++i) {
        const bool odd = i % 2 != 0;
        if (sample[i] == '\r' && sample[i + 1] == '\n' && (little || odd))
            return true;
        const char lo = sample[i + low], hi = sample[i + high];
        if (odd && hi == 0 && (lo == '\r' || lo == '\n'))
            return true;
    }
    return false;
}

// UTF-16 text of any script, told by its zero bytes: never a unit of zeros, and either three
// units in four with a zero high byte and none with a zero low byte (text mostly in the first
// 256 code points), or a CR or LF as a whole unit and no CR or LF byte out of step with the
// units, which text in bytes or in the other byte order would show. At least two units.
bool zeroPattern16(std::string_view sample, bool little)
{
    const Units16 seen = units16(sample, little);
    if (seen.units < 2 || seen.zeroUnit)
        return false;
    if (4 * seen.highZeros >= 3 * seen.units && !seen.zeroLow)
        return true;
    return seen.lineEnd && !lineEndOutOfStep(sample, little);
}

std::optional<std::string_view> byPattern(std::string_view sample, bool whole)
{
    // Text in bytes has no zero: most sources are told by this one look.
    if (sample.empty() || std::memchr(sample.data(), 0, sample.size()) == nullptr)
        return std::nullopt;
    for (const Wide &wide : kWide) {
        const bool pattern = wide.unit == 4 ? zeroPattern32(sample, wide.little)
                                            : zeroPattern16(sample, wide.little);
        if (pattern && validWide(sample, wide.unit, wide.little, whole))
            return wide.name;
    }
    return std::nullopt;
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
    return byPattern(sample, whole);
}

std::optional<WideSource> wideSourceOf(std::string_view start)
{
    const std::string_view sample = start.substr(0, kWideSample);
    const bool whole = start.size() <= kWideSample;
    auto found = [&](const Wide &wide, bool mark) {
        return WideSource { wide.name, wide.unit == 2, wide.little, mark };
    };
    // UTF-32's marks first: whatever follows, such a file is not read.
    for (const Wide &wide : kWide)
        if (wide.unit == 4 && sample.substr(0, 4) == wide.mark)
            return found(wide, true);
    // UTF-16's mark, then whole units of text apart from a last odd byte (what `echo >> f`
    // adds); or units of which half have a zero high byte or one is a line end, among which an
    // unpaired surrogate is a character of its own.
    for (const Wide &wide : kWide) {
        if (wide.unit != 2 || sample.substr(0, 2) != wide.mark)
            continue;
        const std::string_view text = sample.substr(2, (sample.size() - 2) / 2 * 2);
        if (validWide(text, 2, wide.little, whole))
            return found(wide, true);
        const Units16 seen = units16(text, wide.little);
        if (2 * seen.highZeros >= seen.units
            || (seen.lineEnd && !lineEndOutOfStep(text, wide.little)))
            return found(wide, true);
    }
    if (const std::optional<std::string_view> name = byPattern(sample, whole))
        for (const Wide &wide : kWide)
            if (wide.name == *name)
                return found(wide, false);
    // Whole UTF-32 units and a few stray bytes after them, or whole UTF-16 units and the odd
    // byte that `echo >> f` adds.
    if (whole && sample.size() % 4 != 0) {
        const std::optional<std::string_view> name
            = byPattern(sample.substr(0, sample.size() / 4 * 4), true);
        for (const Wide &wide : kWide)
            if (wide.unit == 4 && name == wide.name)
                return found(wide, false);
    }
    if (whole && sample.size() % 2 != 0) {
        const std::optional<std::string_view> name
            = byPattern(sample.substr(0, sample.size() - 1), true);
        for (const Wide &wide : kWide)
            if (wide.unit == 2 && name == wide.name)
                return found(wide, false);
    }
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
