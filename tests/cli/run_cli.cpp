// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "run_cli.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace quendo::testing {
namespace {

// Marking the descriptor -1 makes a second call harmless and takes it out of the poll loop in
// runCli, which ends once all three are -1.
void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Reads what is there; false once the other end is closed.
bool drain(int fd, std::string &into)
{
    char buffer[65536];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, std::size_t(n));
        return true;
    }
    // An interrupted or not yet ready read leaves the stream open. Any other error ends it, such
    // as the EIO that a Linux terminal master gives once its slave side is closed.
    return n < 0 && (errno == EINTR || errno == EAGAIN);
}

} // namespace

CliResult runCli(const CliCall &call)
{
    // The test process itself must survive a child that stops reading its input.
    static const bool sigpipeIgnored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)sigpipeIgnored;

    std::vector<std::string> args { QUENDO_CLI_PATH };
    args.insert(args.end(), call.args.begin(), call.args.end());
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    // execv needs the closing null. The pointers lead into args, which must not change from here
    // on.
    argv.push_back(nullptr);

    // Close-on-exec leaves the program only the dup2 copies. If it inherited in[1], it would never
    // see the end of its own input.
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    int ptyMaster = -1, ptySlave = -1;
    if (call.stderrTerminal && ::openpty(&ptyMaster, &ptySlave, nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty");
    for (int fd : { ptyMaster, ptySlave })
        if (fd >= 0)
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        int stdoutFd = out[1];
        if (call.stdoutFile)
            stdoutFd = ::open(call.stdoutFile->c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ::dup2(stdoutFd, STDOUT_FILENO);
        ::dup2(call.stderrTerminal ? ptySlave : err[1], STDERR_FILENO);
        if (!call.cwd.empty() && ::chdir(call.cwd.c_str()) != 0)
            ::_exit(126);
        // An ignored signal stays ignored across execv, so the default is put back for the
        // program.
        std::signal(SIGPIPE, SIG_DFL);
        if (call.fileSizeLimit != RLIM_INFINITY) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit { call.fileSizeLimit, call.fileSizeLimit };
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (call.memoryLimit != RLIM_INFINITY) {
            rlimit limit { call.memoryLimit, call.memoryLimit };
            ::setrlimit(RLIMIT_AS, &limit);
        }
        if (call.openFilesLimit != RLIM_INFINITY) {
            rlimit limit { call.openFilesLimit, call.openFilesLimit };
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // While the parent holds the slave side, the master never reports the end and the loop would
    // not finish.
    closeFd(ptySlave);
    if (call.closeStdout || call.stdoutFile)
        closeFd(out[0]);
    int errFd = call.stderrTerminal ? ptyMaster : err[0];
    if (call.stderrTerminal)
        closeFd(err[0]);

    CliResult result;
    std::size_t fed = 0;
    // With no input the program meets end of file at once. Otherwise writes must not block: a full
    // input pipe would stop the parent from draining the outputs the program may be waiting on.
    if (call.input.empty())
        closeFd(in[1]);
    else
        ::fcntl(in[1], F_SETFL, O_NONBLOCK);
    while (in[1] >= 0 || out[0] >= 0 || errFd >= 0) {
        // poll skips negative descriptors and leaves their revents at 0.
        pollfd fds[3] = { { in[1], POLLOUT, 0 }, { out[0], POLLIN, 0 }, { errFd, POLLIN, 0 } };
        if (::poll(fds, 3, -1) < 0 && errno != EINTR)
            break;
        if (fds[0].revents) {
            ssize_t n = ::write(in[1], call.input.data() + fed, call.input.size() - fed);
            if (n > 0)
                fed += std::size_t(n);
            // With SIGPIPE ignored, a program that stops reading shows up here as EPIPE, which
            // ends the feeding without failing the call.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || fed == call.input.size())
                closeFd(in[1]);
        }
        // The limit is checked after a whole read, so out may hold more: with a limit of 10, a
        // first read of 4096 bytes is kept entire.
        if (fds[1].revents
            && (!drain(out[0], result.out)
                || result.out.size() >= call.stdoutReadBeforeClosing.value_or(SIZE_MAX)))
            closeFd(out[0]);
        if (fds[2].revents) {
            if (!drain(errFd, result.err))
                closeFd(errFd);
            else if (call.onError)
                call.onError(result.err);
        }
    }
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    // A program killed by SIGKILL (9) gives 137.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return result;
}

} // namespace quendo::testing
