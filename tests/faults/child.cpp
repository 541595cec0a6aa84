// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "child.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quendo::faults {
namespace {

// Reads what is there; false once the other end is closed.
bool drain(int fd, std::string &into)
{
    // One read for each call, so neither pipe can keep runChild from serving the other; what is
    // left makes the next poll return at once.
    char buffer[65536];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, std::size_t(n));
        return true;
    }
    // Zero bytes mean end of file. An interrupted or empty read must not count as the end, or the
    // caller would close the pipe and lose the remaining output; other errors do end it.
    return n < 0 && (errno == EINTR || errno == EAGAIN);
}

const char *setprivPath()
{
    // The first executable path wins. The results are string literals, so the pointer stays valid
    // after the return.
    for (const char *path : { "/usr/bin/setpriv", "/bin/setpriv" })
        if (::access(path, X_OK) == 0)
            return path;
    return nullptr;
}

// Makes the kernel answer every open of an unnamed file with EOPNOTSUPP, as a file system
// without them does. False where it cannot be arranged.
bool refuseUnnamedFiles()
{
#if defined(__x86_64__)
    constexpr std::uint32_t arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr std::uint32_t arch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    // O_TMPFILE includes the O_DIRECTORY bit, and the filter's JSET matches on a single common
    // bit. Left in, it would refuse ordinary opens of directories too.
    constexpr std::uint32_t unnamed = O_TMPFILE & ~O_DIRECTORY;
    // The architecture is tested first because system call numbers depend on it. A jump counts the
    // instructions to skip: a call other than openat skips 3 and lands on the last ALLOW. For
    // openat the low word of the third argument, the flags, is loaded; the unnamed bit leads to
    // EOPNOTSUPP, its absence skips 1 to ALLOW.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(
            BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args) + 2 * sizeof(std::uint64_t)),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, unnamed, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program { static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter };
    // Without no_new_privs an unprivileged process may not install a filter, so it comes first.
    // Both settings survive execv and cannot be undone, hence they belong in the child only.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

} // namespace

// Forks, arranges the child between fork and execv, then collects its output until both pipes end.
// Failures to make the pipes or fork throw; a failed arrangement shows up as status 124 (filter),
// 125 (standard input), 126 (folder) or 127 (execv).
ChildResult runChild(const ChildCall &call)
{
    // execv wants writable char pointers, so they point into this copy, which must not change
    // afterwards. Building it before the fork spares the child the allocations.
    std::vector<std::string> args = call.argv;
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    // execv finds the end of the arguments by this null.
    argv.push_back(nullptr);

    // O_CLOEXEC drops the original pipe ends at execv, while the copies made by dup2 stay open.
    // With standard output closed, this is what lets the parent see its end.
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork");
    if (pid == 0) {
        if (call.stdinFd < 0 && call.stdinPath.empty()) {
            ::close(STDIN_FILENO);
        } else {
            // Opening a FIFO without a writer would block here; with O_NONBLOCK it returns at
            // once.
            const int in = call.stdinFd >= 0
                ? call.stdinFd
                : ::open(call.stdinPath.c_str(), O_RDONLY | O_NONBLOCK);
            if (in < 0)
                ::_exit(125);
            // The program should meet an ordinary blocking input. A descriptor passed by the
            // caller keeps its flags, which are shared with the parent.
            if (call.stdinFd < 0)
                ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK);
            ::dup2(in, STDIN_FILENO);
        }
        if (call.stdoutClosed)
            ::close(STDOUT_FILENO);
        else
            ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        // Comes after stdinPath is opened, so a relative stdinPath starts from the test's folder,
        // but a relative argv[0] from cwd.
        if (!call.cwd.empty() && ::chdir(call.cwd.c_str()) != 0)
            ::_exit(126);
        // An ignored signal stays ignored across execv, so a disposition set in the test would
        // reach the program.
        std::signal(SIGPIPE, SIG_DFL);
        if (call.fileSizeLimit != RLIM_INFINITY) {
            if (call.fileSizeSignalIgnored)
                std::signal(SIGXFSZ, SIG_IGN);
            // The soft and hard limits are equal, so an unprivileged program cannot raise its own.
            const rlimit limit { call.fileSizeLimit, call.fileSizeLimit };
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (call.memoryLimit != RLIM_INFINITY) {
            const rlimit limit { call.memoryLimit, call.memoryLimit };
            ::setrlimit(RLIMIT_AS, &limit);
        }
        // The limit bounds descriptor numbers: 6 leaves at most 3, 4 and 5 beside the standard
        // three. It is set after the redirections, which need higher numbers.
        if (call.openFilesLimit != RLIM_INFINITY) {
            const rlimit limit { call.openFilesLimit, call.openFilesLimit };
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        if (call.withoutUnnamedFiles && !refuseUnnamedFiles())
            ::_exit(124);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);

    ChildResult result;
    result.pid = pid;
    const auto deadline = std::chrono::steady_clock::now() + call.timeout;
    int fds[2] = { out[0], err[0] };
    // Ends when both pipes reach end of file, not when the child exits.
    while (fds[0] >= 0 || fds[1] >= 0) {
        pollfd polled[2] = { { fds[0], POLLIN, 0 }, { fds[1], POLLIN, 0 } };
        // Waits 1 ms when killWhen has to be asked often, otherwise 50 ms, which is enough to
        // notice the deadline.
        if (::poll(polled, 2, call.killWhen ? 1 : 50) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            // Tests the whole of revents, because a hangup without data arrives as POLLHUP and not
            // as POLLIN.
            if (polled[i].revents && !drain(fds[i], i == 0 ? result.out : result.err)) {
                ::close(fds[i]);
                // poll skips negative descriptors, so the other pipe can go on alone.
                fds[i] = -1;
            }
        }
        if (result.timedOut)
            continue;
        // A signal that the child catches still leaves the deadline to end it.
        if (!result.killed && call.killWhen && call.killWhen(pid)) {
            // Set before the signal goes out, so killWhen is not asked again. The pid cannot
            // belong to another process yet, because the child is reaped only after the loop.
            result.killed = true;
            ::kill(pid, call.killSignal);
        } else if (std::chrono::steady_clock::now() > deadline) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
        }
    }
    // Waiting before the pipes are drained could hang: a child blocked on a full pipe would never
    // exit.
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    // A child ended by SIGKILL, signal 9, gives 137.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return result;
}

std::optional<std::vector<std::string>> unprivilegedPrefix(
    const std::vector<std::string> &folders, std::string &why)
{
    if (::geteuid() != 0)
        return std::vector<std::string> {};
    const char *setpriv = setprivPath();
    if (!setpriv) {
        why = "setpriv is not installed, and root is not refused by permissions";
        return std::nullopt;
    }
    // Each folder given and every one above it must let that user pass.
    for (const std::string &folder : folders) {
        // Goes up one folder at a time: "/tmp/a", then "/tmp", then the empty string that ends the
        // loop.
        for (std::string path = folder; !path.empty();) {
            struct stat st
            {
            };
            // The permission for others is the one checked, since the prefix switches to another
            // user and group and clears the rest. A folder that stat cannot read is refused
            // likewise.
            if (::stat(path.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) {
                why = path + " cannot be passed by an unprivileged user";
                return std::nullopt;
            }
            const std::size_t slash = path.find_last_of('/');
            path.resize(slash == std::string::npos ? 0 : slash);
        }
    }
    std::vector<std::string> prefix
        = { setpriv, "--reuid=65534", "--regid=65534", "--clear-groups" };
    // Having setpriv does not mean that this process may change its ids, so a harmless command is
    // tried with the same prefix first.
    ChildCall probe;
    probe.argv = prefix;
    probe.argv.push_back("/bin/true");
    if (runChild(probe).status != 0) {
        why = "setpriv cannot change to an unprivileged user here";
        return std::nullopt;
    }
    return prefix;
}

} // namespace quendo::faults
