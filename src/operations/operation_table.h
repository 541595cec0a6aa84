// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The operations, one row each: the window's menu and item, the name that a chosen item stores
// in `operation`, the command line's name and help, what the user gives before the run, how
// the destination is written and what makes the core. The window's menus and commands and the
// command line's options and help all read this table. Adding an operation is adding its name
// to Operation, its core's maker to AnyCoreMaker and its row, all here.
#include "operations/find_replace.h"
#include "operations/fixed_length.h"
#include "operations/line_numbering.h"
#include "operations/run_driver.h"
#include "operations/terminator_to_line_end.h"
#include "operations/unix_to_windows.h"
#include "textfiles/encoding.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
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

// What the user gave for the inputs an operation asks for, in the source's encoding.
struct OperationInputs
{
    std::string terminator; // one character's bytes
    int length = 0;
    std::string find, replacement;
};

// How an operation writes its destination.
enum class WriteMode {
    None, // it writes none
    Replace, // the whole text replaces the destination, once all of it is written
    Append, // line by line, each record added after what the destination holds
};

// What of the source's encoding changes the bytes an operation writes: where nothing does, the
// command line spares the pass that judges the whole source.
enum class EncodingUse {
    None, // every byte is handled alike in both, a byte-order mark included
    Mark, // only where a byte-order mark goes
    MarkAndInputs, // that, or an input beyond ASCII (an ASCII byte is never part of a sequence)
    // Those, or a find text with a letter that a character beyond ASCII folds to (k, s): the
    // lines in which it is detected, which the run's closing line counts.
    MarkInputsAndFolds,
    Characters, // it counts or compares characters
};

// What makes an operation's core of the user's inputs, in the source's encoding. Its type
// names the core's, so that a program can choose its steps by the core before it is made.
template<class Core> struct CoreMaker
{
    using Made = Core;
    Core (*make)(const OperationInputs &inputs, Encoding encoding);
};

// Each row's core maker; monostate for an operation that has no core yet.
using AnyCoreMaker
    = std::variant<std::monostate, CoreMaker<TerminatorToLineEndCore>, CoreMaker<FixedLengthCore>,
        CoreMaker<UnixToWindowsCore>, CoreMaker<FindReplaceCore>, CoreMaker<LineNumberingCore>>;

struct OperationRow
{
    Operation operation;
    Menu menu; // the items of a menu stand in the order of their rows
    std::string_view item; // the item's text (UTF-8), "&" before its access key
    std::string_view windowName; // what a chosen item stores in `operation`; its object is mnu+it
    std::string_view cliName; // empty when the command line does not offer it
    int cliPlace; // where the command line's help and messages list it, from 1
    std::string_view cliSummary; // what it does, in the command line's help (UTF-8)
    WriteMode write;
    unsigned inputs; // Input bits
    EncodingUse encodingUse;
    AnyCoreMaker core;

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
        .write = WriteMode::Replace,
        .inputs = kTerminator,
        .encodingUse = EncodingUse::MarkAndInputs,
        .core = CoreMaker<TerminatorToLineEndCore> { [](const OperationInputs &inputs,
                                                         Encoding encoding) {
            return TerminatorToLineEndCore(inputs.terminator, encoding);
        } } },
    { .operation = Operation::FixLen,
        .menu = Menu::Filtri,
        .item = "Righe a &lunghezza fissa",
        .windowName = "FixLen",
        .cliName = "fixlen",
        .cliPlace = 3,
        .cliSummary = "righe di lunghezza fissa; CR e LF diventano spazi",
        .write = WriteMode::Replace,
        .inputs = kLength,
        .encodingUse = EncodingUse::Characters,
        .core = CoreMaker<FixedLengthCore> { [](const OperationInputs &inputs, Encoding encoding) {
            return FixedLengthCore(inputs.length, encoding);
        } } },
    { .operation = Operation::Unix,
        .menu = Menu::Filtri,
        .item = "&Unix >> Windows",
        .windowName = "Unix",
        .cliName = "unix",
        .cliPlace = 1,
        .cliSummary = "ogni LF diventa CR LF",
        .write = WriteMode::Replace,
        .inputs = kNoInput,
        .encodingUse = EncodingUse::None,
        .core = CoreMaker<UnixToWindowsCore> { [](const OperationInputs &, Encoding) {
            return UnixToWindowsCore();
        } } },
    { .operation = Operation::FindReplace,
        .menu = Menu::Utility,
        .item = "&Trova e sostituisci",
        .windowName = "TRovaSostituisci",
        .cliName = "replace",
        .cliPlace = 4,
        .cliSummary = "trova e sostituisce in ogni riga",
        .write = WriteMode::Append,
        .inputs = kFind | kReplacement,
        .encodingUse = EncodingUse::MarkInputsAndFolds,
        .core = CoreMaker<FindReplaceCore> { [](const OperationInputs &inputs, Encoding encoding) {
            return FindReplaceCore(inputs.find, inputs.replacement, encoding);
        } } },
    { .operation = Operation::Split,
        .menu = Menu::Utility,
        .item = "Dividi in più files",
        .windowName = "Dividi",
        .cliName = {},
        .cliPlace = 0,
        .cliSummary = {},
        .write = WriteMode::None,
        .inputs = kNoInput,
        .encodingUse = EncodingUse::None,
        .core = std::monostate() },
    { .operation = Operation::NumberLines,
        .menu = Menu::Utility,
        .item = "Inserisci &numeri di riga",
        .windowName = "NumeriRiga",
        .cliName = "number",
        .cliPlace = 5,
        .cliSummary = "numera le righe",
        .write = WriteMode::Append,
        .inputs = kNoInput,
        .encodingUse = EncodingUse::Mark,
        .core = CoreMaker<LineNumberingCore> { [](const OperationInputs &, Encoding) {
            return LineNumberingCore();
        } } },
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

// A whole-text core replaces the destination, a line-wise one appends to it, and an operation
// without a core writes none: the programs choose the output by the one, the run by the other.
constexpr bool writesAsItsCoreRuns()
{
    for (const OperationRow &row : kOperations) {
        const WriteMode mode = std::visit(
            []<class Maker>(const Maker &) {
                if constexpr (std::is_same_v<Maker, std::monostate>)
                    return WriteMode::None;
                else if constexpr (ChunkCore<typename Maker::Made>)
                    return WriteMode::Replace;
                else
                    return WriteMode::Append;
            },
            row.core);
        if (mode != row.write)
            return false;
    }
    return true;
}
static_assert(writesAsItsCoreRuns(), "a row's write mode is that of its core's run");

// The row with this command-line name.
std::optional<Operation> operationFromCliName(std::string_view name);

// The rows that the command line offers, in the order of their cliPlace.
std::vector<const OperationRow *> cliOperations();

} // namespace quendo
