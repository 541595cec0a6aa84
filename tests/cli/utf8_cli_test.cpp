// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// quendo-cli with UTF-8 sources: the same bytes as the window, the encoding option, standard
// input judged on its beginning, UTF-16 and UTF-32 refused.
#include "reference.h"
#include "run_cli.h"
#include "temp_dir.h"
#include "typed_sources.h"
#include "utf8_cases.h"

#include <gtest/gtest.h>

using namespace quendo;
using namespace quendo::testing;

// Feeds the shared case table to the program: runIn gets the arguments, the source bytes and what
// the destination held before, and the destination, exit status and stderr are compared with the
// case.
TEST(Utf8Cli, EachOperationGivesTheWindowsBytes)
{
    for (const Utf8Case &c : utf8Cases()) {
        SCOPED_TRACE(c.name);
        const Result r = runIn(argumentsFor(c.operation, c.inputs), c.source, c.before);
        EXPECT_EQ(r.destination, c.destination);
        // A case without destination bytes stands for a refusal: the run must exit with 1 and
        // leave no destination. The other cases must exit with 0.
        const bool refused = !c.destination;
        EXPECT_EQ(r.cli.status, refused ? 1 : 0) << r.cli.err;
        // An empty message demands an empty stderr, so an unexpected warning fails the case too;
        // otherwise a part of the text is enough.
        if (c.message.empty())
            EXPECT_EQ(r.cli.err, "");
        else
            EXPECT_TRUE(contains(r.cli.err, c.message)) << r.cli.err;
    }
}

// Checks what the choice of encoding changes: where fixlen cuts, what replace finds, which option
// texts are refused and whether a leading mark counts as text.
TEST(Utf8Cli, TheEncodingOptionFixesTheEncoding)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> args;
        std::string source;
        int status;
        // nullopt: no destination may exist after the run.
        std::optional<std::string> destination;
        std::string err; // a part of stderr; empty: stderr stays empty
    };
    // With -n 3 the expected pieces hold two units each. "àbc" is C3 A0 62 63: cut by characters
    // it gives àb and c, cut by bytes it gives C3 A0 and bc. The mark EF BB BF before x is cut by
    // bytes into EF BB and BF x. "\xE8" and "b" are separate literals because the hex escape would
    // otherwise take the b as one more digit.
    const Case cases[] = {
        { "auto: UTF-8 cut by characters", { "fixlen", "-n", "3", "a.txt" }, "àbc", 0,
            "\r\nàb\r\nc\r\n", "" },
        { "windows-1252: cut by bytes", { "fixlen", "-e", "windows-1252", "-n", "3", "a.txt" },
            "àbc", 0, "\r\n\xC3\xA0\r\nbc\r\n", "" },
        { "auto is the default", { "fixlen", "--encoding=auto", "-n", "3", "a.txt" }, "àbc", 0,
            "\r\nàb\r\nc\r\n", "" },
        { "utf-8: a code-page byte is one character",
            { "fixlen", "-e", "utf-8", "-n", "3", "a.txt" },
            "à\xE8"
            "b",
            0, "\r\nà\xE8\r\nb\r\n", "" },
        { "utf-8: a code-page byte is not the character",
            { "replace", "-e", "utf-8", "-f", "è", "-r", "e", "a.txt" }, "caff\xE8", 0,
            "caff\xE8\r\n", "Linee analizzate: 0" },
        { "auto: ASCII reads as the code page", { "replace", "-f", "→", "-r", "x", "a.txt" }, "a",
            1, std::nullopt, "«→»" },
        { "windows-1252: refused before any source",
            { "ascii", "-e", "windows-1252", "-t", "→", "missing.txt" }, "", 1, std::nullopt,
            "«→»" },
        { "utf-8: the mark of a source is kept", { "unix", "-e", "utf-8", "a.txt" }, kBom + "x", 0,
            kBom + "x\r\n", "" },
        { "windows-1252: the mark is text", { "fixlen", "-e", "windows-1252", "-n", "3", "a.txt" },
            kBom + "x", 0, "\r\n\xEF\xBB\r\n\xBFx\r\n", "" },
        { "unknown encoding", { "unix", "-e", "latin1", "a.txt" }, "a", 1, std::nullopt,
            "codifica sconosciuta «latin1» (possibili: auto, utf-8, windows-1252)." },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = runIn(c.args, c.source);
        EXPECT_EQ(r.cli.status, c.status) << r.cli.err;
        EXPECT_EQ(r.destination, c.destination);
        if (c.err.empty())
            EXPECT_EQ(r.cli.err, "");
        else
            EXPECT_TRUE(contains(r.cli.err, c.err)) << r.cli.err;
    }
}

// A source in a wide encoding must give status 1, no destination and a message that names the
// encoding found.
TEST(Utf8Cli, Utf16AndUtf32SourcesAreRefused)
{
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes, at which a plain C string would end. The UTF-16 BE row
    // has no mark, so it must be recognised from its text alone; the other two begin with theirs.
    for (const auto &[bytes, name] : { std::pair { "\xFF\xFE"
                                                   "c\0i\0"s,
                                           "UTF-16 LE" },
             std::pair { "\0c\0i\0t\0t\0\xE0"s, "UTF-16 BE" },
             std::pair { "\0\0\xFE\xFF\0\0\0c"s, "UTF-32 BE" } }) {
        SCOPED_TRACE(name);
        // UTF-16 is read by its own encoding now: it is refused in the encodings of bytes.
        const bool utf16 = std::string_view(name).starts_with("UTF-16");
        for (const char *encoding : { "auto", "utf-8", "windows-1252" }) {
            // UTF-32 stays in the auto run, so the rows make 2 + 2 + 3 = 7 runs.
            if (utf16 && std::string_view(encoding) == "auto")
                continue;
            const Result r = runIn({ "number", "-e", encoding, "a.txt" }, bytes);
            EXPECT_EQ(r.cli.status, 1);
            EXPECT_EQ(r.destination, std::nullopt);
            EXPECT_TRUE(contains(r.cli.err,
                "Il file di origine «a.txt» è codificato in "s + name
                    + ": le operazioni lo rovinerebbero"))
                << r.cli.err;
        }
    }
}

// Sends the same bytes through a pipe and as a file. Both runs copy the source unchanged, so only
// the count on stderr shows which encoding was chosen.
TEST(Utf8Cli, StandardInputIsJudgedOnItsFirstMebibyte)
{
    // UTF-8 for more than a mebibyte, then a code-page byte: a pipe is judged on its
    // beginning, a file on all of it.
    std::string source;
    std::int64_t lines = 0;
    // A line takes 8 bytes, since à takes two. The loop stops after 131073 lines, at 1048584
    // bytes, so the E9 added next lies outside the first mebibyte.
    for (; source.size() <= (1u << 20); ++lines)
        source += "città\r\n";
    source += "perch\xE9\r\n";
    // The text differs from the source only in case. Counting ignores case but replacing does not,
    // so lines are counted while none is changed.
    const std::vector<std::string> replace = { "replace", "-f", "CITTÀ", "-r", "x" };

    std::vector<std::string> piped = replace;
    // The first "-" reads standard input and "-o -" writes to standard output, which leaves stderr
    // with the count alone.
    piped.insert(piped.end(), { "-", "-o", "-" });
    const CliResult fromPipe = runCli(piped, source);
    EXPECT_EQ(fromPipe.status, 0) << fromPipe.err;
    EXPECT_EQ(fromPipe.out, source) << "the code-page byte is copied unchanged";
    EXPECT_EQ(fromPipe.err, "Linee analizzate: " + std::to_string(lines) + "\n")
        << "UTF-8: found in every line but the last";

    std::vector<std::string> fromFile = replace;
    fromFile.push_back("a.txt");
    // Read as a file, the source is judged with its E9 and falls to the code page. There à is the
    // bytes C3 A0 while the À searched for is C0, so no line matches.
    const Result whole = runIn(fromFile, source);
    EXPECT_EQ(whole.destination, source);
    EXPECT_EQ(whole.cli.err, "Linee analizzate: 0\n") << "the code page: À is another byte";

    const CliResult small = runCli({ "fixlen", "-n", "3", "-", "-o", "-" }, "città");
    EXPECT_EQ(small.out, "\r\nci\r\ntt\r\nà\r\n");
}

// Runs each size as a file and as a pipe. The file must give the same result in the three rows;
// only the pipe's result changes with the size.
TEST(Utf8Cli, AFileIsJudgedWholeAtEverySizeAroundAMebibyte)
{
    // è, ASCII, then a lone lead byte: not UTF-8 as a whole, so the code page, where è is two
    // other characters and is not found. A pipe is judged on its first mebibyte, where the
    // byte cut at its end does not count.
    const std::size_t mib = std::size_t(1) << 20;
    // The lone C3 is the last byte of the source. At mib - 1 the input ends inside the judged
    // part, so C3 counts and spoils the UTF-8. At mib it is the last byte judged and is taken as a
    // cut character. At mib + 1 it is already beyond the judged part.
    const struct
    {
        std::size_t size;
        bool utf8FromPipe;
    } rows[] = { { mib - 1, false }, { mib, true }, { mib + 1, true } };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.size);
        // The 3 bytes taken off are the two of è and the final C3, so the source has exactly
        // row.size bytes.
        const std::string rest = std::string(row.size - 3, 'a') + "\xC3";
        const std::string source = "\xC3\xA8" + rest;
        const std::vector<std::string> replace = { "replace", "-f", "è", "-r", "e" };

        std::vector<std::string> fromFile = replace;
        fromFile.push_back("a.txt");
        const Result file = runIn(fromFile, source);
        EXPECT_EQ(file.cli.status, 0) << file.cli.err;
        EXPECT_EQ(file.cli.err, "Linee analizzate: 0\n");
        // The source has no line end, so its only line gains a CR LF in the destination.
        EXPECT_EQ(file.destination, source + "\r\n");

        std::vector<std::string> fromPipe = replace;
        fromPipe.insert(fromPipe.end(), { "-", "-o", "-" });
        const CliResult piped = runCli(fromPipe, source);
        EXPECT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(piped.err, row.utf8FromPipe ? "Linee analizzate: 1\n" : "Linee analizzate: 0\n");
        // As UTF-8, the leading C3 A8 becomes one e and the stray C3 is still copied as it is.
        EXPECT_EQ(piped.out, (row.utf8FromPipe ? "e" + rest : source) + "\r\n");
    }
}

TEST(Utf8Cli, AnAsciiFindTextCountsAndWritesAsInTheJudgedEncoding)
{
    // In UTF-8 the Kelvin sign is detected as a k and the long s as an s, in either case; in
    // the code page their bytes are no letter. The mark goes first only into a new file.
    const std::string kBom = "\xEF\xBB\xBF";
    // Counted lines and changed lines differ: "ok" counts both the line with the Kelvin sign and
    // the plain one, hence 2, but only the exact "ok" becomes "#". In the code-page row E2 84 is a
    // Kelvin sign without its last byte AA, which makes the source invalid UTF-8; only OK is
    // counted, and it is not replaced because its case differs.
    const struct
    {
        const char *name;
        std::string find;
        std::string source;
        // What the destination holds before the run; nullopt makes it a new file, the one case
        // where the source's mark is written.
        std::optional<std::string> before;
        std::string destination;
        std::string err;
    } cases[] = {
        { "k finds the Kelvin sign", "ok", "o\u212A\r\nok\r\nx", std::nullopt,
            "o\u212A\r\n#\r\nx\r\n", "Linee analizzate: 2\n" },
        { "K finds it too", "K", "\u212A", std::nullopt, "\u212A\r\n", "Linee analizzate: 1\n" },
        { "s finds the long s", "s", "\u017F\r\ns", std::nullopt, "\u017F\r\n#\r\n",
            "Linee analizzate: 2\n" },
        { "S finds it too", "AS", "a\u017F", std::nullopt, "a\u017F\r\n", "Linee analizzate: 1\n" },
        { "other letters alike in both", "alpha", "ALPHA \u212A\r\nalpha\r\nè", std::nullopt,
            "ALPHA \u212A\r\n#\r\nè\r\n", "Linee analizzate: 2\n" },
        { "the code page", "ok", "o\xE2\x84\r\nOK", std::nullopt, "o\xE2\x84\r\nOK\r\n",
            "Linee analizzate: 1\n" },
        { "the mark of a source appended after a line", "alpha", kBom + "alpha", "x\r\n",
            "x\r\n#\r\n", "Linee analizzate: 1\n" },
        { "the mark first in a new file", "alpha", kBom + "alpha", std::nullopt, kBom + "#\r\n",
            "Linee analizzate: 1\n" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> args = { "replace", "-f", c.find, "-r", "#", "a.txt" };
        const Result r = runIn(args, c.source, c.before);
        EXPECT_EQ(r.cli.status, 0) << r.cli.err;
        EXPECT_EQ(r.destination, c.destination);
        EXPECT_EQ(r.cli.err, c.err);
    }
}

// Pins these phrases of the help, so rewording them in the program means changing them here as
// well.
TEST(Utf8Cli, TheHelpSaysHowTheEncodingIsChosen)
{
    const CliResult help = runCli({ "--help" });
    EXPECT_TRUE(contains(help.out, "-e, --encoding=COD")) << help.out;
    EXPECT_TRUE(contains(help.out, "L'ingresso standard si decide dal suo primo MiB")) << help.out;
    EXPECT_TRUE(contains(help.out, "UTF-16 o UTF-32 vengono rifiutate")) << help.out;
}

// Builds 30 sources and compares each operation with the simple implementations in
// quendo::reference, then checks the count that replace reports.
TEST(Utf8Cli, RandomUtf8SourcesGiveThePlainRulesBytes)
{
    // Characters of one to four bytes, the case pairs and the line ends among them.
    const std::vector<std::string> alphabet
        = { "a", "A", "à", "À", "σ", "Σ", "ς", "€", "😀", "§", "\r", "\n", "\r\n", " " };
    // The fixed seed gives the same sources on each run, so a failure can be repeated.
    std::uint32_t state = 7;
    // The comma operator stores the new state, then returns its upper 16 bits; the low bits of
    // such a generator repeat after short periods. From 7 the state becomes 3429651764 and the
    // result is 52332, so the first source gets 52332 % 60 = 12 more pieces.
    auto next = [&] { return state = state * 1103515245u + 12345u, state >> 16; };
    namespace ref = quendo::reference;
    for (int round = 0; round < 30; ++round) {
        // Without it a source could come out as pure ASCII, which is read as the code page, and a
        // search for Σ would then be refused.
        std::string source = "à"; // one character beyond ASCII makes it UTF-8
        for (std::uint32_t k = next() % 60; k > 0; --k)
            source += alphabet[next() % alphabet.size()];
        // Prints the source with its line ends escaped when a check below fails.
        SCOPED_TRACE(::testing::PrintToString(source));
        // Lengths from 2 to 6.
        const int n = 2 + int(next() % 5);
        std::string numbered, replaced;
        std::int64_t number = 0;
        // One walk over the lines builds both expected outputs; the number is raised before use,
        // so records start at 1.
        ref::forEachLine(source, [&](std::string_view line) {
            numbered += ref::numberRecord(++number, line);
            replaced += ref::replaceRecord(line, "Σ", "s");
        });
        const std::pair<std::vector<std::string>, std::string> runs[] = {
            { { "ascii", "-t", "§", "a.txt" }, ref::terminatorToLineEndUtf8(source, "§") },
            { { "fixlen", "-n", std::to_string(n), "a.txt" }, ref::fixedLengthUtf8(source, n) },
            { { "replace", "-q", "-f", "Σ", "-r", "s", "a.txt" }, replaced },
            { { "number", "-q", "a.txt" }, numbered },
            { { "unix", "a.txt" }, ref::unixToWindows(source) },
        };
        for (const auto &[args, expected] : runs) {
            const Result r = runIn(args, source);
            EXPECT_EQ(r.cli.status, 0) << args[0] << ": " << r.cli.err;
            // A missing destination is compared as an empty string, so it fails against a
            // non-empty expected text.
            EXPECT_EQ(r.destination.value_or(""), expected) << args[0];
        }
        std::int64_t found = 0;
        ref::forEachLine(
            source, [&](std::string_view line) { found += ref::foundUtf8(line, "σ"); });
        // Runs without -q, since the count on stderr is what is checked here. The lower-case σ
        // also has to count lines that hold Σ.
        const Result counted = runIn({ "replace", "-f", "σ", "-r", "s", "a.txt" }, source);
        EXPECT_EQ(counted.cli.err, "Linee analizzate: " + std::to_string(found) + "\n");
    }
}
