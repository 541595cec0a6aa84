// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A source a.txt run in a folder of its own, with the destination that the run left beside it;
// the options that give an operation the inputs that the window's prompts take.
#include "operations/operation_table.h"
#include "run_cli.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace quendo::testing {

inline bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

inline std::vector<std::string> argumentsFor(
    Operation operation, const std::vector<std::string> &inputs)
{
    switch (operation) {
    case Operation::Unix:
        return { "unix", "a.txt" };
    case Operation::Ascii:
        return { "ascii", "-t", inputs.at(0), "a.txt" };
    case Operation::FixLen:
        return { "fixlen", "-n", inputs.at(0), "a.txt" };
    case Operation::FindReplace:
        return { "replace", "-f", inputs.at(0), "-r", inputs.at(1), "a.txt" };
    case Operation::NumberLines:
        return { "number", "a.txt" };
    case Operation::Split:
        break;
    }
    return {};
}

struct Result
{
    CliResult cli;
    std::optional<std::string> destination;
};

inline Result runIn(const std::vector<std::string> &args, const std::string &source,
    const std::optional<std::string> &before = std::nullopt)
{
    TempDir dir;
    dir.write("a.txt", source);
    if (before)
        dir.write("a_New.txt", *before);
    CliCall call;
    call.args = args;
    call.cwd = dir.path();
    Result r;
    r.cli = runCli(call);
    if (fileExists(dir.path("a_New.txt")))
        r.destination = readFile(dir.path("a_New.txt"));
    EXPECT_EQ(readFile(dir.path("a.txt")), source) << "the source is never changed";
    return r;
}

} // namespace quendo::testing
