// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/destination_rule.h"

#include <gtest/gtest.h>

// The expected names follow from counting characters, not from looking for a dot: the name without
// its last four characters, then "_New.", then its last three. "nota.md" gives "not" and ".md", so
// the fourth character from the end, here "a", is dropped whatever it is. With three characters or
// fewer nothing stands before "_New.".
TEST(DestinationRule, CountsCharacters)
{
    struct Case
    {
        std::u32string source, expected;
    };
    const Case cases[] = {
        { U"C:\\dati\\a.txt", U"C:\\dati\\a_New.txt" },
        { U"/home/u/a.txt", U"/home/u/a_New.txt" },
        { U"C:\\dati\\a.text", U"C:\\dati\\a._New.ext" },
        { U"C:\\dati\\nota.md", U"C:\\dati\\not_New..md" },
        { U"C:\\dati\\readme", U"C:\\dati\\re_New.dme" },
        { U"Seleziona un file...", U"Seleziona un fil_New...." },
        { U"/d/città.txt", U"/d/città_New.txt" },
        { U"/d/\U0001F600.txt", U"/d/\U0001F600_New.txt" },
        { U"a.b", U"_New.a.b" },
        { U"ab", U"_New.ab" },
        { U"", U"_New." },
    };
    for (const auto &c : cases) {
        // Narrows each char32_t to one char, so letters beyond ASCII are garbled in the trace
        // only.
        SCOPED_TRACE(std::string(c.source.begin(), c.source.end()));
        EXPECT_EQ(quendo::destinationFor(c.source, c.source), c.expected);
    }
}

// Names shorter than four characters must not draw on the folder: "doc/ab" keeps "doc/" whole and
// gives only "ab" after "_New.".
TEST(DestinationRule, TakesBothPiecesFromTheFileNameAlone)
{
    struct Case
    {
        std::u32string source, expected;
    };
    const Case cases[] = {
        { U"doc/ab", U"doc/_New.ab" },
        { U"doc/abc", U"doc/_New.abc" },
        { U"/abc", U"/_New.abc" },
        { U"a/b", U"a/_New.b" },
        { U"/d/abcd", U"/d/_New.bcd" },
        { U"/d/città", U"/d/c_New.ttà" },
        { U"d/", U"d/_New." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.source.begin(), c.source.end()));
        EXPECT_EQ(quendo::destinationFor(c.source, c.source), c.expected);
    }
}
