// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// quendo-cli with UTF-16 sources: the same bytes as the window, the encoding option, random
// sources against the plain rules, UTF-32 refused however it ends.
#include "reference.h"
#include "run_cli.h"
#include "sanitizers.h"
#include "temp_dir.h"
#include "typed_sources.h"
#include "utf16_cases.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

using namespace quendo;
using namespace quendo::testing;

TEST(Utf16Cli, EachOperationWorksOnCharacters)
{
    for (const Utf16Case &c : utf16Cases()) {
        SCOPED_TRACE(c.name);
        const Result r = runIn(argumentsFor(c.operation, c.inputs), c.source, c.before);
        EXPECT_EQ(r.cli.status, 0) << r.cli.err;
        EXPECT_EQ(r.destination, c.destination);
        EXPECT_EQ(r.cli.err, c.message.empty() ? "" : c.message + "\n");
    }
}

TEST(Utf16Cli, TheEncodingOptionReadsEitherByteOrder)
{
    // "中文", no line end and no mark: nothing tells it from code-page bytes but the option.
    const std::string han = le(u"中文");
    struct Case
    {
        const char *name;
        std::vector<std::string> args;
        std::string source;
        std::string destination;
    };
    const Case cases[] = {
        { "fixed", { "fixlen", "-e", "utf-16le", "-n", "2", "a.txt" }, han,
            le(u"\r\n中\r\n文\r\n") },
        { "upper case", { "fixlen", "--encoding=UTF-16LE", "-n", "2", "a.txt" }, han,
            le(u"\r\n中\r\n文\r\n") },
        { "judged: code-page bytes", { "fixlen", "-n", "3", "a.txt" }, han,
            "\r\n\x2D\x4E\r\n\x87\x65\r\n" },
        { "its mark is passed over and kept", { "number", "-q", "-e", "utf-16be", "a.txt" },
            kBeMark + be(u"中文"), kBeMark + be(u"1:\t中文\r\n\r\n") },
        { "the other order's mark is a character",
            { "fixlen", "-e", "utf-16be", "-n", "2", "a.txt" }, kLeMark + be(u"a"),
            be(u"\r\n\uFFFE\r\na\r\n") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = runIn(c.args, c.source);
        EXPECT_EQ(r.cli.status, 0) << r.cli.err;
        EXPECT_EQ(r.destination, c.destination);
    }
    const CliResult help = runCli({ "--help" });
    EXPECT_TRUE(contains(help.out, "auto (predefinita), utf-8, utf-16le, utf-16be o windows-1252"))
        << help.out;
}

TEST(Utf16Cli, Utf32IsRefusedHoweverItEnds)
{
    using namespace std::string_literals;
    const std::pair<std::string, const char *> sources[] = {
        { "\xFF\xFE\0\0a\0\0\0\n"s, "UTF-32 LE" }, // what `echo >> f` adds
        { "\0\0\xFE\xFF\0\0\xD8\0\0\0\0a"s, "UTF-32 BE" }, // a surrogate after the mark
        { "c\0\0\0i\0\0\0\r\0\n"s, "UTF-32 LE" }, // no mark, three stray bytes
    };
    for (const auto &[bytes, name] : sources) {
        SCOPED_TRACE(name);
        for (const char *encoding : { "auto", "utf-16le" }) {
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

TEST(Utf16Cli, RandomUtf16SourcesGiveThePlainRulesBytes)
{
    // Characters of one to four bytes in UTF-8, one or two units in UTF-16, the case pairs and
    // the line ends among them.
    const std::vector<std::string> alphabet = { "a", "A", "à", "À", "σ", "Σ", "ς", "€", "中", "😀",
        "𝄞", "§", "\r", "\n", "\r\n", " ", "\t" };
    std::uint32_t state = 11;
    auto next = [&] { return state = state * 1103515245u + 12345u, state >> 16; };
    namespace ref = quendo::reference;
    for (int round = 0; round < 24; ++round) {
        std::string text;
        for (std::uint32_t k = next() % 60; k > 0; --k)
            text += alphabet[next() % alphabet.size()];
        const bool little = round % 2 == 0;
        // Every other round without a mark, the order fixed by the option.
        const bool marked = round % 4 < 2;
        const std::string mark = marked ? (little ? kLeMark : kBeMark) : "";
        const std::string source = mark + utf16Of(text, little);
        SCOPED_TRACE(::testing::PrintToString(text) + (little ? " LE" : " BE"));
        const int n = 2 + int(next() % 5);
        std::string numbered, replaced;
        std::int64_t number = 0, found = 0;
        ref::forEachLine(text, [&](std::string_view line) {
            numbered += ref::numberRecord(++number, line);
            replaced += ref::replaceRecord(line, "Σ", "s");
            found += ref::foundUtf8(line, "σ");
        });
        const std::pair<std::vector<std::string>, std::string> runs[] = {
            { { "ascii", "-t", "§" }, ref::terminatorToLineEndUtf8(text, "§") },
            { { "ascii", "-t", "😀" }, ref::terminatorToLineEndUtf8(text, "😀") },
            { { "fixlen", "-n", std::to_string(n) }, ref::fixedLengthUtf8(text, n) },
            { { "replace", "-q", "-f", "Σ", "-r", "s" }, replaced },
            { { "number", "-q" }, numbered },
            { { "unix" }, ref::unixToWindows(text) },
        };
        for (const auto &[options, expected] : runs) {
            std::vector<std::string> args = options;
            if (!marked)
                args.insert(args.begin() + 1, little ? "-eutf-16le" : "-eutf-16be");
            args.push_back("a.txt");
            const Result r = runIn(args, source);
            EXPECT_EQ(r.cli.status, 0) << args[0] << ": " << r.cli.err;
            EXPECT_EQ(r.destination.value_or(""), mark + utf16Of(expected, little)) << args[0];
        }
        std::vector<std::string> count = { "replace", "-f", "σ", "-r", "s", "a.txt" };
        if (!marked)
            count.insert(count.begin() + 1, little ? "-eutf-16le" : "-eutf-16be");
        EXPECT_EQ(
            runIn(count, source).cli.err, "Linee analizzate: " + std::to_string(found) + "\n");
    }
}

TEST(Utf16Cli, ALargeSourceGivesTheBytesOfThePipe)
{
    // Large enough for the command line's work on several threads, against the same bytes
    // through standard input, which go one piece after another: pairs, unpaired surrogates
    // and line ends fall across reads and chunks, and a last odd byte ends it.
    std::string text;
    for (int i = 0; text.size() < (12u << 20); ++i)
        text += utf16Of("riga " + std::to_string(i), true)
            + (i % 3 == 0        ? le(u" città 😀\r\n")
                    : i % 3 == 1 ? le(u" \xD800中\r")
                                 : le(u"\xDC00 x\n"));
    const std::string source = kLeMark + text + "\n";
    const std::vector<std::vector<std::string>> operations = { { "unix" }, { "ascii", "-t", "中" },
        { "fixlen", "-n", "7" }, { "number" }, { "replace", "-f", "città", "-r", "𝄞" } };
    TempDir dir;
    const std::string path = dir.write("a.txt", source);
    for (const std::vector<std::string> &op : operations) {
        SCOPED_TRACE(op[0]);
        std::vector<std::string> piped = op;
        piped.insert(piped.end(), { "-", "-o", "-" });
        const CliResult pipe = runCli(piped, source);
        ASSERT_EQ(pipe.status, 0) << pipe.err;
        std::vector<std::string> toFile = op;
        toFile.insert(toFile.end(), { "-o", dir.path("new.txt"), path });
        const CliResult file = runCli(toFile);
        ASSERT_EQ(file.status, 0) << file.err;
        EXPECT_EQ(file.err, pipe.err);
        EXPECT_TRUE(readFile(dir.path("new.txt")) == pipe.out);
        EXPECT_TRUE(pipe.out.starts_with(kLeMark));
        std::filesystem::remove(dir.path("new.txt"));
    }
    // And the numbering is the plain rule's.
    const CliResult numbered = runCli({ "number", "-q", "-", "-o", "-" }, kLeMark + le(u"a\rb\r"));
    EXPECT_EQ(numbered.out, kLeMark + le(u"1:\ta\r\n\r\n2:\tb\r\n\r\n"));
}

// The bar of a large UTF-16 source counts the file's own bytes, not those of the UTF-8 form it
// is read through: half of them for Latin text, one and a half for Han. It ends at 100%, never
// going back, on several threads and on one (under a limit of address space), where chunks are
// cut and where one line or one run of characters without an ASCII byte fills them.
TEST(Utf16Cli, TheBarOfALargeSourceEndsAtAHundredPercent)
{
    auto repeated = [](std::u16string_view piece) {
        std::u16string text;
        while (text.size() * 2 < (9u << 20))
            text += piece;
        return kLeMark + le(text);
    };
    // A line-wise operation pauses between lines only: a source of one line shows no bar there.
    const struct
    {
        const char *what;
        std::string bytes;
        std::vector<const char *> operations;
    } sources[] = {
        { "Latin lines", repeated(u"riga di testo\r\n"), { "unix", "number" } },
        { "Han lines", repeated(u"中文字符\r\n"), { "unix", "number" } },
        { "Han, one line", repeated(u"中文字符"), { "unix" } },
        { "a line longer than a chunk, then lines",
            repeated(u"testo").substr(0, 3u << 20) + repeated(u"\rriga").substr(2),
            { "unix", "number" } },
    };
    const std::regex frame("\rquendo-cli: a\\.txt +([0-9]+)%");
    TempDir dir;
    for (const auto &[what, bytes, operations] : sources) {
        dir.write("a.txt", bytes);
        for (const char *operation : operations) {
            for (const bool oneThread : { false, true }) {
                SCOPED_TRACE(
                    std::string(what) + ", " + operation + (oneThread ? ", one thread" : ""));
                if (oneThread && kUnderAddressSanitizer)
                    continue; // its shadow memory cannot live within the limit
                CliCall call;
                call.cwd = dir.path();
                call.args = { operation, "-o", "new.txt", "a.txt" };
                call.stderrTerminal = true;
                if (oneThread)
                    call.memoryLimit = 256u << 20;
                const CliResult r = runCli(call);
                ASSERT_EQ(r.status, 0) << r.err;
                const std::size_t cleared = r.err.find("\r\033[K");
                ASSERT_NE(cleared, std::string::npos) << r.err;
                const std::string bar = r.err.substr(0, cleared);
                std::vector<int> shown;
                for (auto at = std::sregex_iterator(bar.begin(), bar.end(), frame);
                     at != std::sregex_iterator(); ++at)
                    shown.push_back(std::stoi((*at)[1]));
                ASSERT_FALSE(shown.empty()) << r.err;
                EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << r.err;
                EXPECT_EQ(shown.back(), 100) << r.err;
                std::filesystem::remove(dir.path("new.txt"));
            }
        }
    }
}

// The batch's bar adds up the files' own bytes: once a UTF-16 source is done it shows the whole
// of its size read, while the batch's next source, a FIFO given no end yet, keeps the bar up.
TEST(Utf16Cli, TheBatchBarCountsTheFilesOwnBytes)
{
    TempDir dir;
    std::u16string text;
    while (text.size() < 200000)
        text += u"riga di testo\r\n";
    dir.write("a.txt", kLeMark + le(text));
    const std::string fifo = dir.path("attesa");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC); // the FIFO's end, held until then
    ASSERT_GE(writer, 0);
    const std::regex oneDone("1 di 2 file, ([^\r]+) di ([^\r]+)\r");
    std::string read, total;
    CliCall call;
    call.cwd = dir.path();
    call.args = { "unix", "-j", "2", "a.txt", "attesa" };
    call.stderrTerminal = true;
    call.onError = [&](const std::string &err) {
        std::smatch shown;
        if (writer >= 0 && std::regex_search(err, shown, oneDone)) {
            read = shown[1];
            total = shown[2];
            ::close(writer);
            writer = -1;
        }
    };
    const CliResult r = runCli(call);
    if (writer >= 0)
        ::close(writer);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(total, "400,0 kB") << r.err;
    EXPECT_EQ(read, total) << r.err;
}
