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

std::optional<std::string_view> wideEncodingOf(std::string_view start)
{
    if (start.substr(0, 4) == std::string_view("\xFF\xFE\0\0", 4))
        return "UTF-32 LE";
    if (start.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4))
        return "UTF-32 BE";
    if (start.substr(0, 2) == "\xFF\xFE")
        return "UTF-16 LE";
    if (start.substr(0, 2) == "\xFE\xFF")
        return "UTF-16 BE";
    // Without a mark: the zero bytes of text that is mostly in the first 256 code points (three
    // units in four at least), and never a zero in the other places, so that a file of zeros
    // or of bytes with a few zeros among them is not taken for it. At least two units.
    const std::string_view sample = start.substr(0, kWideSample);
    const std::size_t units32 = sample.size() / 4;
    std::size_t zeros[4] = {};
    std::size_t nonZeroUnits32Le = 0, nonZeroUnits32Be = 0;
    for (std::size_t i = 0; i < units32 * 4; i += 4) {
        for (std::size_t k = 0; k < 4; ++k)
            zeros[k] += sample[i + k] == 0;
        nonZeroUnits32Le += (sample[i] | sample[i + 1]) != 0;
        nonZeroUnits32Be += (sample[i + 2] | sample[i + 3]) != 0;
    }
    if (units32 >= 2 && zeros[2] == units32 && zeros[3] == units32 && nonZeroUnits32Le == units32)
        return "UTF-32 LE";
    if (units32 >= 2 && zeros[0] == units32 && zeros[1] == units32 && nonZeroUnits32Be == units32)
        return "UTF-32 BE";
    const std::size_t units16 = sample.size() / 2;
    std::size_t zerosEven = 0, zerosOdd = 0;
    for (std::size_t i = 0; i < units16 * 2; i += 2) {
        zerosEven += sample[i] == 0;
        zerosOdd += sample[i + 1] == 0;
    }
    if (units16 >= 2 && zerosEven == 0 && 4 * zerosOdd >= 3 * units16)
        return "UTF-16 LE";
    if (units16 >= 2 && zerosOdd == 0 && 4 * zerosEven >= 3 * units16)
        return "UTF-16 BE";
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
