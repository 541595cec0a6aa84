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
#include <vector>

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
    int cliPlace; // where the command line's help and messages list it, from 1
    std::string_view cliSummary; // what it does, in the command line's help (UTF-8)
    bool appendsLines; // records appended line by line; otherwise the destination is replaced
    unsigned inputs; // Input bits

    bool asks(Input input) const { return (inputs & input) != 0; }
};

inline constexpr std::array<OperationRow, 6> kOperations = { {
    { .operation = Operation::Ascii,
        .menu = Menu::Filtri,
        .item = "Codice &ASCII di fine riga",
        .windowName = "ASCII",
        .cliName = "ascii",
        .cliPlace = 2,
        .cliSummary = "ogni carattere terminatore diventa CR LF",
        .appendsLines = false,
        .inputs = kTerminator },
    { .operation = Operation::FixLen,
        .menu = Menu::Filtri,
        .item = "Righe a &lunghezza fissa",
        .windowName = "FixLen",
        .cliName = "fixlen",
        .cliPlace = 3,
        .cliSummary = "righe di lunghezza fissa; CR e LF diventano spazi",
        .appendsLines = false,
        .inputs = kLength },
    { .operation = Operation::Unix,
        .menu = Menu::Filtri,
        .item = "&Unix >> Windows",
        .windowName = "Unix",
        .cliName = "unix",
        .cliPlace = 1,
        .cliSummary = "ogni LF diventa CR LF",
        .appendsLines = false,
        .inputs = kNoInput },
    { .operation = Operation::FindReplace,
        .menu = Menu::Utility,
        .item = "&Trova e sostituisci",
        .windowName = "TRovaSostituisci",
        .cliName = "replace",
        .cliPlace = 4,
        .cliSummary = "trova e sostituisce in ogni riga",
        .appendsLines = true,
        .inputs = kFind | kReplacement },
    { .operation = Operation::Split,
        .menu = Menu::Utility,
        .item = "Dividi in più files",
        .windowName = "Dividi",
        .cliName = {},
        .cliPlace = 0,
        .cliSummary = {},
        .appendsLines = false,
        .inputs = kNoInput },
    { .operation = Operation::NumberLines,
        .menu = Menu::Utility,
        .item = "Inserisci &numeri di riga",
        .windowName = "NumeriRiga",
        .cliName = "number",
        .cliPlace = 5,
        .cliSummary = "numera le righe",
        .appendsLines = true,
        .inputs = kNoInput },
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

// The rows that the command line offers, in the order of their cliPlace.
std::vector<const OperationRow *> cliOperations();

} // namespace quendo
