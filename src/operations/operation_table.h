// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The operations, one row each: the window's menu and item, the name that a chosen item stores
// in `operation`, the command line's name, how the destination is written and what the user
// gives before the run. The window's menus and commands and the command line all read this
// table.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace quendo {

// In the order of the table's rows.
enum class Operation { Ascii, FixLen, Unix, FindReplace, Split, NumberLines };

// The window's two menus of operations.
enum class Menu { Filtri, Utility };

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
    Menu menu; // the items of a menu stand in the order of their rows
    std::string_view item; // the item's text (UTF-8), "&" before its access key
    std::string_view windowName; // what a chosen item stores in `operation`; its object is mnu+it
    std::string_view cliName; // empty when the command line does not offer it
    bool appendsLines; // records appended line by line; otherwise the destination is replaced
    unsigned inputs; // Input bits

    bool asks(Input input) const { return (inputs & input) != 0; }
};

inline constexpr std::array<OperationRow, 6> kOperations = { {
    { Operation::Ascii, Menu::Filtri, "Codice &ASCII di fine riga", "ASCII", "ascii", false,
        kTerminator },
    { Operation::FixLen, Menu::Filtri, "Righe a &lunghezza fissa", "FixLen", "fixlen", false,
        kLength },
    { Operation::Unix, Menu::Filtri, "&Unix >> Windows", "Unix", "unix", false, kNoInput },
    { Operation::FindReplace, Menu::Utility, "&Trova e sostituisci", "TRovaSostituisci", "replace",
        true, kFind | kReplacement },
    { Operation::Split, Menu::Utility, "Dividi in più files", "Dividi", {}, false, kNoInput },
    { Operation::NumberLines, Menu::Utility, "Inserisci &numeri di riga", "NumeriRiga", "number",
        true, kNoInput },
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

// The row with this command-line name.
std::optional<Operation> operationFromCliName(std::string_view name);

} // namespace quendo
