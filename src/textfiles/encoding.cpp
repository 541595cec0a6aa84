#include "textfiles/encoding.h"

#include "textfiles/codepage.h"

#include <cstdint>
#include <cstring>

namespace quendo {
namespace {

// Runs of ASCII are passed over eight bytes at a time.
std::size_t asciiPrefix(std::string_view bytes)
{
    std::size_t i = 0;
    for (std::uint64_t word; i + 8 <= bytes.size(); i += 8) {
        std::memcpy(&word, bytes.data() + i, 8);
        if ((word & 0x8080808080808080ULL) != 0)
            break;
    }
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80)
        ++i;
    return i;
}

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
    auto judge = [this](std::string_view character) {
        if (character.size() > 1)
            m_beyondAscii = true;
        else if (static_cast<unsigned char>(character[0]) >= 0x80)
            m_invalid = true;
    };
    bytes.remove_prefix(takeCarried(m_carry, bytes, judge));
    while (!bytes.empty() && !m_invalid) {
        bytes.remove_prefix(asciiPrefix(bytes));
        if (bytes.empty())
            break;
        const std::size_t n = utf8CharacterAt(bytes);
        if (n == 0) {
            m_carry.assign(bytes);
            break;
        }
        judge(bytes.substr(0, n));
        bytes.remove_prefix(n);
    }
}

Encoding EncodingJudge::decision(bool whole) const
{
    const bool valid = !m_invalid && (m_carry.empty() || !whole);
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
