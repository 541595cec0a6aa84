// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "temp_dir.h"
#include "textfiles/same_file.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace quendo;
using quendo::testing::TempDir;

TEST(SameFile, RecognisesEverySpellingOfOneFile)
{
    TempDir dir;
    std::string src = dir.write("src.txt", "x");
    ::symlink(src.c_str(), dir.path("sym.txt").c_str());
    ::link(src.c_str(), dir.path("hard.txt").c_str());
    std::filesystem::create_directory(dir.path("sub"));
    for (const std::string &other : { src, dir.path("./src.txt"), dir.path("sub/../src.txt"),
             dir.path("sym.txt"), dir.path("hard.txt") })
        EXPECT_TRUE(sameFile(src, other)) << other;
    dir.write("other.txt", "x");
    EXPECT_FALSE(sameFile(src, dir.path("other.txt")));
    EXPECT_FALSE(sameFile(src, dir.path("missing.txt")));
}
