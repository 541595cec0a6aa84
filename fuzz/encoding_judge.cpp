// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// The decision on a source's encoding: UTF-16 and UTF-32 only by a mark or by zero bytes, and
// UTF-16 without a mark only where its units are plainly text (no unit of zeros, surrogates in
// pairs); the UTF-8 judge the same however the bytes are cut into pieces.
#include "fuzz_support.h"
#include "textfiles/encoding.h"

#include <cstring>

using namespace quendo;
using namespace quendo::fuzz;

namespace {

// Whether sample, in whole units of two bytes, has no unit of zeros and its surrogates paired;
// a high surrogate that its end cuts is paired where whole is false.
bool plainUtf16(std::string_view sample, bool little, bool whole)
{
    // A whole source of odd length is its units and the stray byte after them.
    if (whole && sample.size() % 2 != 0)
        sample.remove_suffix(1);
    const std::size_t units = sample.size() / 2;
    auto at = [&](std::size_t u) {
        const auto a = static_cast<unsigned char>(sample[2 * u]);
        const auto b = static_cast<unsigned char>(sample[2 * u + 1]);
        return little ? unsigned(b) << 8 | a : unsigned(a) << 8 | b;
    };
    for (std::size_t u = 0; u < units; ++u) {
        const unsigned unit = at(u);
        if (unit == 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
            return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (u + 1 == units)
                return !whole;
            const unsigned next = at(u + 1);
            if (next < 0xDC00 || next > 0xDFFF)
                return false;
            ++u;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    PartSizes sizes(data[0]);
    const std::string_view input(reinterpret_cast<const char *>(data) + 1, size - 1);
    const std::string_view sample = input.substr(0, kWideSample);

    const std::optional<WideSource> wide = wideSourceOf(input);
    const bool marked = input.starts_with("\xFF\xFE") || input.starts_with("\xFE\xFF")
        || input.starts_with(std::string_view("\0\0\xFE\xFF", 4));
    if (!marked && std::memchr(sample.data(), 0, sample.size()) == nullptr)
        expect(!wide, "a source without a zero byte or a mark taken for UTF-16 or UTF-32");
    if (wide && !wide->mark) {
        // A mark is no proof: text with the other byte order's mark may still be plain text.
        if (wide->utf16)
            expect(!input.starts_with(wide->little ? "\xFF\xFE" : "\xFE\xFF"),
                "a source with its own mark judged by its pattern");
        if (wide->utf16)
            expect(plainUtf16(sample, wide->little, input.size() <= kWideSample),
                "UTF-16 without a mark that is not whole units of text");
    }
    if (wide && wide->mark)
        expect(marked, "a mark found where there is none");
    // Only the sample decides.
    if (input.size() > kWideSample) {
        const std::string longer = std::string(input) + "\x01\x02";
        const std::optional<WideSource> again = wideSourceOf(longer);
        expect(again.has_value() == wide.has_value()
                && (!again || (again->name == wide->name && again->mark == wide->mark)),
            "bytes past the sample changed the decision");
    }

    EncodingJudge judge;
    forEachPart(input, sizes, [&](std::string_view part) { judge.feed(part); });
    expect(judge.decision() == judgeEncoding(input), "the judge differs when fed in pieces");
    return 0;
}
