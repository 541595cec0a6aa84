// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// quendo-cli started with its standard input or output closed: no file it opens takes their
// place, and a closed stream named as source or destination is refused. A destination that
// names an open descriptor is written as that stream.
#include "cli_call.h"
#include "fault_env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quendo::faults;

namespace {

const std::string kEarlier = "earlier\r\n";

TEST(CliDescriptors, ClosedStandardStreamsAreNeitherReadNorReplacedByFiles)
{
    struct Case
    {
        const char *what;
        bool stdinClosed;
        std::vector<std::string> args;
        int status;
        std::string err;
        std::string out; // out.txt afterwards
    };
    const std::string closedReason = "il file non è aperto per questa operazione";
    const Case cases[] = {
        { "closed input as source", true, { "unix", "-", "-o", "out.txt" }, 2,
            cannotOpenLine("ingresso standard", closedReason), kEarlier },
        { "closed input, appending", true, { "number", "-", "-o", "out.txt" }, 2,
            cannotOpenLine("ingresso standard", closedReason), kEarlier },
        { "closed input, a file as source", true, { "unix", "a.txt", "-o", "out.txt" }, 0, "",
            "alfa\r\n\r\n" },
        { "closed output as destination", false, { "unix", "a.txt", "-o", "-" }, 2,
            "quendo-cli: Impossibile scrivere sull'uscita standard: " + closedReason + ".\n",
            kEarlier },
        { "closed output, a file as destination", false, { "unix", "a.txt", "-o", "out.txt" }, 0,
            "", "alfa\r\n\r\n" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("a.txt", "alfa\n");
        dir.write("out.txt", kEarlier);
        ChildCall call = cliCall(c.args, dir.path());
        if (c.stdinClosed)
            call.stdinPath.clear();
        else
            call.stdoutClosed = true;
        call.timeout = std::chrono::seconds(10);
        const ChildResult r = runChild(call);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(readFile(dir.path("out.txt")), c.out);
        EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string> { "a.txt", "out.txt" }));
    }
}

} // namespace

// A destination that names one of the program's open descriptors is that stream, written as
// "-o -" writes the standard output: a file behind it keeps its earlier lines and its inode, a
// pipe gets the bytes, and a stream that was closed at the start is refused.
TEST(CliDescriptors, ADestinationThatNamesAnOpenDescriptorIsThatStream)
{
    struct Case
    {
        const char *what;
        std::string shell; // after the program and its operation, as a shell runs it
        int status;
        std::string err;
        std::string log; // log.txt afterwards
        std::string out; // the standard output, where the command leaves it to the test
    };
    const std::string result = "alfa\r\nbeta\r\n\r\n";
    const std::string numbered = "1:\talfa\nbeta\n\r\n\r\n"; // an LF alone ends no line
    const std::string source = "alfa\nbeta\n";
    const Case cases[] = {
        { "/dev/stdout appended to", "unix a.txt -o /dev/stdout >> log.txt", 0, "",
            kEarlier + result, "" },
        { "/dev/stdout written over", "unix a.txt -o /dev/stdout > log.txt", 0, "", result, "" },
        { "/dev/stderr", "unix a.txt -o /dev/stderr 2>> log.txt", 0, "", kEarlier + result, "" },
        { "/dev/fd/3", "unix a.txt -o /dev/fd/3 3>> log.txt", 0, "", kEarlier + result, "" },
        { "/proc/self/fd/1", "fixlen -n 5 a.txt -o /proc/self/fd/1 >> log.txt", 0, "",
            kEarlier + "\r\nalfa\r\n bet\r\na \r\n", "" },
        { "a link to /dev/stdout", "unix a.txt -o uscita >> log.txt", 0, "", kEarlier + result,
            "" },
        { "/dev/stdout, appending lines", "number a.txt -o /dev/stdout >> log.txt", 0,
            "Linee analizzate: 1\n", kEarlier + numbered, "" },
        { "/dev/stdout, --truncate", "number --truncate a.txt -o /dev/stdout >> log.txt", 0,
            "Linee analizzate: 1\n", kEarlier + numbered, "" },
        { "/dev/stdout into a pipe", "unix a.txt -o /dev/stdout | cat", 0, "", kEarlier, result },
        { "/dev/stdout that is the source", "unix a.txt -o /dev/stdout >> a.txt", 2,
            "quendo-cli: Il file di destinazione «/dev/stdout» è il file di origine stesso: "
            "indicare un altro file di destinazione con -o.\n",
            kEarlier, "" },
        { "the standard input and output one file", "unix - -o - < a.txt >> a.txt", 2,
            "quendo-cli: Il file di destinazione «-» è il file di origine stesso: indicare un "
            "altro file di destinazione con -o.\n",
            kEarlier, "" },
        { "/dev/stdout the file of the standard input", "unix - -o /dev/stdout < a.txt >> a.txt", 2,
            "quendo-cli: Il file di destinazione «/dev/stdout» è il file di origine stesso: "
            "indicare un altro file di destinazione con -o.\n",
            kEarlier, "" },
        { "/dev/stdout closed", "unix a.txt -o /dev/stdout >&-", 2,
            "quendo-cli: Impossibile scrivere sull'uscita standard: il file non è aperto per "
            "questa operazione.\n",
            kEarlier, "" },
        // Its message goes where the closed standard error went.
        { "/dev/stderr closed", "unix a.txt -o /dev/stderr 2>&-", 2, "", kEarlier, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("a.txt", source);
        const std::string log = dir.write("log.txt", kEarlier);
        ::symlink("/dev/stdout", dir.path("uscita").c_str());
        struct stat before
        {
        };
        ::stat(log.c_str(), &before);
        ChildCall call;
        call.argv = { "/bin/sh", "-c", "exec \"$0\" " + c.shell, QUENDO_CLI_PATH };
        call.cwd = dir.path();
        call.timeout = std::chrono::seconds(10);
        const ChildResult r = runChild(call);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(readFile(log), c.log);
        struct stat after
        {
        };
        ::stat(log.c_str(), &after);
        EXPECT_EQ(after.st_ino, before.st_ino) << "log.txt was replaced by a new file";
        EXPECT_EQ(readFile(dir.path("a.txt")), source);
        EXPECT_EQ(
            entriesOf(dir.path()), (std::vector<std::string> { "a.txt", "log.txt", "uscita" }));
    }
}
