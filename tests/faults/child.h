// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Runs a program as a child process with its limits arranged, bounded in time, and killed on
// request, so that a fault in it can neither stall nor take down the test.
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

namespace quendo::faults {

struct ChildCall
{
    std::vector<std::string> argv; // argv[0] is the program's path
    std::string cwd; // empty: the test's own
    std::string stdinPath = "/dev/null"; // empty: closed
    bool stdoutClosed = false;
    int stdinFd = -1; // when set, the standard input instead of stdinPath, as it is open here
    rlim_t fileSizeLimit = RLIM_INFINITY; // with SIGXFSZ ignored, writes past it fail
    bool fileSizeSignalIgnored = true; // false: SIGXFSZ as a shell leaves it
    rlim_t memoryLimit = RLIM_INFINITY; // address space
    rlim_t openFilesLimit = RLIM_INFINITY; // descriptors
    // Unnamed files (O_TMPFILE) refused as on a file system that has none.
    bool withoutUnnamedFiles = false;
    // Only so that a hang fails the test instead of the suite; never a measure of speed.
    std::chrono::milliseconds timeout { 60000 };
    // Asked every millisecond or so while the child runs; true sends it killSignal, once.
    std::function<bool(pid_t)> killWhen;
    int killSignal = SIGKILL;
};

struct ChildResult
{
    int status = -1; // the exit status, or 128 + the signal that ended the process
    bool timedOut = false;
    bool killed = false; // by killWhen
    pid_t pid = 0;
    std::string out;
    std::string err;
};

ChildResult runChild(const ChildCall &call);

// The command that runs a program as an unprivileged user, to put before its argv, for checks
// that root would pass regardless of permissions. Empty when this process is unprivileged
// already; nullopt, with the reason in why, when it cannot be done here or when that user
// could not reach the folders given.
std::optional<std::vector<std::string>> unprivilegedPrefix(
    const std::vector<std::string> &folders, std::string &why);

} // namespace quendo::faults
