// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The operations, one row each: the name that the window's menu handler stores and the run
// dispatcher compares, the command line's name, how the destination is written and what the
// user gives before the run. The window, its menus and the command line all read this table.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace quendo {

// In the order of the table's rows.
enum class Operation { Ascii, Split, FixLen, NumberLines, FindReplace, Unix };

// What an operation asks for, each a bit; asked in this order.
enum Input : unsigned {
    kNoInput = 0,
    kTerminator = 1, // the terminator character
    kLength = 2, // the length of the fixed-length lines
    kFind = 4, // the find text
    kReplacement = 8, // the replacement text
};

struct OperationRow
{
    Operation operation;
    std::string_view windowName; // what the menu handler stores in `operation`
    std::string_view cliName; // empty when the command line does not offer it
    bool appendsLines; // records appended line by line; otherwise the destination is replaced
    unsigned inputs; // Input bits

    bool asks(Input input) const { return (inputs & input) != 0; }
};

inline constexpr std::array<OperationRow, 6> kOperations = { {
    { Operation::Ascii, "ASCII", "ascii", false, kTerminator },
    { Operation::Split, "Dividi", {}, false, kNoInput },
    { Operation::FixLen, "FixLen", "fixlen", false, kLength },
    { Operation::NumberLines, "NumeriRiga", "number", true, kNoInput },
    { Operation::FindReplace, "TRovaSostituisci", "replace", true, kFind | kReplacement },
    { Operation::Unix, "Unix", "unix", false, kNoInput },
} };

constexpr const OperationRow &rowOf(Operation operation)
{
    return kOperations[static_cast<std::size_t>(operation)];
}

constexpr bool rowsInEnumOrder()
{
    for (std::size_t i = 0; i < kOperations.size(); ++i)
        if (static_cast<std::size_t>(kOperations[i].operation) != i)
            return false;
    return true;
}
static_assert(rowsInEnumOrder(), "rowOf indexes the table by the enum");

// The first row whose window name equals name, whole and case-sensitive; nullopt when none
// does.
std::optional<Operation> operationFromName(std::string_view name);

// The row with this command-line name.
std::optional<Operation> operationFromCliName(std::string_view name);

} // namespace quendo
