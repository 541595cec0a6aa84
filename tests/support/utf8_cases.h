// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// UTF-8 sources through each operation, with the exact destination: the window (answers at its
// prompts) and the command line (the same texts as options) must both give these bytes.
#include "operations/operation_table.h"

#include <optional>
#include <string>
#include <vector>

namespace quendo::testing {

inline const std::string kBom = "\xEF\xBB\xBF";

struct Utf8Case
{
    const char *name;
    Operation operation;
    std::string source;
    std::vector<std::string> inputs; // in the order the operation asks for them
    std::optional<std::string> before; // the destination beforehand, if there is one
    std::optional<std::string> destination; // nullopt: none is written
    std::string message; // the window's message, the command line's last line on stderr
};

inline std::vector<Utf8Case> utf8Cases()
{
    using Op = Operation;
    return {
        { "unix: bytes as they are", Op::Unix, "città\nè", {}, {}, "città\r\nè\r\n", "" },
        { "unix: the mark stays first", Op::Unix, kBom + "a\nb", {}, {}, kBom + "a\r\nb\r\n", "" },
        { "ascii: a two-byte terminator", Op::Ascii, "a§b§c", { " § " }, {}, "a\r\nb\r\nc\r\n",
            "" },
        { "ascii: beyond the code page", Op::Ascii, "uno→due", { "→" }, {}, "uno\r\ndue\r\n", "" },
        { "ascii: the mark stays first", Op::Ascii, kBom + "é;b", { ";" }, {}, kBom + "é\r\nb\r\n",
            "" },
        { "ascii: two characters refused", Op::Ascii, "città", { "àà" }, {}, std::nullopt,
            "Inserire al max un carattere!" },
        { "fixlen: never splits a character", Op::FixLen, "città", { "3" }, {},
            "\r\nci\r\ntt\r\nà\r\n", "" },
        { "fixlen: four bytes, one character", Op::FixLen, "😀x😀", { "2" }, {},
            "\r\n😀\r\nx\r\n😀\r\n", "" },
        { "fixlen: the mark before the first CR LF", Op::FixLen, kBom + "àbcd", { "3" }, {},
            kBom + "\r\nàb\r\ncd\r\n", "" },
        { "replace: the upper-case form found", Op::FindReplace, "È così\r\nè\r\n", { "È", "E" },
            {}, "E così\r\nè\r\n", "Linee analizzate: 2" },
        { "replace: case pairs beyond ASCII", Op::FindReplace, "ŒUVRE Ÿ ç\r\nσ\r\nМОСКВА\r\n",
            { "œuvre ÿ Ç", "x" }, {}, "ŒUVRE Ÿ ç\r\nσ\r\nМОСКВА\r\n", "Linee analizzate: 1" },
        { "replace: Greek and Cyrillic", Op::FindReplace, "ΟΔΟΣ οδος\r\nМОСКВА москва\r\n",
            { "ΟΔΟς", "x" }, {}, "ΟΔΟΣ οδος\r\nМОСКВА москва\r\n", "Linee analizzate: 1" },
        { "replace: beyond the code page", Op::FindReplace, "ΩΜΈΓΑ ωμέγα\r\n", { "ωμέγα", "Ω" }, {},
            "ΩΜΈΓΑ Ω\r\n", "Linee analizzate: 1" },
        { "replace: the mark in a new destination", Op::FindReplace, kBom + "àbc\r\n", { "À", "x" },
            {}, kBom + "àbc\r\n", "Linee analizzate: 1" },
        { "replace: no mark into an existing destination", Op::FindReplace, kBom + "àbc\r\n",
            { "à", "a" }, "prima\r\n", "prima\r\nabc\r\n", "Linee analizzate: 1" },
        { "number: the mark before 1:", Op::NumberLines, kBom + "uno\r\ndue", {}, {},
            kBom + "1:\tuno\r\n\r\n2:\tdue\r\n\r\n", "Linee analizzate: 2" },
        { "number: no mark into an existing destination", Op::NumberLines, kBom + "uno", {},
            "prima\r\n", "prima\r\n1:\tuno\r\n\r\n", "Linee analizzate: 1" },
    };
}

} // namespace quendo::testing
