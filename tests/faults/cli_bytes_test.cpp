// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// quendo-cli on the bytes and prompt texts that text tools tend to trip over, compared with
// what each operation must give.
#include "cli_call.h"
#include "fault_env.h"
#include "matches_file.h"
#include "sanitizers.h"

#include <functional>
#include <gtest/gtest.h>

using namespace quendo::faults;
using namespace quendo::reference;

namespace {

// Runs the built quendo-cli on awkward inputs and compares its output file byte for byte with a
// result computed in this process. checkedOperations() pairs a command line with its reference
// function, and expectReferenceResult() runs one pair on one source; the first two tests share
// both, one over small inputs full of odd bytes, the other over huge ones. The last test has its
// own table, where the expected output is written out by hand. An output file is removed after its
// run, because some operations add to a file that is already there.
struct Checked
{
    const char *name;
    std::vector<std::string> args;
    std::function<void(std::string_view, Sink &)> reference;
    // What the summary line counts, when the operation prints one.
    std::function<std::int64_t(std::string_view)> counted;
    // One form of each operation goes over the huge inputs too.
    bool huge = false;
};

// The table is built once, on the first call. The small lambdas return closures that own copies of
// their texts, so an entry stays usable after this function returns. An empty counted means that
// the operation must print nothing on standard error.
const std::vector<Checked> &checkedOperations()
{
    const auto found = [](std::string find) {
        return [find](std::string_view in) { return linesFound(in, find); };
    };
    const auto replaced = [](std::string find, std::string by) {
        return [find, by](std::string_view in, Sink &out) { findReplace(in, find, by, out); };
    };
    const auto ascii = [](char t) {
        return [t](std::string_view in, Sink &out) { terminatorToLineEnd(in, t, out); };
    };
    const auto fixlen
        = [](int n) { return [n](std::string_view in, Sink &out) { fixedLength(in, n, out); }; };
    static const std::vector<Checked> ops = {
        { "unix", { "unix" }, [](std::string_view in, Sink &out) { unixToWindows(in, out); }, {},
            true },
        { "ascii ;", { "ascii", "-t", ";" }, ascii(';'), {}, true },
        { "ascii TAB", { "ascii", "-t", "\t" }, ascii('\t'), {} },
        { "ascii LF", { "ascii", "-t", "\n" }, ascii('\n'), {} },
        { "fixlen 2", { "fixlen", "-n", "2" }, fixlen(2), {} },
        { "fixlen 1000", { "fixlen", "-n", "1000" }, fixlen(1000), {}, true },
        { "replace a", { "replace", "-f", "a", "-r", "<A>" }, replaced("a", "<A>"), found("a"),
            true },
        { "replace LF", { "replace", "-f", "\n", "-r", "[LF]" }, replaced("\n", "[LF]"),
            found("\n") },
        { "number", { "number" }, [](std::string_view in, Sink &out) { numberLines(in, out); },
            lineCount, true },
    };
    return ops;
}

// Runs op on the file source into out.txt in folder and compares it with the reference.
void expectReferenceResult(const std::string &folder, const std::string &source,
    std::string_view content, const Checked &op)
{
    const std::string out = folder + "/out.txt";
    ChildCall call = cliCall(op.args);
    call.argv.insert(call.argv.end(), { source, "-o", out });
    const ChildResult r = runChild(call);
    EXPECT_EQ(r.status, 0) << r.err;
    // An empty std::function tests as false, so operations without a counter are held to an empty
    // standard error, and the others to exactly one summary line.
    EXPECT_EQ(r.err,
        op.counted ? "Linee analizzate: " + std::to_string(op.counted(content)) + "\n"
                   : std::string());
    MatchesFile matches(out);
    // The reference runs on the same bytes as the child and is checked against the file as a Sink,
    // so the expected result is not built as a second string here, which matters for the huge
    // inputs.
    op.reference(content, matches);
    EXPECT_TRUE(matches.matched()) << "first difference at byte " << matches.offset();
    if (!matches.fileExists()) {
        EXPECT_TRUE(op.counted) << "only a line-wise operation leaves no file for no line";
    }
    // Replace and number would append to a file left from the run before. Removing one that was
    // not made is no error.
    std::filesystem::remove(out);
}

TEST(CliBytes, HostileBytesGiveExactlyTheOperationsResult)
{
    std::string everyByte, backwards;
    for (int b = 0; b < 256; ++b) {
        // Neither order holds a CR LF pair: going up, LF (10) comes before CR (13); going down, 13
        // is followed by 12 and 11 before 10. So CR and LF are both met as lone bytes.
        everyByte += char(b);
        backwards += char(255 - b);
    }
    // The explicit length 8 keeps the NULs of the first input; without it the string would end at
    // the first one, as "a".
    const std::pair<const char *, std::string> inputs[] = {
        { "NUL bytes", std::string("a\0b\0\0\r\n\0", 8) },
        { "every byte", everyByte },
        { "every byte backwards", backwards },
        { "CR only", "uno\rdue\r\rtre\r" },
        { "LF only", "uno\ndue\n\ntre\n" },
        { "mixed line ends", "a\r\nb\nc\rd\n\re\r\r\n\nf" },
        { "no final line end", "uno\r\ndue" },
        { "only CR LF", "\r\n" },
        { "empty", "" },
    };
    TempDir dir;
    for (const auto &[name, content] : inputs) {
        const std::string source = dir.write("a.txt", content);
        for (const Checked &op : checkedOperations()) {
            SCOPED_TRACE(std::string(name) + ", " + op.name);
            expectReferenceResult(dir.path(), source, content, op);
        }
        EXPECT_EQ(readFile(source), content);
    }
}

TEST(CliBytes, HugeLinesAndHugeLineCountsGiveExactlyTheOperationsResult)
{
    std::string oneLine;
    const std::string period = "0123456789abcdefghijklmnopqrstuvwxyz;\t";
    // The sanitizers' build takes the same paths through a tenth of the bytes.
    const std::size_t scale = kUnderAddressSanitizer ? 10 : 1;
    const std::size_t lineSize = (100u << 20) / scale;
    oneLine.reserve(lineSize);
    // Only whole periods of 38 bytes are added, and dots fill the rest: for 104,857,600 bytes that
    // is 2,759,410 periods and 20 dots. The period holds a semicolon and an "a", so the ascii and
    // replace operations have work all along the line.
    while (oneLine.size() + period.size() <= lineSize)
        oneLine += period;
    oneLine.resize(lineSize, '.');
    std::string emptyLines;
    for (std::size_t i = 0; i < 5000000 / scale; ++i)
        emptyLines += "\r\n";
    // Pointers rather than copies, so that each text can be given up once its runs are over.
    const std::pair<const char *, std::string *> inputs[] = {
        { "a single 100 MB line", &oneLine },
        { "5,000,000 empty lines", &emptyLines },
    };
    for (const auto &[name, content] : inputs) {
        LargeFilesFolder dir(512u << 20);
        const std::string source = dir.write("a.txt", *content);
        for (const Checked &op : checkedOperations()) {
            if (!op.huge)
                continue;
            SCOPED_TRACE(std::string(name) + ", " + op.name);
            expectReferenceResult(dir.path(), source, *content, op);
        }
        // A plain comparison inside EXPECT_TRUE, since EXPECT_EQ would print both texts on a
        // mismatch.
        EXPECT_TRUE(readFile(source) == *content);
        content->clear();
        content->shrink_to_fit();
    }
}

TEST(CliOptions, TerminatorsAndFindTextsAreTakenLiterally)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> args;
        std::string input;
        std::string output;
        int linesFound; // -1: no summary line
    };
    // Expected outputs follow from plain byte comparison. In "replacement making a new match",
    // aabb becomes aab: the new "ab" is not searched again. An empty find text changes nothing,
    // and the empty line in "uno\r\rdue" is written but not counted, hence 2 for three lines. In
    // the last case the find text matches the single byte E9 and leaves C9, the capital letter,
    // alone.
    const Case cases[] = {
        { "TAB terminator", { "ascii", "-t", "\t" }, "a\tb\t\tc", "a\r\nb\r\n\r\nc\r\n", -1 },
        { "TAB between spaces", { "ascii", "-t", " \t " }, "a\tb", "a\r\nb\r\n", -1 },
        { "dot and star", { "replace", "-f", ".*", "-r", "x" }, "a.*b\r.*\rab",
            "axb\r\nx\r\nab\r\n", 2 },
        { "class and plus", { "replace", "-f", "[a-z]+", "-r", "_" }, "[a-z]+ e abc", "_ e abc\r\n",
            1 },
        { "anchors", { "replace", "-f", "^a$", "-r", "!" }, "^a$ a\r^A$", "! a\r\n^A$\r\n", 2 },
        { "backslash and group references", { "replace", "-f", "\\d", "-r", "$1&\\0" }, "x\\dy 5",
            "x$1&\\0y 5\r\n", 1 },
        { "alternation and parentheses", { "replace", "-f", "(a|b)?", "-r", "{}" }, "(a|b)? ab",
            "{} ab\r\n", 1 },
        { "replacement holding the find text", { "replace", "-f", "ab", "-r", "xaby" }, "abab\rab",
            "xabyxaby\r\nxaby\r\n", 2 },
        { "replacement doubling the find text", { "replace", "-f", "a", "-r", "aa" }, "aaa",
            "aaaaaa\r\n", 1 },
        { "replacement making a new match", { "replace", "-f", "ab", "-r", "a" }, "aabb", "aab\r\n",
            1 },
        { "empty find text", { "replace", "-f", "", "-r", "x" }, "uno\r\rdue", "uno\r\n\r\ndue\r\n",
            2 },
        { "empty find and replacement", { "replace", "-f", "", "-r", "" }, "a\r\n", "a\r\n", 1 },
        { "empty replacement", { "replace", "-f", "a", "-r", "" }, "banana", "bnn\r\n", 1 },
        { "find text in another case", { "replace", "-f", "ABC", "-r", "z" }, "abc ABC Abc",
            "abc z Abc\r\n", 1 },
        { "find text beyond ASCII", { "replace", "-f", "é", "-r", "e" }, "\xC9\r\xE9",
            "\xC9\r\ne\r\n", 2 },
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = dir.write("a.txt", c.input);
        ChildCall call = cliCall(c.args);
        call.argv.insert(call.argv.end(), { source, "-o", dir.path("out.txt") });
        const ChildResult r = runChild(call);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err,
            c.linesFound < 0 ? std::string()
                             : "Linee analizzate: " + std::to_string(c.linesFound) + "\n");
        EXPECT_EQ(readFile(dir.path("out.txt")), c.output);
        EXPECT_EQ(readFile(source), c.input);
        // The next replace case would otherwise add its lines after this case's output.
        std::filesystem::remove(dir.path("out.txt"));
    }
}

} // namespace
