// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// UTF-16 sources through each operation, with the exact destination: the window (answers at its
// prompts) and the command line (the same texts as options) must both give these bytes.
#include "operations/operation_table.h"
#include "textfiles/utf16.h"
#include "textfiles/utf8.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quendo::testing {

inline const std::string kLeMark = "\xFF\xFE";
inline const std::string kBeMark = "\xFE\xFF";

// The code units of text as bytes in that order: what the compiler made of a u"" literal,
// unpaired surrogates included.
inline std::string units(std::u16string_view text, bool little)
{
    std::string bytes;
    for (const char16_t unit : text) {
        const char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
        bytes += little ? lo : hi;
        bytes += little ? hi : lo;
    }
    return bytes;
}
inline std::string le(std::u16string_view text)
{
    return units(text, true);
}
inline std::string be(std::u16string_view text)
{
    return units(text, false);
}

// The form of text decoded in two pieces, the first cut bytes long.
inline std::string decodeInTwo(std::string_view text, std::size_t cut, Utf16Decoder &decoder)
{
    std::string form(Utf16Decoder::room(text.size()) + 16, '\0');
    char *w = decoder.decode(text.substr(0, cut), form.data());
    w = decoder.decode(text.substr(cut), w);
    w = decoder.finish(w);
    form.resize(std::size_t(w - form.data()));
    return form;
}

// Valid UTF-8 in UTF-16, each character beyond U+FFFF as its pair.
inline std::string utf16Of(std::string_view utf8, bool little)
{
    std::u16string text;
    for (const char32_t c : decodeUtf8Escaped(utf8)) {
        if (c < 0x10000) {
            text += static_cast<char16_t>(c);
        } else {
            text += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return units(text, little);
}

struct Utf16Case
{
    const char *name;
    Operation operation;
    std::string source;
    std::vector<std::string> inputs; // in the order the operation asks for them, in UTF-8
    std::optional<std::string> before; // the destination beforehand, if there is one
    std::string destination;
    std::string message; // the window's message, the command line's last line on stderr
    bool little = true; // the byte order that the source is read in
};

inline std::vector<Utf16Case> utf16Cases()
{
    using Op = Operation;
    return {
        { "unix: LF units become CR LF", Op::Unix, kLeMark + le(u"città\nè"), {}, {},
            kLeMark + le(u"città\r\nè\r\n"), "" },
        { "unix: CR LF becomes CR CR LF, no mark", Op::Unix, be(u"中文\r\n字\n"), {}, {},
            be(u"中文\r\r\n字\r\n\r\n"), "", false },
        { "ascii: a character of the code page", Op::Ascii, kLeMark + le(u"a§b§c"), { "§" }, {},
            kLeMark + le(u"a\r\nb\r\nc\r\n"), "" },
        { "ascii: a character beyond U+FFFF", Op::Ascii, kBeMark + be(u"uno😀due"), { "😀" }, {},
            kBeMark + be(u"uno\r\ndue\r\n"), "", false },
        { "ascii: not half of a pair", Op::Ascii, kLeMark + le(u"a😀b\u00D8"), { "Ø" }, {},
            kLeMark + le(u"a😀b\r\n\r\n"), "" },
        { "fixlen: a pair is one character", Op::FixLen, kLeMark + le(u"😀x😀"), { "2" }, {},
            kLeMark + le(u"\r\n😀\r\nx\r\n😀\r\n"), "" },
        { "fixlen: an unpaired surrogate is one character", Op::FixLen,
            kLeMark
                + le(u"a\xD800"
                     u"bc"),
            { "3" }, {},
            kLeMark
                + le(u"\r\na\xD800\r\n"
                     u"bc\r\n"),
            "" },
        { "fixlen: a last odd byte is one character, kept", Op::FixLen, kLeMark + le(u"abc") + "\n",
            { "3" }, {}, kLeMark + le(u"\r\nab\r\nc") + "\n" + le(u"\r\n"), "" },
        { "fixlen: line ends become spaces", Op::FixLen, be(u"中\r\n文\r\n"), { "4" }, {},
            be(u"\r\n中  \r\n文  \r\n"), "", false },
        { "replace: the upper-case form found", Op::FindReplace, kLeMark + le(u"È così\r\nè\r\n"),
            { "È", "E" }, {}, kLeMark + le(u"E così\r\nè\r\n"), "Linee analizzate: 2" },
        { "replace: Greek, no mark", Op::FindReplace, be(u"ΟΔΟΣ οδος\r\nμ\r\n"), { "οδος", "x" },
            {}, be(u"ΟΔΟΣ x\r\nμ\r\n"), "Linee analizzate: 1", false },
        { "replace: a pair found and written", Op::FindReplace, kLeMark + le(u"a😀b\r\n"),
            { "😀", "𝄞" }, {}, kLeMark + le(u"a𝄞b\r\n"), "Linee analizzate: 1" },
        { "replace: an unpaired surrogate kept", Op::FindReplace,
            kLeMark
                + le(u"\xDC00"
                     u"ab\r\n"),
            { "a", "à" }, {},
            kLeMark
                + le(u"\xDC00"
                     u"àb\r\n"),
            "Linee analizzate: 1" },
        { "replace: no mark into an existing destination", Op::FindReplace,
            kLeMark + le(u"àbc\r\n"), { "à", "a" }, "prima\r\n", "prima\r\n" + le(u"abc\r\n"),
            "Linee analizzate: 1" },
        { "number: N: and a TAB in UTF-16", Op::NumberLines, kLeMark + le(u"uno\r\ndue"), {}, {},
            kLeMark + le(u"1:\tuno\r\n\r\n2:\tdue\r\n\r\n"), "Linee analizzate: 2" },
        { "number: an LF alone ends no line", Op::NumberLines, le(u"uno\ndue\r\n"), {}, {},
            le(u"1:\tuno\ndue\r\n\r\n"), "Linee analizzate: 1" },
        { "number: an unpaired surrogate and a last odd byte kept", Op::NumberLines,
            kBeMark + be(u"a\xDC00") + "\n", {}, {},
            kBeMark + be(u"1:\ta\xDC00") + "\n" + be(u"\r\n\r\n"), "Linee analizzate: 1", false },
    };
}

} // namespace quendo::testing
