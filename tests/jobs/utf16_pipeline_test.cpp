// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// A UTF-16 source run on several threads, each chunk of its own bytes decoded, run and encoded
// back by its worker, gives the destination what the run on one thread gives it through the
// channel's decoder and the UTF-16 output: the same bytes, the same records, the same end and
// count, wherever the chunks' edges fall. The chunks here are a few bytes long.
#include "jobs/encoded_output.h"
#include "jobs/job_output.h"
#include "operations/operation_table.h"
#include "operations/run_driver_pipeline.h"
#include "temp_dir.h"
#include "utf16_cases.h"

#include <gtest/gtest.h>
#include <random>
#include <variant>

namespace quendo {
namespace {

using testing::le;
using testing::units;

// What a destination was given: its bytes, the ends of the records in them, how the run ended
// and what its closing line counts.
struct Written
{
    std::string bytes;
    std::vector<std::size_t> ends;
    RunEnd end = RunEnd::Done;
    std::int64_t reported = 0;

    bool operator==(const Written &) const = default;
};

void PrintTo(const Written &w, std::ostream *os)
{
    *os << w.bytes.size() << " bytes, " << w.ends.size() << " records, end " << int(w.end)
        << ", reported " << w.reported;
}

class Recorded final : public Output
{
public:
    explicit Recorded(Written &written)
        : m_written(written)
    {
    }
    bool write(std::string_view bytes, const RecordEnds &recordEnds) override
    {
        for (const std::size_t end : recordEnds)
            m_written.ends.push_back(m_written.bytes.size() + end);
        m_written.bytes.append(bytes);
        return true;
    }
    bool finish() override { return true; }
    bool abandon() override { return true; }
    void describe(JobOutcome &) const override { }

private:
    Written &m_written;
};

struct Way
{
    const char *name;
    Operation operation;
    OperationInputs inputs; // in the UTF-8 form
};

OperationInputs inputs(
    std::string terminator, int length, std::string find = {}, std::string replacement = {})
{
    return { std::move(terminator), length, std::move(find), std::move(replacement) };
}

const std::vector<Way> &ways()
{
    static const std::vector<Way> all = {
        { "unix", Operation::Unix, {} },
        { "ascii ;", Operation::Ascii, inputs(";", 0) },
        { "ascii 😀", Operation::Ascii, inputs("\xF0\x9F\x98\x80", 0) },
        { "fixlen 3", Operation::FixLen, inputs("", 3) },
        { "fixlen 6", Operation::FixLen, inputs("", 6) },
        { "number", Operation::NumberLines, {} },
        { "replace àb", Operation::FindReplace,
            inputs("", 0,
                "\xC3\xA0"
                "b",
                "\xF0\x9D\x84\x9E") },
    };
    return all;
}

// The source at path, in UTF-16 of that byte order without a mark, through the operation: on
// one thread, or (shape) on several.
Written run(
    const Way &way, const std::string &path, bool little, const std::optional<PipelineShape> &shape)
{
    const Encoding encoding = little ? Encoding::Utf16Le : Encoding::Utf16Be;
    Written written;
    SourceChannel source;
    EXPECT_TRUE(source.open(path));
    source.decodeUtf16(little);
    Recorded out(written);
    Utf16Output utf16(out, little, source);
    NoPauses pacer;
    std::visit(
        [&]<class Maker>(const Maker &maker) {
            if constexpr (!std::is_same_v<Maker, std::monostate>) {
                using Core = typename Maker::Made;
                auto make = [&] { return maker.make(way.inputs, encoding); };
                using Sink = std::conditional_t<ChunkCore<Core>, ChunkOutput, LineOutput>;
                Sink sink(utf16);
                if (shape) {
                    written.end = runPipelinedUtf16<Core>(source, source.sizeHint(), little, make,
                        sink, out, pacer, written.reported, *shape);
                } else {
                    Core core = make();
                    if constexpr (ChunkCore<Core>)
                        written.end = runChunks(source, core, sink, pacer);
                    else
                        written.end = runLines(source, core, sink, pacer);
                    written.reported = pipeline::reportedOf(core);
                }
            }
        },
        rowOf(way.operation).core);
    return written;
}

void expectBothWaysAlike(
    const std::string &bytes, bool little, std::size_t chunk, const std::string &what)
{
    testing::TempDir dir;
    const std::string path = dir.write("source.txt", bytes);
    for (const Way &way : ways()) {
        const Written whole = run(way, path, little, std::nullopt);
        const Written chunked
            = run(way, path, little, PipelineShape { .chunk = chunk, .workers = 3, .smallest = 0 });
        EXPECT_EQ(chunked, whole) << what << ", " << way.name << ", chunks of " << chunk
                                  << (little ? ", LE" : ", BE");
    }
}

std::u16string times(int n, std::u16string_view piece)
{
    std::u16string text;
    for (int i = 0; i < n; ++i)
        text += piece;
    return text;
}

TEST(Utf16Pipeline, GivesWhatOneThreadGivesWhereverTheEdgesFall)
{
    struct Case
    {
        const char *name;
        std::u16string text;
        std::string odd; // a last odd byte, after the units
        std::size_t chunk;
    };
    const std::vector<Case> cases = {
        { "a pair across every edge", times(40, u"ab😀c😀\r\n"), "", 16 },
        { "a CR that ends a chunk, its LF beginning the next",
            u"abcdefg\r\nxy\r\n" + times(10, u"abcdef\r\r\n"), "", 16 },
        { "an odd chunk size: whole units all the same", times(30, u"aà😀\r\nè"), "", 17 },
        { "a last odd byte", times(30, u"ab;c\r\n"), "\x0A", 16 },
        { "a last odd byte after a high surrogate", times(30, u"ab;c\r\n") + u"\xD83D", "\xFF",
            16 },
        { "a last odd byte where a chunk would end", times(8, u"abc;"), "\x0D", 16 },
        { "unpaired surrogates at the edges",
            times(30,
                u"a\xD800"
                u"\r\n\xDC00"
                u"b;\xDBFF"),
            "", 18 },
        { "a high surrogate that ends the source", times(20, u"xy\r\n") + u"\xD800", "", 16 },
        { "a chunk with no ASCII unit", times(40, u"中") + u"a\r\n" + times(40, u"文😀"), "", 16 },
        { "a line longer than a chunk among short ones",
            u"short\r\n" + times(50, u"àb") + u"\r\n" + times(20, u"ab;c\r\n"), "", 16 },
        { "the source ending within a line longer than a chunk", u"x\r\n" + times(60, u"àb"),
            "\x41", 16 },
        { "empty lines only", times(100, u"\r") + times(50, u"\r\n"), "", 16 },
        { "LF units alone end no line", times(40, u"a\nb\nà\n"), "", 16 },
        { "CR and LF as high bytes are no line ends", times(40, u"\u0D0A\u0A0D;x"), "", 16 },
    };
    for (const Case &c : cases)
        for (const bool little : { true, false })
            expectBothWaysAlike(units(c.text, little) + c.odd, little, c.chunk, c.name);
}

TEST(Utf16Pipeline, GivesWhatOneThreadGivesForRandomText)
{
    std::mt19937 rng(20261226);
    const std::vector<std::u16string> pieces = { u"a", u"b", u"B", u"\r", u"\n", u"\r\n", u";",
        u"à", u"À", u"€", u"😀", u"\xD800", u"\xDC00", u"ab", u"Àb", u"中" };
    std::uniform_int_distribution<std::size_t> count(0, 300), pick(0, pieces.size() - 1),
        chunk(8, 48);
    std::uniform_int_distribution<int> coin(0, 3);
    for (int i = 0; i < 40; ++i) {
        std::u16string text;
        for (std::size_t n = count(rng); n > 0; --n)
            text += pieces[pick(rng)];
        const bool little = coin(rng) % 2 == 0;
        const std::string odd = coin(rng) == 0 ? "\x0D" : "";
        expectBothWaysAlike(
            units(text, little) + odd, little, chunk(rng), "random text " + std::to_string(i));
    }
}

TEST(Utf16Pipeline, AChannelThatHasDecodedAlreadyRunsAsBefore)
{
    // A look at the form's beginning has decoded some of the source: the run takes the form
    // from the channel, as it did before the workers converted their chunks.
    testing::TempDir dir;
    const std::string path = dir.write("source.txt", le(times(60, u"àb;\r\n")));
    const Way &way = ways()[5];
    const Written whole = run(way, path, true, std::nullopt);
    Written chunked;
    SourceChannel source;
    ASSERT_TRUE(source.open(path));
    source.decodeUtf16(true);
    ASSERT_TRUE(source.peek(4).starts_with("\xC3\xA0"
                                           "b;"));
    EXPECT_FALSE(source.utf16Undecoded());
    Recorded out(chunked);
    Utf16Output utf16(out, true, source);
    LineOutput sink(utf16);
    NoPauses pacer;
    chunked.end = runPipelinedUtf16<LineNumberingCore>(source, source.sizeHint(), true,
        [] { return LineNumberingCore(); }, sink, out, pacer, chunked.reported,
        { .chunk = 16, .workers = 3, .smallest = 0 });
    EXPECT_EQ(chunked, whole);
    EXPECT_EQ(chunked.reported, 60);
}

} // namespace
} // namespace quendo
