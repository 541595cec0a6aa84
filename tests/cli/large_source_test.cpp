// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// A source large enough to be run on several threads gives, in every write mode, the bytes and
// the summary that the same source gives through a pipe, which is read one piece after another.
#include "run_cli.h"
#include "temp_dir.h"
#include "utf16_cases.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quendo::testing;

namespace {

constexpr std::size_t kMiB = 1 << 20;

// Lines of random lengths drawn from pieces, about size bytes (enough for two threads, and for
// its encoding to be judged in two ranges), with one line of 3 MiB in the middle: longer than
// the pieces the source is run in.
std::string largeSource(
    std::string start, const std::vector<std::string> &pieces, std::size_t size, unsigned seed)
{
    std::uint64_t state = seed;
    auto next = [&state](std::size_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return std::size_t(state >> 33) % n;
    };
    std::string text = std::move(start);
    bool longLine = false;
    while (text.size() < size) {
        if (!longLine && text.size() > size / 2) {
            text += std::string(3 * kMiB, 'a') + "\r\n";
            longLine = true;
        }
        for (std::size_t n = next(60); n > 0; --n)
            text += pieces[next(pieces.size())];
        text += next(3) == 0 ? "\r" : "\r\n";
    }
    return text;
}

struct Operation
{
    std::vector<std::string> args;
    bool appends;
};

TEST(LargeSource, GivesTheBytesOfThePipeInEveryWriteMode)
{
    // Windows-1252 from its first bytes, and UTF-8 with its byte-order mark.
    const std::vector<std::string> sources = {
        largeSource(
            "caf\xE9\r\n", { "a", "A", "b", "\xE9", "\xC9", ";", "\n", " x" }, 17 * kMiB, 7),
        largeSource("\xEF\xBB\xBF\xC3\xA0\r\n",
            { "a", "b", "\xC3\xA0",
                "\xC3\x80"
                "b",
                "\xE2\x82\xAC", ";", "\n" },
            17 * kMiB, 11),
    };
    const std::vector<Operation> operations = {
        { { "unix" }, false },
        { { "ascii", "-t", ";" }, false },
        { { "fixlen", "-n", "7" }, false },
        { { "number" }, true },
        { { "replace", "-f",
              "\xC3\xA0"
              "b",
              "-r", "X" },
            true },
        { { "replace", "-f", "a", "-r", "bb" }, true },
    };
    const std::string earlier = "righe di prima\r\n";
    for (std::size_t s = 0; s < sources.size(); ++s) {
        TempDir dir;
        const std::string source = dir.write("a.txt", sources[s]);
        for (const Operation &op : operations) {
            const std::string what
                = op.args[0] + " " + op.args.back() + ", source " + std::to_string(s);
            std::vector<std::string> piped = op.args;
            piped.insert(piped.end(), { "-", "-o", "-" });
            const CliResult pipe = runCli(piped, sources[s]);
            ASSERT_EQ(pipe.status, 0) << what << ": " << pipe.err;

            std::vector<std::string> toFile = op.args;
            toFile.insert(toFile.end(), { "-o", dir.path("new.txt"), source });
            const CliResult file = runCli(toFile);
            ASSERT_EQ(file.status, 0) << what << ": " << file.err;
            EXPECT_EQ(file.err, pipe.err) << what;
            EXPECT_TRUE(readFile(dir.path("new.txt")) == pipe.out) << what << ", a new file";
            std::filesystem::remove(dir.path("new.txt"));

            std::vector<std::string> toStdout = op.args;
            toStdout.insert(toStdout.end(), { "-o", "-", source });
            const CliResult out = runCli(toStdout);
            ASSERT_EQ(out.status, 0) << what << ": " << out.err;
            EXPECT_TRUE(out.out == pipe.out) << what << ", the standard output";

            // Over an earlier file: appended after it, or replacing it. The byte-order mark
            // goes only where a file begins.
            dir.write("earlier.txt", earlier);
            std::vector<std::string> overEarlier = op.args;
            overEarlier.insert(overEarlier.end(), { "-o", dir.path("earlier.txt"), source });
            const CliResult over = runCli(overEarlier);
            ASSERT_EQ(over.status, 0) << what << ": " << over.err;
            const std::string bom = "\xEF\xBB\xBF";
            const std::string appended = pipe.out.starts_with(bom) ? pipe.out.substr(3) : pipe.out;
            EXPECT_TRUE(
                readFile(dir.path("earlier.txt")) == (op.appends ? earlier + appended : pipe.out))
                << what << ", an earlier file";
        }
    }
}

TEST(LargeSource, InUtf16IsToldByItsFirstBytes)
{
    const std::string text = largeSource("", { "a", "b", ";", "\n", " x" }, 9 * kMiB, 5);
    std::string wide = "\xFF\xFE";
    for (const char c : text) {
        wide += c;
        wide += '\0';
    }
    TempDir dir;
    const std::string source = dir.write("a.txt", wide);
    for (const std::string op : { "unix", "number" }) {
        const CliResult pipe = runCli({ op, "-", "-o", "-" }, wide);
        ASSERT_EQ(pipe.status, 0) << op << ": " << pipe.err;
        ASSERT_TRUE(pipe.out.starts_with("\xFF\xFE")) << op;
        const CliResult file = runCli({ op, "-o", dir.path("new.txt"), source });
        ASSERT_EQ(file.status, 0) << op << ": " << file.err;
        EXPECT_TRUE(readFile(dir.path("new.txt")) == pipe.out) << op;
        std::filesystem::remove(dir.path("new.txt"));
    }
}

// UTF-16 of about size bytes: lines of 32 bytes, and in the last 250 bytes or so before every
// MiB of the text and the 64 after it a dense mix of surrogate pairs, unpaired surrogates, CR, LF
// and characters beyond ASCII, so that the edges of the chunks fall among them; from 9 MiB on
// (where there is room) a run of 1.5 MiB without an ASCII unit or a line end; an odd byte last.
std::string utf16EdgesSource(std::size_t size, bool little)
{
    const std::u16string line = u"abcdefghijklmn\r\n";
    const std::u16string dense = u"😀\xD800\r\nà\xDC00;\n\r";
    std::u16string text;
    auto fill = [&](std::size_t toBytes, std::u16string_view piece) {
        for (std::size_t i = 0; 2 * text.size() < toBytes; ++i)
            text += piece[i % piece.size()];
    };
    for (std::size_t edge = kMiB; edge <= size; edge += kMiB) {
        // Each edge meets another unit of the mix.
        fill(edge - 256 + 2 * (edge / kMiB % dense.size()), line);
        fill(edge + 64, dense);
        if (edge == 9 * kMiB && size > 11 * kMiB)
            fill(edge + 3 * kMiB / 2, u"中文");
    }
    fill(size, line);
    return quendo::testing::units(text, little) + "\x0A";
}

TEST(LargeSource, InUtf16GivesTheBytesOfThePipeWhereTheChunksEnd)
{
    struct Source
    {
        const char *name;
        std::string bytes;
    };
    const Source sources[] = {
        { "LE with its mark, 17 MiB", "\xFF\xFE" + utf16EdgesSource(17 * kMiB, true) },
        { "BE without a mark, 9 MiB", utf16EdgesSource(9 * kMiB, false) },
    };
    const std::vector<std::vector<std::string>> operations = {
        { "unix" },
        { "ascii", "-t", ";" },
        { "fixlen", "-n", "7" },
        { "number" },
        { "replace", "-f", "\xC3\xA0", "-r", "\xF0\x9F\x98\x80" },
    };
    for (const Source &s : sources) {
        TempDir dir;
        const std::string source = dir.write("a.txt", s.bytes);
        for (const std::vector<std::string> &op : operations) {
            const std::string what = op[0] + ", " + s.name;
            std::vector<std::string> piped = op;
            piped.insert(piped.end(), { "-", "-o", "-" });
            const CliResult pipe = runCli(piped, s.bytes);
            ASSERT_EQ(pipe.status, 0) << what << ": " << pipe.err;
            std::vector<std::string> toFile = op;
            toFile.insert(toFile.end(), { "-o", dir.path("new.txt"), source });
            const CliResult file = runCli(toFile);
            ASSERT_EQ(file.status, 0) << what << ": " << file.err;
            EXPECT_EQ(file.err, pipe.err) << what;
            EXPECT_TRUE(readFile(dir.path("new.txt")) == pipe.out) << what;
            std::filesystem::remove(dir.path("new.txt"));
        }
    }
}

} // namespace
