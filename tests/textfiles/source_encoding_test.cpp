// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/source_encoding.h"

#include "temp_dir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace quendo;
using quendo::testing::TempDir;

namespace {

struct LargeSource
{
    std::string_view name;
    std::string bytes;
    Encoding encoding;
    bool bom;
};

// Sources longer than the judged beginning, with what decides them at the edges of the pieces
// they are read in.
std::vector<LargeSource> largeSources()
{
    const std::size_t mib = std::size_t(1) << 20;
    const std::string ascii(mib * 5 / 2, 'a');
    std::string cut = ascii;
    cut.replace(mib - 1, 2, "\xC3\xA0");
    std::string late = ascii;
    late.replace(mib * 2 - 1, 1, "\xE8");
    std::string valid = cut;
    valid.replace(valid.size() - 1, 1, "\xE8");
    return {
        { "ascii", ascii, Encoding::Windows1252, false },
        { "a character across the edge", cut, Encoding::Utf8, false },
        { "mark and ascii", "\xEF\xBB\xBF" + ascii, Encoding::Utf8, true },
        { "mark, then a code-page byte", "\xEF\xBB\xBF" + late, Encoding::Windows1252, false },
        { "valid, then a code-page byte at the end", valid, Encoding::Windows1252, false },
        { "cut at the end", ascii + "\xC3", Encoding::Windows1252, false },
    };
}

// The judge's decision on bytes that come through a pipe, which is then read to its end.
SourceEncoding judgedThroughAPipe(const std::string &bytes)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return {};
    std::thread writer([&] {
        for (std::size_t put = 0; put < bytes.size();) {
            const ssize_t n = ::write(ends[1], bytes.data() + put, bytes.size() - put);
            if (n <= 0)
                break;
            put += std::size_t(n);
        }
        ::close(ends[1]);
    });
    SourceChannel piped;
    piped.attach(ends[0], "pipe");
    const SourceEncoding judged = judgeSource(piped, "");
    for (std::string_view rest = piped.buffered(); !rest.empty(); rest = piped.buffered())
        piped.consume(rest.size());
    writer.join();
    ::close(ends[0]);
    return judged;
}

} // namespace

// A file is judged on all of it at every size; a pipe on its first kJudgedBeginning bytes,
// where a character cut at their end does not count against UTF-8.
TEST(SourceEncoding, EachSizeAroundTheJudgedBeginningIsJudgedByItsRule)
{
    const std::size_t edge = kJudgedBeginning;
    struct Row
    {
        std::size_t size;
        Encoding cutFile, cutPipe; // è, ASCII, then a lone lead byte: not UTF-8 as a whole
    };
    const Row rows[] = {
        { 3, Encoding::Windows1252, Encoding::Windows1252 },
        { edge - 1, Encoding::Windows1252, Encoding::Windows1252 },
        { edge, Encoding::Windows1252, Encoding::Utf8 },
        { edge + 1, Encoding::Windows1252, Encoding::Utf8 },
        { 2 * edge - 1, Encoding::Windows1252, Encoding::Utf8 },
        { 2 * edge, Encoding::Windows1252, Encoding::Utf8 },
        { 2 * edge + 1, Encoding::Windows1252, Encoding::Utf8 },
    };
    TempDir dir;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.size);
        const std::string cut = "\xC3\xA8" + std::string(row.size - 3, 'a') + "\xC3";
        const std::string path = dir.write("sorgente.txt", cut);
        SourceChannel file;
        ASSERT_TRUE(file.open(path));
        EXPECT_EQ(judgeSource(file, path).encoding, row.cutFile) << "a file";
        EXPECT_EQ(judgedThroughAPipe(cut).encoding, row.cutPipe) << "a pipe";

        // The same size of valid UTF-8 is UTF-8 either way.
        const std::string valid = "\xC3\xA8" + std::string(row.size - 2, 'a');
        dir.write("sorgente.txt", valid);
        SourceChannel validFile;
        ASSERT_TRUE(validFile.open(path));
        EXPECT_EQ(judgeSource(validFile, path).encoding, Encoding::Utf8) << "a file";
        EXPECT_EQ(judgedThroughAPipe(valid).encoding, Encoding::Utf8) << "a pipe";
    }
}

TEST(SourceEncoding, JudgesALargeSourceTheSameWhileTellingEachPiece)
{
    TempDir dir;
    for (const LargeSource &row : largeSources()) {
        SCOPED_TRACE(std::string(row.name));
        const std::string path = dir.write("sorgente.txt", row.bytes);
        SourceChannel plain;
        ASSERT_TRUE(plain.open(path));
        const SourceEncoding quiet = judgeSource(plain, path);
        EXPECT_EQ(quiet.encoding, row.encoding);
        EXPECT_EQ(quiet.bom, row.bom);

        SourceChannel told;
        ASSERT_TRUE(told.open(path));
        std::size_t judged = 0, largest = 0;
        const SourceEncoding paced = judgeSource(told, path, [&](std::size_t bytes) {
            judged += bytes;
            largest = std::max(largest, bytes);
        });
        EXPECT_EQ(paced.encoding, row.encoding);
        EXPECT_EQ(paced.bom, row.bom);
        EXPECT_EQ(judged, row.bytes.size());
        EXPECT_LE(largest, kJudgedBeginning);
        // The source itself stays unread for the load.
        EXPECT_EQ(told.peek(3).substr(0, 3), row.bytes.substr(0, 3));
    }
}
