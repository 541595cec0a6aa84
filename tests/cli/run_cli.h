// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Runs the built quendo-cli as a child process, with its input, outputs and limits arranged.
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace quendo::testing {

struct CliCall
{
    std::vector<std::string> args;
    std::string input; // fed to the standard input
    std::string cwd; // empty: the test's own
    std::optional<std::string> stdoutFile; // the standard output appends here instead
    bool closeStdout = false; // the reader of the standard output is gone from the start
    // The reader of the standard output goes away once it has read this many bytes.
    std::optional<std::size_t> stdoutReadBeforeClosing;
    bool stderrTerminal = false; // the standard error is a terminal
    // Called with all of the standard error so far each time more of it has come, while the
    // program runs: a test can answer what it shows.
    std::function<void(const std::string &)> onError;
    rlim_t fileSizeLimit = RLIM_INFINITY; // with SIGXFSZ ignored, writes past it fail
    rlim_t memoryLimit = RLIM_INFINITY; // address space
    rlim_t openFilesLimit = RLIM_INFINITY; // descriptors
};

struct CliResult
{
    int status = -1; // the exit status, or 128 + the signal that ended the process
    std::string out;
    std::string err;
};

CliResult runCli(const CliCall &call);

inline CliResult runCli(std::vector<std::string> args, std::string input = {})
{
    CliCall call;
    call.args = std::move(args);
    call.input = std::move(input);
    return runCli(call);
}

} // namespace quendo::testing
