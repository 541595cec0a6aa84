// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// quendo-cli: the window's five text operations for scripts and the terminal.
#include "cli/batch.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/run_job.h"
#include "operations/stop_signals.h"
#include "textfiles/file_messages.h"
#include "version.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <new>

namespace {

// Opens /dev/null on each of the descriptors 0 to 2 that is closed, so that no file the program
// opens takes its place; tells which of them were closed.
void openClosedStandardDescriptors(bool (&closed)[3])
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        closed[fd] = true;
        // The lowest free descriptor, which is this one.
        if (::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd)
            std::_Exit(quendo::cli::kFileFailed);
    }
}

} // namespace

int main(int argc, char **argv)
{
    using namespace quendo::cli;
    bool closed[3] = {};
    openClosedStandardDescriptors(closed);
    // A reader that goes away shows up as EPIPE: once the standard output has taken some of the
    // result the program ends by SIGPIPE (run_job.cpp); otherwise it is a failed write.
    std::signal(SIGPIPE, SIG_IGN);
    quendo::catchStopSignals();

    const Parsed parsed = parseArguments(std::vector<std::string>(argv + 1, argv + argc));
    switch (parsed.kind) {
    case Parsed::Kind::Help:
        std::fputs(text::help().c_str(), stdout);
        return std::fflush(stdout) == 0 ? kSucceeded : kFileFailed;
    case Parsed::Kind::Version:
        std::fputs(quendo::versionText("quendo-cli").c_str(), stdout);
        return std::fflush(stdout) == 0 ? kSucceeded : kFileFailed;
    case Parsed::Kind::Refused:
        std::fprintf(stderr, "quendo-cli: %s\n", parsed.message.c_str());
        if (parsed.usageError)
            std::fprintf(stderr, "%s\n", text::usageHint().c_str());
        return kRefused;
    case Parsed::Kind::Run:
        break;
    }

    int status = kSucceeded;
    try {
        CallContext call;
        call.stdinClosed = closed[0];
        call.stdoutClosed = closed[1];
        call.stderrClosed = closed[2];
        status = runSources(parsed.options, call);
        quendo::endByStopSignal();
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "quendo-cli: %s.\n", quendo::reasonText(ENOMEM).c_str());
        return kFileFailed;
    }
    return status;
}
