// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// UTF-16 and its UTF-8 form: what each unit becomes, however the text is cut into pieces, and
// back to the same bytes; the source channel reading a UTF-16 file as its form.
#include "textfiles/source_channel.h"
#include "textfiles/utf16.h"

#include "temp_dir.h"
#include "utf16_cases.h"

#include <gtest/gtest.h>
#include <string>

using namespace quendo;
using namespace quendo::testing;

namespace {

struct FormRow
{
    const char *what;
    std::string le; // the text in UTF-16 LE
    std::string form;
    std::optional<unsigned char> odd;
};

std::vector<FormRow> formRows()
{
    return {
        { "ASCII", le(u"ab\r\n"), "ab\r\n", std::nullopt },
        { "two and three bytes", le(u"è中"), "è中", std::nullopt },
        { "a pair", le(u"a😀b"), "a😀b", std::nullopt },
        { "a high surrogate alone",
            le(u"\xD800"
               u"a"),
            "\xED\xA0\x80"
            "a",
            std::nullopt },
        { "a low surrogate alone", le(u"\xDFFF"), "\xED\xBF\xBF", std::nullopt },
        { "two high surrogates, then a low one", le(u"\xDBFF\xD800\xDC00"),
            "\xED\xAF\xBF\xF0\x90\x80\x80", std::nullopt },
        { "a high surrogate last", le(u"a\xD83D"), "a\xED\xA0\xBD", std::nullopt },
        { "a last odd byte", le(u"ab") + "\x0A", "ab\xFF", 0x0A },
        { "a high surrogate and an odd byte", le(u"\xD83D") + "\xFF", "\xED\xA0\xBD\xFF", 0xFF },
        { "a zero unit", le(std::u16string(1, u'\0')), std::string(1, '\0'), std::nullopt },
        // Letters of two bytes among ASCII, long enough for their blocks, a lead byte last in
        // one of them at some cut, and one character of three bytes among them.
        { "Latin, Greek and Cyrillic letters",
            le(u"Città è così, perché σοφία и Москва; àèìòù ÀÈÌÒÙ — ΑΒΓΔ абвгд çñß øæå"),
            "Città è così, perché σοφία и Москва; àèìòù ÀÈÌÒÙ — ΑΒΓΔ абвгд çñß øæå", std::nullopt },
        { "two-byte letters only", le(u"àèìòùàèìòùàèìòùàèìòùàèìòùàèìòùàèìòù"),
            "àèìòùàèìòùàèìòùàèìòùàèìòùàèìòùàèìòù", std::nullopt },
        // Long enough for the blocks of ASCII, with a character beyond them in every place.
        { "blocks", le(u"0123456789abcdefghijklmnopqrstuvwxyz€0123456789abcdef"),
            "0123456789abcdefghijklmnopqrstuvwxyz€0123456789abcdef", std::nullopt },
    };
}

} // namespace

TEST(Utf16, EachUnitHasItsFormAndComesBackAsItWas)
{
    for (const FormRow &row : formRows()) {
        for (const bool little : { true, false }) {
            SCOPED_TRACE(std::string(row.what) + (little ? " LE" : " BE"));
            std::string text = row.le;
            if (!little)
                for (std::size_t i = 0; i + 1 < text.size(); i += 2)
                    std::swap(text[i], text[i + 1]);
            for (std::size_t cut = 0; cut <= text.size(); ++cut) {
                Utf16Decoder decoder(little);
                ASSERT_EQ(decodeInTwo(text, cut, decoder), row.form) << "cut at " << cut;
                EXPECT_EQ(decoder.oddByte(), row.odd);
            }
            // The form written back, in pieces cut anywhere, is the text.
            for (std::size_t cut = 0; cut <= row.form.size(); ++cut) {
                Utf16Encoder encoder(little);
                std::string back;
                encoder.encode(std::string_view(row.form).substr(0, cut), back, row.odd);
                encoder.encode(std::string_view(row.form).substr(cut), back, row.odd);
                EXPECT_FALSE(encoder.waiting());
                encoder.finish(back);
                ASSERT_EQ(back, text) << "cut at " << cut;
            }
        }
    }
}

TEST(Utf16, TheChannelReadsTheFormAcrossItsReads)
{
    // More than a read's worth of lines with pairs and CR LF: units, pairs and line ends fall
    // across the channel's pieces.
    std::string text;
    for (int i = 0; text.size() < (3u << 20); ++i) {
        const std::u16string line = i % 3 == 0 ? u"😀a\r\n" : i % 3 == 1 ? u"中\r" : u"x\n\r\n";
        text += le(line);
    }
    text += le(u"\xD800") + "\x0A";
    TempDir dir;
    const std::string path = dir.write("wide.txt", kLeMark + text);
    SourceChannel channel;
    ASSERT_TRUE(channel.open(path));
    ASSERT_TRUE(channel.peek(2).starts_with(kLeMark));
    channel.consume(2);
    channel.decodeUtf16(true);
    std::string lines;
    std::string line;
    while (!channel.atEnd()) {
        channel.readLine(line);
        lines += line + "|";
    }
    // The lines of the form decoded whole: a CR ends one, an LF right after it is its end too.
    const std::string form = decodeUtf16(text, true);
    std::string plain;
    for (std::size_t at = 0; at < form.size();) {
        const std::size_t cr = form.find('\r', at);
        if (cr == std::string::npos) {
            plain += form.substr(at) + "|";
            break;
        }
        plain += form.substr(at, cr - at) + "|";
        at = cr + 1 + (cr + 1 < form.size() && form[cr + 1] == '\n');
    }
    EXPECT_EQ(lines, plain);
    EXPECT_EQ(channel.oddByte(), 0x0A);
    EXPECT_FALSE(channel.failed());
}

// The bytes of the file that the form read so far came from, which the command line's bar
// counts: exactly two a character for ASCII text, never going back nor past the file for any
// text, and the whole file at its end, however the form is taken.
TEST(Utf16, TheChannelTellsTheFileBytesItsFormCameFrom)
{
    using Reader = std::size_t (*)(SourceChannel &);
    const std::pair<const char *, Reader> readers[] = {
        { "lines",
            [](SourceChannel &c) {
                std::string line;
                c.readLine(line);
                return line.size();
            } },
        { "buffered",
            [](SourceChannel &c) {
                const std::size_t n = std::min<std::size_t>(c.buffered().size(), 70001);
                c.consume(n);
                return n;
            } },
        { "copied",
            [](SourceChannel &c) {
                char to[50000];
                return c.readInto(to, sizeof to);
            } },
    };
    std::string ascii, mixed;
    for (int i = 0; ascii.size() < (3u << 20); ++i) {
        ascii += le(u"riga " + std::u16string(std::size_t(i % 97), u'x') + u"\r\n");
        mixed += le(i % 2 ? u"città 😀\r\n" : u"中文\r");
    }
    mixed += "\x0A";
    TempDir dir;
    for (const auto &[what, read] : readers) {
        for (const std::string *text : { &ascii, &mixed }) {
            SCOPED_TRACE(std::string(what) + (text == &ascii ? ", ASCII" : ", mixed"));
            const std::string path = dir.write("wide.txt", kLeMark + *text);
            SourceChannel channel;
            ASSERT_TRUE(channel.open(path));
            ASSERT_TRUE(channel.peek(2).starts_with(kLeMark));
            channel.consume(2);
            channel.decodeUtf16(true);
            channel.peek(1000); // a look ahead, as the judge of the encoding takes one
            std::size_t last = channel.sourceOffset();
            EXPECT_EQ(last, 2u);
            while (!channel.atEnd()) {
                read(channel);
                const std::size_t now = channel.sourceOffset();
                ASSERT_GE(now, last);
                ASSERT_LE(now, text->size() + 2);
                if (text == &ascii) {
                    ASSERT_EQ(now, 2 + 2 * (channel.offset() - 2));
                }
                last = now;
            }
            EXPECT_EQ(channel.sourceOffset(), text->size() + 2);
        }
    }
}

// The file's own bytes, taken undecoded for workers that decode their chunks themselves, counted
// as read; those given back are decoded from there on, as if never taken, to the odd byte.
TEST(Utf16, TheChannelHandsOutItsOwnBytesAndTakesThemBack)
{
    std::string text;
    for (int i = 0; text.size() < (3u << 20); ++i)
        text += le(i % 2 ? u"città 😀\r\n" : u"中文\xD800\r");
    text += "\x0A";
    TempDir dir;
    const std::string path = dir.write("wide.txt", kLeMark + text);
    for (const std::size_t piece : { std::size_t(4096), std::size_t(70001) }) {
        SCOPED_TRACE(piece);
        SourceChannel channel;
        ASSERT_TRUE(channel.open(path));
        ASSERT_TRUE(channel.peek(2).starts_with(kLeMark));
        channel.consume(2);
        channel.decodeUtf16(true);
        ASSERT_TRUE(channel.utf16Undecoded());
        std::string taken(piece, '\0');
        std::string raw;
        while (raw.size() < (3u << 19)) {
            const std::size_t n = channel.readUtf16Into(taken.data(), piece);
            ASSERT_GT(n, 0u);
            raw.append(taken, 0, n);
            ASSERT_EQ(channel.sourceOffset(), 2 + raw.size());
        }
        EXPECT_TRUE(raw == text.substr(0, raw.size()));
        // Given back from a unit's start: all that the last reads took and then some.
        const std::size_t from = (raw.size() - 3 * piece) & ~std::size_t(1);
        channel.unreadUtf16(std::string_view(raw).substr(from));
        EXPECT_EQ(channel.sourceOffset(), 2 + from);
        std::string form;
        for (std::string_view b = channel.buffered(); !b.empty(); b = channel.buffered()) {
            form += b;
            channel.consume(b.size());
        }
        EXPECT_TRUE(form == decodeUtf16(text.substr(from), true));
        EXPECT_EQ(channel.oddByte(), 0x0A);
        EXPECT_EQ(channel.sourceOffset(), 2 + text.size());
        EXPECT_FALSE(channel.failed());
    }
}
