// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// quendo-cli interrupted for real: SIGINT, SIGTERM and SIGHUP during a run end it at a whole
// record, with the stopped run's message, and leave no temporary; under a shell's file size
// limit the program reports the failure instead of dying of SIGXFSZ.
#include "cli_call.h"
#include "fault_env.h"
#include "reference.h"

#include <gtest/gtest.h>
#include <string_view>
#include <sys/stat.h>

using namespace quendo::faults;
using quendo::reference::firstRecords;
using quendo::reference::numberRecord;
using quendo::reference::replaceRecord;

namespace {

const std::string kEarlier = "earlier\r\n";
const std::string kLine = std::string(1022, 'x');

// The numbered records of lines of kLine, from 1 on: how many there are, or -1 when the bytes
// are anything else (a broken record above all).
long long wholeNumberedRecords(std::string_view bytes)
{
    long long count = 0;
    while (!bytes.empty()) {
        const std::string record = std::to_string(count + 1) + ":\t" + kLine + "\r\n\r\n";
        if (!bytes.starts_with(record))
            return -1;
        bytes.remove_prefix(record.size());
        ++count;
    }
    return count;
}

// The size of the largest file without a name that process pid holds open, or 0.
std::uintmax_t unnamedFileHeld(pid_t pid)
{
    std::uintmax_t largest = 0;
    std::error_code ec;
    for (const auto &entry :
        std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        struct stat st
        {
        };
        if (::stat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0)
            largest = std::max(largest, std::uintmax_t(st.st_size));
    }
    return largest;
}

// The size of the largest temporary named beside a_New.txt in folder, or 0.
std::uintmax_t namedTemporary(const std::string &folder)
{
    std::uintmax_t largest = 0;
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().filename().string().starts_with(".a_New.txt.quendo-"))
            largest = std::max(largest, std::filesystem::file_size(entry.path(), ec));
    return largest;
}

struct Interruption
{
    int signal;
    bool appends; // numbering into an earlier file, or Unix >> Windows replacing it
    bool withoutUnnamedFiles;
};

void PrintTo(const Interruption &c, std::ostream *os)
{
    *os << "signal " << c.signal << (c.appends ? ", appending" : ", replacing")
        << (c.withoutUnnamedFiles ? ", named temporary" : "");
}

class CliSignals : public ::testing::TestWithParam<Interruption>
{
};

TEST_P(CliSignals, EndTheRunAtAWholeRecordAndLeaveNoTemporary)
{
    const Interruption &c = GetParam();
    LargeFilesFolder dir(768u << 20);
    writeRepeated(dir.path("a.txt"), kLine + "\r\n", 200 * 1024);
    const std::uint64_t digest = digestOf(dir.path("a.txt"));
    const std::string destination = dir.write("a_New.txt", c.appends ? "" : kEarlier);

    // Signalled once the run has written well into its destination, long before its end.
    ChildCall call = cliCall({ c.appends ? "number" : "unix", "a.txt" }, dir.path());
    call.withoutUnnamedFiles = c.withoutUnnamedFiles;
    call.killSignal = c.signal;
    call.killWhen = [&](pid_t pid) {
        const std::uintmax_t written = c.appends ? std::filesystem::file_size(destination)
            : c.withoutUnnamedFiles              ? namedTemporary(dir.path())
                                                 : unnamedFileHeld(pid);
        return written >= (8u << 20);
    };
    const ChildResult r = runChild(call);
    ASSERT_TRUE(r.killed) << "the run ended before the signal: " << r.err;
    EXPECT_EQ(r.status, 128 + c.signal) << "ended by the signal, as a shell expects";
    EXPECT_EQ(digestOf(dir.path("a.txt")), digest);
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string> { "a.txt", "a_New.txt" }))
        << "no temporary is left";
    if (c.appends) {
        const long long records = wholeNumberedRecords(readFile(destination));
        EXPECT_GT(records, 0) << "whole records only";
        EXPECT_EQ(r.err,
            "quendo-cli: Operazione interrotta: " + std::to_string(records)
                + " linee elaborate. Il file di destinazione contiene le linee elaborate fino a "
                  "quel punto.\n");
    } else {
        EXPECT_EQ(readFile(destination), kEarlier);
        EXPECT_EQ(r.err,
            "quendo-cli: Operazione interrotta: il file di destinazione non è stato scritto.\n");
    }
}

std::string interruptionName(const ::testing::TestParamInfo<Interruption> &info)
{
    const Interruption &c = info.param;
    const char *signal = c.signal == SIGINT ? "Int" : c.signal == SIGTERM ? "Term" : "Hup";
    return std::string(signal) + (c.appends ? "Append" : "Overwrite")
        + (c.withoutUnnamedFiles ? "Named" : "");
}

INSTANTIATE_TEST_SUITE_P(Faults, CliSignals,
    ::testing::Values(Interruption { SIGINT, true, false }, Interruption { SIGTERM, true, false },
        Interruption { SIGHUP, true, false }, Interruption { SIGINT, false, false },
        Interruption { SIGTERM, false, false }, Interruption { SIGHUP, false, true },
        Interruption { SIGTERM, false, true }),
    interruptionName);

// The same ASCII text in UTF-16 LE without a mark, two bytes a character.
std::string wide(std::string_view ascii)
{
    std::string units;
    for (const char c : ascii) {
        units += c;
        units += '\0';
    }
    return units;
}

// A UTF-16 source, whose chunks its threads decode and encode themselves: a stop ends it at a
// whole record in UTF-16, as a UTF-8 one.
TEST(CliSignals, AUtf16RunEndsAtAWholeRecord)
{
    LargeFilesFolder dir(768u << 20);
    writeRepeated(dir.path("a.txt"), wide(kLine + "\r\n"), 100 * 1024);
    const std::uint64_t digest = digestOf(dir.path("a.txt"));
    const std::string destination = dir.write("a_New.txt", "");
    ChildCall call = cliCall({ "number", "a.txt" }, dir.path());
    call.killSignal = SIGINT;
    call.killWhen = [&](pid_t) { return std::filesystem::file_size(destination) >= (8u << 20); };
    const ChildResult r = runChild(call);
    ASSERT_TRUE(r.killed) << "the run ended before the signal: " << r.err;
    EXPECT_EQ(r.status, 128 + SIGINT);
    EXPECT_EQ(digestOf(dir.path("a.txt")), digest);
    const std::string written = readFile(destination);
    long long records = 0;
    for (std::string_view rest = written; !rest.empty(); ++records) {
        const std::string record = wide(std::to_string(records + 1) + ":\t" + kLine + "\r\n\r\n");
        ASSERT_TRUE(rest.starts_with(record)) << "a broken record after " << records;
        rest.remove_prefix(record.size());
    }
    EXPECT_GT(records, 0);
    EXPECT_EQ(r.err,
        "quendo-cli: Operazione interrotta: " + std::to_string(records)
            + " linee elaborate. Il file di destinazione contiene le linee elaborate fino a "
              "quel punto.\n");
}

TEST(CliFileSizeLimit, WithSigxfszAsAShellLeavesItTheFailureIsReported)
{
    TempDir dir;
    const std::string source = dir.write("a.txt", manyLines());
    for (const CliOperation &op : cliOperations()) {
        SCOPED_TRACE(op.name);
        const std::string destination = dir.write("a_New.txt", kEarlier);
        std::vector<std::string> args = op.args;
        args.push_back("a.txt");
        ChildCall call = cliCall(args, dir.path());
        call.fileSizeLimit = 1 << 20;
        call.fileSizeSignalIgnored = false;
        const ChildResult r = runChild(call);
        EXPECT_EQ(r.status, 2) << "not killed by SIGXFSZ";
        const std::string reason = "il file supera la dimensione massima consentita";
        if (op.appends) {
            const long long line = failingLine(r.err);
            EXPECT_EQ(r.err, cannotAppendLine("a_New.txt", line, reason));
            const auto record = [&](std::int64_t number, std::string_view text) {
                return op.args[0] == "number" ? numberRecord(number, text)
                                              : replaceRecord(text, "a", "<b>");
            };
            EXPECT_TRUE(readFile(destination)
                == kEarlier + firstRecords(readFile(source), line - 1, record))
                << "whole records only, up to the failing line " << line;
        } else {
            EXPECT_EQ(r.err, cannotWriteLine("a_New.txt", reason));
            EXPECT_EQ(readFile(destination), kEarlier);
        }
        EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string> { "a.txt", "a_New.txt" }));
    }
}

} // namespace

// Many sources at once: after the signal no source begins, the one under way ends as above,
// and each source done before it has its whole destination, none a temporary.
TEST(CliSignals, ABatchOfManyJobsEndsLikeOneRun)
{
    LargeFilesFolder dir(768u << 20);
    std::vector<std::string> args { "unix", "-j", "2" };
    auto small = [&](int i) {
        const std::string name = "s" + std::to_string(100 + i) + ".txt";
        dir.write(name, "s" + std::to_string(i) + "\n");
        args.push_back(name);
    };
    for (int i = 0; i < 3; ++i)
        small(i);
    writeRepeated(dir.path("a.txt"), kLine + "\n", 200 * 1024);
    args.push_back("a.txt");
    for (int i = 3; i < 40; ++i)
        small(i);

    ChildCall call = cliCall(args, dir.path());
    call.killSignal = SIGINT;
    call.killWhen = [&](pid_t pid) { return unnamedFileHeld(pid) >= (8u << 20); };
    const ChildResult r = runChild(call);
    ASSERT_TRUE(r.killed) << "the run ended before the signal: " << r.err;
    EXPECT_EQ(r.status, 128 + SIGINT);
    EXPECT_EQ(
        r.err, "quendo-cli: Operazione interrotta: il file di destinazione non è stato scritto.\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path("a_New.txt")));
    int done = 0;
    for (const std::string &entry : entriesOf(dir.path())) {
        if (entry == "a.txt" || !entry.ends_with("_New.txt"))
            continue;
        ASSERT_TRUE(entry.starts_with("s1") && entry.size() == 12) << "a temporary: " << entry;
        const int i = std::stoi(entry.substr(1, 3)) - 100;
        EXPECT_EQ(readFile(dir.path(entry)), "s" + std::to_string(i) + "\r\n\r\n") << entry;
        ++done;
    }
    EXPECT_GE(done, 3) << "the sources before the one under way are done";
    EXPECT_EQ(entriesOf(dir.path()).size(), 41u + done) << "no temporary is left";
}
