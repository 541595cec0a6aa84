// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/source_encoding.h"

#include "temp_dir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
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

} // namespace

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
