// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// The block paths of the UTF-16 conversions give the plain loops' bytes, wherever a character
// of another length, a surrogate or a byte that no character holds falls within or across the
// blocks, in either byte order, whole or in two pieces, and place each record's end alike.
#include "textfiles/utf16.h"

#include "utf16_cases.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

using namespace quendo;

namespace {

struct PathRow
{
    const char *what;
    Utf16Path path;
};

const PathRow kPaths[] = {
    { "sixteen bytes at a time", Utf16Path::Ssse3 },
    { "thirty-two bytes at a time", Utf16Path::Avx2 },
};

// Runs of ASCII, of two-byte and of three-byte characters, and of them mixed, around the 16-,
// 32- and 64-byte edges.
std::vector<std::u16string> edgeRuns()
{
    const std::u16string fills[] = { u"a", u"\u00E9", u"\u07FF\u0080", u"\u4E2D", u"\u0800\uFFFF",
        u"ab\u00E8c\u4E2D\u03C3" };
    std::vector<std::u16string> runs;
    for (std::size_t size : { 0, 1, 7, 8, 9, 15, 16, 17, 20, 31, 32, 33, 48, 63, 64, 65, 97, 130 })
        for (const std::u16string &fill : fills) {
            std::u16string run;
            while (run.size() < size)
                run += fill;
            run.resize(size);
            runs.push_back(run);
        }
    return runs;
}

// Each of what into each run: at every place in the short ones, every third in the long ones.
template<class Text>
std::vector<Text> placedInRuns(const std::vector<Text> &runs, std::initializer_list<Text> what)
{
    std::vector<Text> texts = runs;
    for (const Text &run : runs)
        for (const Text &w : what)
            for (std::size_t i = 0; i<run.size(); i += run.size()> 40 ? 3 : 1)
                texts.push_back(run.substr(0, i) + w + run.substr(i));
    return texts;
}

// The runs with one unit of another kind at each place: a pair, a lone surrogate, a line end.
std::vector<std::u16string> edgeTexts()
{
    return placedInRuns<std::u16string>(edgeRuns(),
        { u"a", u"\u00E0", u"\u07FF", u"\u0800", u"\uD7FF", u"\uE000", u"\uFFFF", u"\U0001F600",
            u"\xD800", u"\xDFFF", u"\r\n", std::u16string(1, 0) });
}

// The character starts of a form, as the encoder's marks.
std::vector<std::size_t> starts(std::string_view form)
{
    std::vector<std::size_t> marks;
    const auto *p = reinterpret_cast<const unsigned char *>(form.data());
    const auto *const end = p + form.size();
    for (const auto *q = p; q != end;) {
        marks.push_back(std::size_t(q - p));
        q += *q < 0x80 ? 1 : std::max<std::size_t>(1, utf16FormLength(q, end));
    }
    marks.push_back(form.size());
    return marks;
}

std::string encodeInTwo(std::string_view form, std::size_t cut, bool little, Utf16Path path)
{
    Utf16Encoder encoder(little, path);
    std::string out;
    encoder.encode(form.substr(0, cut), out, 0x41);
    encoder.encode(form.substr(cut), out, 0x41);
    encoder.finish(out);
    return out;
}

} // namespace

TEST(Utf16Paths, DecodeAsThePlainLoop)
{
    for (const PathRow &row : kPaths) {
        if (!utf16PathRuns(row.path)) {
            std::cout << "[ SKIPPED  ] " << row.what << ": the processor lacks it\n";
            continue;
        }
        for (const bool little : { true, false })
            for (const std::u16string &units : edgeTexts())
                for (const std::string &text : { quendo::testing::units(units, little),
                         quendo::testing::units(units, little) + "\x7F" }) {
                    SCOPED_TRACE(std::string(row.what) + (little ? ", LE: " : ", BE: ")
                        + ::testing::PrintToString(text));
                    const std::string plain = decodeUtf16(text, little, Utf16Path::Plain);
                    ASSERT_EQ(decodeUtf16(text, little, row.path), plain);
                    for (std::size_t cut : { std::size_t(1), text.size() / 2 + 1, text.size() - 1 })
                        if (cut < text.size()) {
                            Utf16Decoder decoder(little, row.path);
                            ASSERT_EQ(quendo::testing::decodeInTwo(text, cut, decoder), plain);
                        }
                }
    }
}

TEST(Utf16Paths, EncodeAsThePlainLoopWithTheMarksInPlace)
{
    // Besides the texts' forms, bytes that no character gives, kept as they are (the odd byte
    // as its value), or a sequence cut short.
    std::vector<std::string> runs;
    for (const std::u16string &run : edgeRuns())
        runs.push_back(decodeUtf16(quendo::testing::units(run, true), true, Utf16Path::Plain));
    std::vector<std::string> forms = placedInRuns<std::string>(runs,
        { "\xC0\xAF", "\xE0\x80\x80", "\xED\xA0\x80", "\xED\x9F\xBF", "\xF0\x9F\x98\x80",
            "\xF4\x90\x80\x80", "\x80", "\xFF", "\xC3", "\xE4\xB8" });
    for (const std::u16string &units : edgeTexts())
        forms.push_back(decodeUtf16(quendo::testing::units(units, true), true, Utf16Path::Plain));
    for (const PathRow &row : kPaths) {
        if (!utf16PathRuns(row.path)) {
            std::cout << "[ SKIPPED  ] " << row.what << ": the processor lacks it\n";
            continue;
        }
        for (const bool little : { true, false })
            for (const std::string &form : forms) {
                SCOPED_TRACE(std::string(row.what) + (little ? ", LE: " : ", BE: ")
                    + ::testing::PrintToString(form));
                const std::vector<std::size_t> marks = starts(form);
                Utf16Encoder plainEncoder(little, Utf16Path::Plain), encoder(little, row.path);
                std::string plain, got;
                std::vector<std::size_t> plainPlaced, placed;
                plainEncoder.encode(form, plain, 0x41, marks, plainPlaced);
                encoder.encode(form, got, 0x41, marks, placed);
                ASSERT_EQ(got, plain);
                ASSERT_EQ(placed, plainPlaced);
                plainEncoder.finish(plain);
                for (std::size_t cut : { std::size_t(1), form.size() / 2 + 1, form.size() - 1 })
                    if (cut < form.size()) {
                        ASSERT_EQ(encodeInTwo(form, cut, little, row.path), plain);
                    }
            }
    }
}
