// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// quendo-cli against the reference rewrite of each operation's rule, on random sources.
#include "reference.h"
#include "run_cli.h"
#include "temp_dir.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace quendo::testing;
namespace reference = quendo::reference;

namespace {

// Each test hands check() a command line and a function that computes the wanted result from a
// source's bytes. The suite writes the sources to a shared folder once, and check() runs the
// program over all of them in one call, compares the destinations byte for byte, then feeds two
// sources through a pipe. Tests share the folder, so check() first deletes the destinations of the
// run before it.
constexpr std::size_t kMiB = 1 << 20;

// A fixed generator, so that every run sees the same sources.
class Random
{
public:
    std::uint32_t next()
    {
        // The shift in next() keeps the upper 31 of the 64 state bits. Every draw moves the state,
        // so adding or reordering one changes all sources built after it.
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(m_state >> 33);
    }
    std::size_t below(std::size_t n) { return n ? next() % n : 0; }
    // The alphabet must not be empty: below(0) gives 0, which would index past its end.
    char pick(std::string_view alphabet) { return alphabet[below(alphabet.size())]; }

private:
    std::uint64_t m_state = 20240611;
};

std::vector<std::string> makeSources()
{
    Random rnd;
    std::vector<std::string> sources;
    const std::string_view lineEnds = "\r\n\r\n\r\raA;b";
    const std::string_view letters = "aAbB\xE9\xC9 \r\n;\x8A\x9A";
    for (int i = 0; i < 300; ++i) {
        // Every tenth source has up to 3999 bytes, the others up to 119. A length of 0 can come
        // up, so empty sources are possible.
        std::string s(rnd.below(i % 10 == 0 ? 4000 : 120), '\0');
        for (char &c : s) {
            switch (i % 3) {
            case 0:
                c = static_cast<char>(rnd.below(256));
                break;
            case 1:
                c = rnd.pick(lineEnds);
                break;
            default:
                c = rnd.pick(letters);
            }
        }
        sources.push_back(std::move(s));
    }
    // Lines longer than the pieces they are read in, and line ends and matches across the edges
    // of the read buffer.
    for (std::size_t edge : { kMiB - 2, kMiB - 1, kMiB, 2 * kMiB - 1 }) {
        // With an edge of kMiB - 2, the eight bytes appended below fall on offsets kMiB - 2 to
        // kMiB + 5, so a CR LF pair can straddle the boundary. The 2000 overwrites stay within the
        // last 6000 bytes and leave one very long line before them.
        std::string s(edge, 'a');
        for (int k = 0; k < 2000; ++k)
            s[s.size() - 1 - rnd.below(6000)] = rnd.pick("\r\nbA");
        for (int k = 0; k < 8; ++k)
            s += rnd.pick("\r\nab");
        s += std::string(rnd.below(3000), 'b');
        sources.push_back(std::move(s));
    }
    return sources;
}

struct LineResult
{
    std::optional<std::string> destination; // none when no line was written
    long counted = 0;
};

// The line-wise operations append records: a source without lines leaves no file.
LineResult lineWise(std::string_view source, std::string destination, std::int64_t counted)
{
    // The source decides, not the result: a destination that is wanted but empty stays distinct
    // from no destination.
    if (reference::lineCount(source) == 0)
        return { std::nullopt, 0 };
    return { std::move(destination), long(counted) };
}

class Differential : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        s_sources = new std::vector<std::string>(makeSources());
        for (std::size_t i = 0; i < s_sources->size(); ++i)
            s_dir->write(name(i) + ".txt", (*s_sources)[i]);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        delete s_sources;
    }
    static std::string name(std::size_t i) { return "s" + std::to_string(i); }

    // One call over every source; each destination must be expected(source).
    void check(std::vector<std::string> args,
        const std::function<LineResult(const std::string &)> &expected)
    {
        // Line-wise operations append, so a destination left by an earlier check() would end up in
        // front of the new records.
        for (std::size_t i = 0; i < s_sources->size(); ++i)
            std::filesystem::remove(s_dir->path(name(i) + "_New.txt"));
        CliCall call;
        call.cwd = s_dir->path();
        call.args = args;
        for (std::size_t i = 0; i < s_sources->size(); ++i)
            call.args.push_back(name(i) + ".txt");
        const CliResult r = runCli(call);
        ASSERT_EQ(r.status, 0) << r.err;
        for (std::size_t i = 0; i < s_sources->size(); ++i) {
            const LineResult want = expected((*s_sources)[i]);
            const std::string dest = s_dir->path(name(i) + "_New.txt");
            if (!want.destination) {
                EXPECT_FALSE(fileExists(dest)) << name(i);
                continue;
            }
            EXPECT_TRUE(readFile(dest) == *want.destination) << args[0] << " on " << name(i);
            // Other operations carry a count of 0 from whole(), which is not compared.
            if (args[0] == "replace" || args[0] == "number") {
                // The leading "s" keeps s1.txt from matching inside s11.txt, and the newline keeps
                // a count of 1 from matching 12.
                const std::string summary
                    = name(i) + ".txt: Linee analizzate: " + std::to_string(want.counted) + "\n";
                EXPECT_NE(r.err.find(summary), std::string::npos) << summary;
            }
        }
        // Through a pipe the source arrives in other pieces.
        for (std::size_t i = s_sources->size() - 2; i < s_sources->size(); ++i) {
            // These are s302 and s303, built around 1 MiB and 2 MiB - 1 bytes. A source without a
            // destination file must give empty output here.
            std::vector<std::string> piped = args;
            piped.insert(piped.end(), { "-", "-o", "-" });
            const CliResult p = runCli(piped, (*s_sources)[i]);
            EXPECT_TRUE(p.out == expected((*s_sources)[i]).destination.value_or(""))
                << args[0] << " through a pipe on " << name(i);
        }
    }

    static inline TempDir *s_dir = nullptr;
    static inline std::vector<std::string> *s_sources = nullptr;
};

LineResult whole(std::string destination)
{
    return { std::move(destination), 0 };
}

TEST_F(Differential, Unix)
{
    check({ "unix" }, [](const std::string &s) { return whole(reference::unixToWindows(s)); });
}

TEST_F(Differential, Terminator)
{
    for (char t : { ';', 'a' })
        check({ "ascii", "-t", std::string(1, t) },
            [t](const std::string &s) { return whole(reference::terminatorToLineEnd(s, t)); });
}

TEST_F(Differential, FixedLength)
{
    // 32767 exceeds the longest small source, so only the four large ones hold more than one such
    // length.
    for (int n : { 2, 37, 32767 })
        check({ "fixlen", "-n", std::to_string(n) },
            [n](const std::string &s) { return whole(reference::fixedLength(s, n)); });
}

TEST_F(Differential, Replace)
{
    // The find texts as typed (UTF-8) and as the code page holds them.
    const std::vector<std::array<std::string, 3>> pairs = {
        { "a", "a", "bb" },
        { "aA", "aA", "" },
        { "aab", "aab", "ba" },
        { "\n;", "\n;", "X" },
        { "é", "\xE9", "\xC9" },
        { "Š", "\x8A", "s" },
        { "", "", "z" },
    };
    for (const auto &[typed, find, repl] : pairs) {
        // The expected bytes use the code page while the command line takes UTF-8. Only \xC9
        // differs between the two; the other replacements are ASCII.
        const std::string typedRepl = repl == "\xC9" ? "É" : repl;
        check({ "replace", "-f", typed, "-r", typedRepl },
            [&find = find, &repl = repl](const std::string &s) {
                return lineWise(
                    s, reference::findReplace(s, find, repl), reference::linesFound(s, find));
            });
    }
}

TEST_F(Differential, Number)
{
    check({ "number" }, [](const std::string &s) {
        // Here the summary counts every line, whereas for replace it is the number from
        // linesFound().
        return lineWise(s, reference::numberLines(s), reference::lineCount(s));
    });
}

} // namespace
