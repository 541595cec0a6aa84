// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The built quendo-cli as a child process, and the lines it must print on a failure.
#include "child.h"

#include <string>
#include <vector>

namespace quendo::faults {

inline ChildCall cliCall(const std::vector<std::string> &args, const std::string &cwd = {})
{
    ChildCall call;
    call.argv = { QUENDO_CLI_PATH };
    call.argv.insert(call.argv.end(), args.begin(), args.end());
    call.cwd = cwd;
    return call;
}

inline std::string cliFolder()
{
    const std::string path = QUENDO_CLI_PATH;
    return path.substr(0, path.rfind('/'));
}

inline std::string quoted(const std::string &path)
{
    return "«" + path + "»";
}

inline std::string cannotOpenLine(const std::string &path, const std::string &reason)
{
    return "quendo-cli: Impossibile aprire il file di origine " + quoted(path) + ": " + reason
        + ".\n";
}

// A source that failed after it was opened: an overwritten destination is untouched, an
// appended one keeps the records of the lines read before the failure.
inline std::string cannotReadLine(const std::string &path, const std::string &reason, bool appends)
{
    return "quendo-cli: Impossibile leggere il file di origine " + quoted(path) + ": " + reason
        + (appends ? ". Il file di destinazione contiene le righe lette fino a quel punto.\n"
                   : ". Il file di destinazione non è stato modificato.\n");
}

inline std::string cannotWriteLine(const std::string &path, const std::string &reason)
{
    return "quendo-cli: Impossibile scrivere il file di destinazione " + quoted(path) + ": "
        + reason + ". Il file di destinazione non è stato modificato.\n";
}

inline std::string cannotAppendLine(
    const std::string &path, long long line, const std::string &reason)
{
    return "quendo-cli: Impossibile scrivere il file di destinazione " + quoted(path)
        + " alla riga " + std::to_string(line) + ": " + reason
        + ". Le righe precedenti sono state conservate.\n";
}

// The operations, each with options that make it do some work on the sources used here.
struct CliOperation
{
    const char *name;
    std::vector<std::string> args;
    bool appends; // adds records after the destination's present content
};

inline const std::vector<CliOperation> &cliOperations()
{
    static const std::vector<CliOperation> ops = {
        { "unix", { "unix" }, false },
        { "ascii", { "ascii", "-t", ";" }, false },
        { "fixlen", { "fixlen", "-n", "7" }, false },
        { "replace", { "replace", "-f", "a", "-r", "<b>" }, true },
        { "number", { "number" }, true },
        { "number --truncate", { "number", "--truncate" }, false },
    };
    return ops;
}

} // namespace quendo::faults
