// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// quendo-cli against destinations, sources and processes that fail for real.
#include "cli_call.h"
#include "fault_env.h"
#include "reference.h"
#include "sanitizers.h"

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace quendo::faults;
using namespace quendo::reference;

namespace {

// Puts quendo-cli in front of failures that really happen: full disks, refused permissions, reads
// that break off, sources that grow and a process killed halfway. Most tests go through
// cliOperations() and check the exit status, the exact message, the source's bytes, the
// destination's bytes and the folder's listing, so that a stray temporary shows up too. What must
// survive depends on the operation: one that overwrites leaves the earlier file whole, one that
// appends keeps it and adds the complete records before the failure. Helpers here supply a failing
// descriptor, a FIFO's writer and the way back from a result to its source.
const std::string kSource = "alfa;beta\r\ngamma\ndelta\r";
// What stands in a destination before a run. Overwriting operations that fail must leave exactly
// this, and appending ones must leave it in front of whatever they added.
const std::string kEarlier = "earlier\r\n";

// Takes the left side by value, so the shared argument lists in cliOperations() are copied and not
// extended from one run to the next.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

ChildResult runCli(const std::vector<std::string> &args, const std::string &cwd = {},
    const std::vector<std::string> &prefix = {})
{
    ChildCall call = cliCall(args, cwd);
    // The prefix goes before the program's path, so it becomes the command that is started and
    // quendo-cli its argument. An empty prefix changes nothing.
    call.argv.insert(call.argv.begin(), prefix.begin(), prefix.end());
    // Small sources only: a run that goes on is one that feeds on its own output.
    call.timeout = std::chrono::seconds(10);
    return runChild(call);
}

// Every operation, run on the source a.txt in dir into a destination that cannot be written
// for reason: each says so, naming it, and nothing changes.
void expectEveryOperationRefused(const TempDir &dir, const std::string &destination,
    const std::string &reason, const std::vector<std::string> &prefix = {})
{
    const std::string source = dir.path("a.txt");
    const std::vector<std::string> before = entriesOf(dir.path());
    // Follows links, so it is false for /dev/full, a link to it, a folder and a name that does not
    // exist. Only a regular file already there has earlier content to compare after each run.
    const bool earlier = std::filesystem::is_regular_file(destination);
    for (const CliOperation &op : cliOperations()) {
        SCOPED_TRACE(op.name);
        const ChildResult r = runCli(
            op.args + std::vector<std::string> { source, "-o", destination }, dir.path(), prefix);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err,
            op.appends ? cannotAppendLine(destination, 1, reason)
                       : cannotWriteLine(destination, reason));
        EXPECT_EQ(readFile(source), kSource);
        EXPECT_EQ(entriesOf(dir.path()), before) << "no file is made or left behind";
        if (earlier) {
            EXPECT_EQ(readFile(destination), kEarlier);
        }
    }
}

// The command prefix for a run as an unprivileged user on the files in dir.
std::optional<std::vector<std::string>> unprivileged(const TempDir &dir, std::string &why)
{
    // Mode 0755 lets another user enter and list the folder but not create anything in it; tests
    // that need more open it further afterwards.
    setMode(dir.path(), 0755);
    return unprivilegedPrefix({ dir.path(), cliFolder() }, why);
}

TEST(CliDestination, AnUnwritableDestinationIsNamedAndNothingChanges)
{
    TempDir dir;
    dir.write("a.txt", kSource);
    std::filesystem::create_symlink("/dev/full", dir.path("full-link"));
    std::filesystem::create_directory(dir.path("cartella"));
    // /dev/full can be opened but answers each write with "no space left", so it tests a failure
    // that comes after the open. The link to it must be named as it was given, not by its target.
    const std::pair<std::string, std::string> places[] = {
        { "/dev/full", "spazio esaurito sul disco" },
        { dir.path("full-link"), "spazio esaurito sul disco" },
        { dir.path("manca/out.txt"), "il file o la cartella non esiste" },
        { dir.path("cartella"), "è una cartella, non un file" },
    };
    for (const auto &[destination, reason] : places) {
        SCOPED_TRACE(destination);
        expectEveryOperationRefused(dir, destination, reason);
    }
}

TEST(CliDestination, AReadOnlyDestinationIsNamedAndNothingChanges)
{
    TempDir dir;
    std::string why;
    const auto prefix = unprivileged(dir, why);
    if (!prefix)
        GTEST_SKIP() << why;
    dir.write("a.txt", kSource);
    std::filesystem::create_directory(dir.path("chiusa"));
    // Without write permission on the folder, out.txt cannot be created in it, neither as a new
    // destination nor as a file to append to.
    setMode(dir.path("chiusa"), 0555);
    setMode(dir.path(), 0755);
    expectEveryOperationRefused(dir, dir.path("chiusa/out.txt"), "permesso negato", *prefix);

    // The folder would let the file be replaced; its own permission still refuses it.
    dir.write("sola-lettura.txt", kEarlier);
    setMode(dir.path("sola-lettura.txt"), 0444);
    setMode(dir.path(), 0777);
    expectEveryOperationRefused(dir, dir.path("sola-lettura.txt"), "permesso negato", *prefix);
    setMode(dir.path("chiusa"), 0755);
}

// A file that the user may write, in a folder that he may not: the folder refuses the new
// file that would replace it, and the message names the folder, however the file is named.
TEST(CliDestination, AFolderThatRefusesTheNewFileIsNamed)
{
    TempDir dir;
    std::string why;
    const auto prefix = unprivileged(dir, why);
    if (!prefix)
        GTEST_SKIP() << why;
    dir.write("a.txt", kSource);
    std::filesystem::create_directory(dir.path("chiusa"));
    // The file has to be written before its folder is closed at mode 0555, since creating it needs
    // write permission there.
    const std::string destination = dir.write("chiusa/scrivibile.txt", kEarlier);
    setMode(destination, 0666);
    setMode(dir.path("chiusa"), 0555);
    struct Spelling
    {
        std::string cwd, given, folder;
    };
    // The folder in the message follows the spelling of the destination: a full path gives the
    // full folder, "chiusa/scrivibile.txt" gives "chiusa", and a bare file name, which has no
    // folder part, gives the full path of the working directory.
    const Spelling spellings[] = {
        { dir.path(), destination, dir.path("chiusa") },
        { dir.path(), "chiusa/scrivibile.txt", "chiusa" },
        { dir.path("chiusa"), "scrivibile.txt", dir.path("chiusa") },
    };
    const std::vector<std::string> before = entriesOf(dir.path("chiusa"));
    // The unnamed temporary, and the named one of file systems that have no unnamed files.
    for (const bool named : { false, true })
        for (const Spelling &sp : spellings) {
            for (const CliOperation &op : cliOperations()) {
                // Appending writes into the existing file, which this user may do, so the closed
                // folder does not stand in its way.
                if (op.appends)
                    continue;
                SCOPED_TRACE(sp.given + " " + op.name + (named ? ", named temporary" : ""));
                // Built by hand instead of through runCli(), because withoutUnnamedFiles has to be
                // set on the call before it runs.
                ChildCall call = cliCall(
                    op.args + std::vector<std::string> { dir.path("a.txt"), "-o", sp.given },
                    sp.cwd);
                call.argv.insert(call.argv.begin(), prefix->begin(), prefix->end());
                call.timeout = std::chrono::seconds(10);
                call.withoutUnnamedFiles = named;
                const ChildResult r = runChild(call);
                EXPECT_EQ(r.status, 2);
                EXPECT_EQ(r.err,
                    cannotWriteLine(sp.given,
                        "la cartella " + quoted(sp.folder)
                            + " non permette di creare il nuovo file che deve sostituirlo"));
                EXPECT_EQ(readFile(dir.path("a.txt")), kSource);
                EXPECT_EQ(readFile(destination), kEarlier);
                EXPECT_EQ(entriesOf(dir.path("chiusa")), before)
                    << "no file is made or left behind";
            }
        }
    // Deleting scrivibile.txt needs write permission on its folder, which an owner other than root
    // would lack while the mode is 0555.
    setMode(dir.path("chiusa"), 0755);
}

// A file that another is bound over cannot be replaced; the reason is said in Italian.
TEST(CliDestination, ABoundDestinationIsNamedAndNothingChanges)
{
    TempDir dir;
    dir.write("a.txt", kSource);
    const std::string bound = dir.write("montato.txt", kEarlier);
    // Its own text differs from that of montato.txt, so a read shows which file is met. While the
    // bind lasts, this path gives the bytes of montato.txt, which is why the check after each run
    // expects kEarlier under both names.
    const std::string destination = dir.write("sotto.txt", "sotto\r\n");
    // Declared after dir, so it is destroyed first, while the folder that holds both files still
    // exists.
    const BoundFile mount(bound, destination);
    if (!mount.mounted())
        GTEST_SKIP() << mount.why();
    for (const CliOperation &op : cliOperations()) {
        // Only an operation that puts a new file in the destination's place runs into the bind;
        // appending goes into the file that is bound there.
        if (op.appends)
            continue;
        SCOPED_TRACE(op.name);
        const ChildResult r
            = runCli(op.args + std::vector<std::string> { dir.path("a.txt"), "-o", destination });
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err,
            cannotWriteLine(destination,
                "il file è in uso dal sistema (per esempio vi è montato sopra un altro file)"));
        EXPECT_EQ(readFile(dir.path("a.txt")), kSource);
        EXPECT_EQ(readFile(destination), kEarlier);
        EXPECT_EQ(readFile(bound), kEarlier);
    }
}

// Carries the parameter only: the test below runs once for each way of running out of room, a
// small disk or a limit on file size.
class CliFillingDestination : public ::testing::TestWithParam<Filling>
{
};

TEST_P(CliFillingDestination, KeepsTheEarlierFileOrTheWholeRecordsBeforeTheFailure)
{
    TempDir dir;
    const std::string source = dir.write("a.txt", manyLines());
    const std::string content = readFile(source);
    // Stays empty for the file size limit. For the small disk it is filled after dir exists and
    // destroyed before it, so the mount point outlives the disk object.
    std::optional<SmallDisk> disk;
    std::string folder = dir.path();
    std::string reason = "il file supera la dimensione massima consentita";
    if (GetParam() == Filling::SmallDisk) {
        folder = dir.path("disco");
        // One MiB, the same room that the file size limit leaves the child below, so both
        // parameters stop the result at a like size for different reasons.
        disk.emplace(folder, std::size_t(1) << 20);
        if (!disk->mounted())
            GTEST_SKIP() << disk->why();
        reason = "spazio esaurito sul disco";
    }
    const std::string destination = folder + "/a_New.txt";
    for (const CliOperation &op : cliOperations()) {
        SCOPED_TRACE(op.name);
        // dir.write() takes a path inside the folder, so the folder and the slash are cut off,
        // leaving "a_New.txt" or "disco/a_New.txt". The file is written anew for each operation,
        // because an appending one has just added records to it.
        dir.write(destination.substr(dir.path().size() + 1), kEarlier);
        const std::vector<std::string> before = entriesOf(folder);
        ChildCall call = cliCall(op.args + std::vector<std::string> { source, "-o", destination });
        if (GetParam() == Filling::FileSizeLimit)
            call.fileSizeLimit = 1 << 20;
        const ChildResult r = runChild(call);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(readFile(source), content);
        EXPECT_EQ(entriesOf(folder), before) << "no temporary file is left";
        if (!op.appends) {
            EXPECT_EQ(r.err, cannotWriteLine(destination, reason));
            EXPECT_EQ(readFile(destination), kEarlier);
            continue;
        }
        // The line at which room runs out is not known beforehand, so it is read out of the
        // message. Building the whole message again from that number then checks all the rest of
        // its wording.
        const long long line = failingLine(r.err);
        EXPECT_EQ(r.err, cannotAppendLine(destination, line, reason));
        EXPECT_GT(line, 1) << "whole records fitted before the disk was full";
        // Only replace and the plain number operation get here, so the first argument is enough to
        // tell which record format to expect.
        const auto record = [&](std::int64_t number, std::string_view text) {
            return op.args[0] == "number" ? numberRecord(number, text)
                                          : replaceRecord(text, "a", "<b>");
        };
        EXPECT_TRUE(readFile(destination) == kEarlier + firstRecords(content, line - 1, record))
            << "the destination keeps exactly the records before line " << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, CliFillingDestination,
    ::testing::Values(Filling::SmallDisk, Filling::FileSizeLimit), fillingName);

TEST(CliSource, AMissingSourceOrAFolderIsNamedAndNothingIsWritten)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path("cartella"));
    const std::vector<std::string> before = entriesOf(dir.path());
    const std::pair<std::string, std::string> sources[] = {
        { "manca.txt", "il file o la cartella non esiste" },
        { "cartella", "è una cartella, non un file" },
    };
    for (const auto &[source, reason] : sources) {
        for (const CliOperation &op : cliOperations()) {
            SCOPED_TRACE(source + " " + op.name);
            // No -o is given, so the program picks the destination itself; an output created in
            // spite of the bad source would show in the folder's listing.
            const ChildResult r = runCli(op.args + std::vector<std::string> { source }, dir.path());
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, cannotOpenLine(source, reason));
            EXPECT_EQ(entriesOf(dir.path()), before);
        }
    }
}

TEST(CliSource, AnUnreadableSourceIsNamedAndNothingIsWritten)
{
    TempDir dir;
    std::string why;
    const auto prefix = unprivileged(dir, why);
    if (!prefix)
        GTEST_SKIP() << why;
    const std::string source = dir.write("a.txt", kSource);
    // Write permission alone, and for the owner only: the unprivileged user can find the file but
    // not open it for reading.
    setMode(source, 0200);
    // The user may create files here, so only the unreadable source can stop the run, and a
    // destination made too early would be seen.
    setMode(dir.path(), 0777);
    const std::vector<std::string> before = entriesOf(dir.path());
    for (const CliOperation &op : cliOperations()) {
        SCOPED_TRACE(op.name);
        const ChildResult r
            = runCli(op.args + std::vector<std::string> { source }, dir.path(), *prefix);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, cannotOpenLine(source, "permesso negato"));
        EXPECT_EQ(entriesOf(dir.path()), before);
        EXPECT_EQ(readFile(source), kSource);
    }
}

// A descriptor that reads bytes of this process's memory through /proc/self/mem and then
// meets a page that is not mapped, where the next read fails with EIO as a failing disk's
// would. Given to a child as its standard input, it is read from where it was put.
class FailingAfter
{
public:
    // The size is rounded up to whole pages and two more are mapped, of which the first is then
    // unmapped. With 4096-byte pages, 30 bytes need one page: three are mapped, the bytes start at
    // offset 4066 and end at 4096, where the hole begins. If the mapping fails, m_fd stays -1 and
    // rewound() reports it.
    explicit FailingAfter(std::string_view bytes)
        : m_page(std::size_t(::sysconf(_SC_PAGESIZE)))
        , m_pages((bytes.size() + m_page - 1) / m_page)
    {
        // The bytes end where an unmapped page begins, with one more page of ours after it, so
        // that nothing mapped later can fill the hole.
        void *map = ::mmap(nullptr, (m_pages + 2) * m_page, PROT_READ | PROT_WRITE,
            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED)
            return;
        m_map = static_cast<char *>(map);
        ::munmap(m_map + m_pages * m_page, m_page);
        // The bytes are pushed against the end of the last page before the hole, so that the read
        // after the last byte is the one that fails. Placed at the start of the page, they would
        // be followed by zero bytes that read well.
        m_start = m_map + m_pages * m_page - bytes.size();
        std::memcpy(m_start, bytes.data(), bytes.size());
        m_fd = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    }
    ~FailingAfter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // Two pieces, because the constructor already gave back the page between them.
        if (m_map) {
            ::munmap(m_map, m_pages * m_page);
            ::munmap(m_map + (m_pages + 1) * m_page, m_page);
        }
    }
    // A copy would unmap the same pages and close the same descriptor a second time.
    FailingAfter(const FailingAfter &) = delete;
    FailingAfter &operator=(const FailingAfter &) = delete;

    // The descriptor at the first byte; -1 where the memory cannot be read so.
    int rewound() const
    {
        // In /proc/self/mem the file offset is the memory address, so seeking to m_start makes the
        // next read begin at the first byte. A child that inherits the descriptor shares this
        // offset and moves it by reading, so each run needs a fresh call.
        if (m_fd < 0
            || ::lseek(m_fd, off_t(reinterpret_cast<std::uintptr_t>(m_start)), SEEK_SET) < 0)
            return -1;
        return m_fd;
    }

private:
    // Must stay declared before m_pages, whose initializer divides by it: members are initialized
    // in the order of their declarations.
    std::size_t m_page;
    std::size_t m_pages;
    char *m_map = nullptr;
    char *m_start = nullptr;
    int m_fd = -1;
};

TEST(CliSource, AReadThatFailsAfterTheSourceOpenedIsNamedAndOnlyWholeRecordsAreKept)
{
    TempDir dir;
    const std::string destination = dir.path("out.txt");
    // Whole lines, then one that the failure cuts short; the long one is written out in part
    // before the failure comes.
    const FailingAfter memory(kSource + "epsilon");
    // Three MiB without a line end, after whole lines. An appending operation must take back the
    // part of this record that it had written already.
    const FailingAfter longLine(kSource + std::string(3u << 20, 'x'));
    ASSERT_GE(memory.rewound(), 0)
        << "this process's memory cannot be read: " << std::strerror(errno);
    const int writeOnly = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writeOnly, 0);
    struct Failing
    {
        const char *name;
        std::string source; // as named on the command line
        // A function rather than a number, so that the descriptor is rewound anew before each
        // operation instead of once for the table.
        std::function<int()> input; // the standard input, or -1
        std::string shown;
        std::string reason;
        std::string wholeLines; // the lines read before the failure
    };
    const std::string eio = "errore di lettura o scrittura sul dispositivo";
    // In the first case the child opens its own /proc/self/mem, whose offset 0 is an unmapped
    // address, so the very first read fails. The write-only descriptor is open but refuses reads,
    // which is reported as a different reason.
    const Failing sources[] = {
        { "memory read from its unmapped start", "/proc/self/mem", [] { return -1; },
            "/proc/self/mem", eio, "" },
        { "standard input open for writing only", "-", [&] { return writeOnly; },
            "ingresso standard", "il file non è aperto per questa operazione", "" },
        { "standard input failing after some lines", "-", [&] { return memory.rewound(); },
            "ingresso standard", eio, kSource },
        { "standard input failing within a long line", "-", [&] { return longLine.rewound(); },
            "ingresso standard", eio, kSource },
    };
    for (const Failing &failing : sources) {
        for (const CliOperation &op : cliOperations()) {
            SCOPED_TRACE(std::string(failing.name) + ", " + op.name);
            dir.write("out.txt", kEarlier);
            const std::vector<std::string> before = entriesOf(dir.path());
            ChildCall call
                = cliCall(op.args + std::vector<std::string> { failing.source, "-o", destination });
            call.stdinFd = failing.input();
            call.timeout = std::chrono::seconds(10);
            const ChildResult r = runChild(call);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, cannotReadLine(failing.shown, failing.reason, op.appends));
            EXPECT_EQ(entriesOf(dir.path()), before) << "no temporary file is left";
            std::string kept = kEarlier;
            // Only lines that were ended before the failure leave records. For kSource, number
            // adds record 1 for "alfa;beta" and record 2 for "gamma", LF, "delta", as an LF alone
            // ends no line; "epsilon" and the long line must leave no trace. With no whole lines,
            // nothing is added.
            if (op.appends)
                kept += op.args[0] == "number" ? numberLines(failing.wholeLines)
                                               : findReplace(failing.wholeLines, "a", "<b>");
            EXPECT_EQ(readFile(destination), kept);
        }
    }
    ::close(writeOnly);
}

// Writes bytes into a FIFO from a thread, giving up once told to stop.
class FifoWriter
{
public:
    // Opening for reading and writing does not wait for a reader on Linux, so the constructor
    // returns before the child has opened its end. The thread starts in the last initializer, once
    // the members it uses are ready.
    FifoWriter(const std::string &path, std::string bytes)
        : m_fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC))
        , m_bytes(std::move(bytes))
        , m_thread([this] { run(); })
    {
    }
    ~FifoWriter()
    {
        // The flag comes before the join: if the reader has gone away without taking all the
        // bytes, the thread would otherwise keep waiting for room in the pipe and the join would
        // not return.
        m_stop = true;
        m_thread.join();
    }

private:
    void run()
    {
        std::size_t done = 0;
        // A failed open leaves m_fd negative and the loop is skipped, so the thread still ends and
        // can be joined.
        while (m_fd >= 0 && done < m_bytes.size() && !m_stop) {
            pollfd p { m_fd, POLLOUT, 0 };
            // Waits at most 10 ms at a time, so a full pipe does not keep the thread from seeing
            // m_stop.
            if (::poll(&p, 1, 10) <= 0)
                continue;
            // The descriptor does not block, so a write may take only part of the rest or fail for
            // want of room; done moves on by what was taken, and the loop tries again.
            const ssize_t n = ::write(m_fd, m_bytes.data() + done, m_bytes.size() - done);
            if (n > 0)
                done += std::size_t(n);
        }
        // Closing is the end of the source for its reader.
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int m_fd;
    std::string m_bytes;
    std::atomic<bool> m_stop { false };
    // Has to stay the last member, because run() uses the other three as soon as the thread is
    // constructed.
    std::thread m_thread;
};

TEST(CliSource, AFifoIsReadToItsWritersEndAndWithoutOneIsEmpty)
{
    TempDir dir;
    const std::string fifo = dir.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string out = dir.path("out.txt");

    // Without a writer there is nothing to read: the source is empty and the run ends.
    ChildCall call = cliCall({ "unix", fifo, "-o", out });
    call.timeout = std::chrono::seconds(20);
    ChildResult r = runChild(call);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0) << r.err;
    // An empty source still gives the closing CR LF with unix, whereas number, which has no line
    // to write, makes no file at all.
    EXPECT_EQ(readFile(out), "\r\n");
    std::filesystem::remove(out);
    call = cliCall({ "number", fifo, "-o", out });
    call.timeout = std::chrono::seconds(20);
    r = runChild(call);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Linee analizzate: 0\n");
    EXPECT_FALSE(fileExists(out));

    // These lines come to 2,288,890 bytes, far more than a pipe's usual 64 KiB, so the writer
    // cannot finish and close before the child has started reading.
    std::string payload;
    for (int i = 0; i < 200000; ++i)
        payload += "dato " + std::to_string(i) + "\n";
    {
        // The inner block ends the writer, and joins its thread, before the results are looked at.
        FifoWriter writer(fifo, payload);
        call = cliCall({ "unix", fifo, "-o", out });
        call.timeout = std::chrono::seconds(20);
        r = runChild(call);
    }
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0) << r.err;
    Bytes expected;
    unixToWindows(payload, expected);
    EXPECT_TRUE(readFile(out) == expected.text);
}

// The source whose conversion a destination is, told back from the destination's bytes.
std::optional<std::string> unixSourceOf(std::string_view out)
{
    // The conversion closes its output with one CR LF that is not in the source; it is required
    // here and then taken off.
    if (!out.ends_with("\r\n"))
        return std::nullopt;
    out.remove_suffix(2);
    std::string in;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Reached only by an LF with no CR before it, since the branch below steps over the LF of
        // a pair. The conversion writes no such LF, so these bytes are not a result of it.
        if (out[i] == '\n')
            return std::nullopt;
        // A CR LF pair goes back to a single LF, and any other CR stands for itself. A source line
        // "x", CR, LF was written as "x", CR, CR, LF and so comes back unchanged.
        if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n')
            ++i;
        in += out[i];
    }
    return in;
}

// Undoes the numbering record by record: number, colon, TAB, the text, then two CR LF. Two records
// holding "ab" and "c" give "ab", CR LF, "c". The texts must hold no CR, as the first one found is
// taken for the end of the record, and the last line comes back without its line end. Wrong or
// missing numbers give nullopt.
std::optional<std::string> numberSourceOf(std::string_view out)
{
    std::string in;
    for (long long n = 1; !out.empty(); ++n) {
        const std::string label = std::to_string(n) + ":\t";
        const std::size_t end = out.find('\r');
        if (!out.starts_with(label) || end == std::string_view::npos
            || out.substr(end, 4) != "\r\n\r\n")
            return std::nullopt;
        if (n > 1)
            in += "\r\n";
        in += out.substr(label.size(), end - label.size());
        out.remove_prefix(end + 4);
    }
    return in;
}

TEST(CliSource, ASourceGrowingWhileItIsReadGivesTheResultOfAPrefix)
{
    const std::string line = std::string(62, 'x') + "\r\n";
    // As long as the original line, 64 bytes, but of another letter, so lines added during the run
    // can be told from those there at the start.
    const std::string added = std::string(62, 'y') + "\r\n";
    struct Run
    {
        const char *operation;
        std::function<std::optional<std::string>(std::string_view)> sourceOf;
        std::function<void(std::string_view, Sink &)> reference;
    };
    const Run runs[] = {
        { "unix", unixSourceOf, [](std::string_view in, Sink &out) { unixToWindows(in, out); } },
        { "number", numberSourceOf, [](std::string_view in, Sink &out) { numberLines(in, out); } },
    };
    for (const Run &run : runs) {
        SCOPED_TRACE(run.operation);
        LargeFilesFolder dir(256u << 20);
        // The sanitizers' build takes the same paths through a tenth of the bytes.
        const std::size_t lines = 512 * 1024 / (kUnderAddressSanitizer ? 10 : 1);
        const std::string source = dir.path("a.txt");
        writeRepeated(source, line, lines);
        std::atomic<bool> ended { false };
        // Adds up to as many lines again as the file began with, in blocks of 1024 lines or 64
        // KiB, and stops early once the child has ended.
        std::thread appender([&] {
            std::string block;
            for (int i = 0; i < 1024; ++i)
                block += added;
            const int fd = ::open(source.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            // Slower than the reader, so that it catches up and meets an end that then moves.
            for (std::size_t i = 0; i < lines / 1024 && !ended; ++i) {
                if (::write(fd, block.data(), block.size()) < 0)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ::close(fd);
        });
        ChildCall call = cliCall({ run.operation, source, "-o", dir.path("out.txt"), "-q" });
        const ChildResult r = runChild(call);
        // Set before the join so that the thread stops at its next turn. The join in turn has to
        // precede both the ASSERT below, which may leave the test while a thread that is still
        // joinable would end the whole process, and the reading of the file, which must have
        // stopped growing.
        ended = true;
        appender.join();
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(r.status, 0) << r.err;

        const std::string grown = readFile(source);
        const std::string out = readFile(dir.path("out.txt"));
        const std::optional<std::string> prefix = run.sourceOf(out);
        ASSERT_TRUE(prefix) << "the destination is the result of a source";
        // The 2 makes up for the last line's CR LF, which numberSourceOf() cannot give back.
        EXPECT_GE(prefix->size() + 2, lines * line.size()) << "everything there at the start";
        EXPECT_TRUE(grown.starts_with(*prefix)) << "the source read is a prefix of the file";
        Bytes expected;
        run.reference(*prefix, expected);
        // Converting the recovered prefix again must give every byte of the destination, so
        // anything that the way back let through by mistake is caught here.
        EXPECT_TRUE(expected.text == out);
    }
}

TEST(CliIdentity, TheSourceUnderAnyNameIsRefusedAsDestination)
{
    TempDir dir;
    const std::string source = dir.write("a.txt", kSource);
    std::filesystem::create_directory(dir.path("sub"));
    std::filesystem::create_symlink("a.txt", dir.path("link.txt"));
    // A hard link has a path of its own and is no link to follow, so comparing resolved names
    // would not find it; only the identity of the file itself does.
    std::filesystem::create_hard_link(source, dir.path("hard.txt"));
    const std::vector<std::string> before = entriesOf(dir.path());
    const std::pair<std::string, std::string> names[] = {
        { "a.txt", source },
        { source, "./a.txt" },
        { "a.txt", "sub/../a.txt" },
        { "a.txt", "link.txt" },
        { "link.txt", "a.txt" },
        { "a.txt", "hard.txt" },
    };
    for (const auto &[from, to] : names) {
        for (const CliOperation &op : cliOperations()) {
            SCOPED_TRACE(from + " -> " + to + " " + op.name);
            const ChildResult r
                = runCli(op.args + std::vector<std::string> { from, "-o", to }, dir.path());
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err,
                "quendo-cli: Il file di destinazione " + quoted(to)
                    + " è il file di origine stesso: indicare un altro file di destinazione "
                      "con -o.\n");
            EXPECT_EQ(readFile(source), kSource);
            // The links are in this listing too, so a link that was removed or a temporary left
            // behind would be noticed.
            EXPECT_EQ(entriesOf(dir.path()), before);
        }
    }
}

// The size of the largest file without a name that process pid holds open, or 0.
std::uintmax_t unnamedFileHeld(pid_t pid)
{
    std::uintmax_t largest = 0;
    std::error_code ec;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    // With an error code, a process that has already gone gives an empty loop and the result 0
    // instead of an exception.
    for (const auto &entry : std::filesystem::directory_iterator(fds, ec)) {
        struct stat st
        {
        };
        // stat() follows the /proc entry to the open file itself. A link count of 0 means that no
        // folder names it, as with a temporary that has not been given its name yet.
        if (::stat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0)
            largest = std::max(largest, std::uintmax_t(st.st_size));
    }
    return largest;
}

TEST(CliProcess, AKilledOverwriteLeavesTheEarlierFileAndNoTemporary)
{
    LargeFilesFolder dir(512u << 20);
    const std::string source = dir.path("a.txt");
    // 204,800 lines of 1024 bytes make 200 MiB, which leaves a wide margin after the 8 MiB at
    // which the process is killed.
    writeRepeated(source, std::string(1023, 'x') + "\n", 200 * 1024);
    const std::uint64_t digest = digestOf(source);
    dir.write("a_New.txt", kEarlier);

    // Killed once its temporary has taken part of the result, well before the end.
    ChildCall call = cliCall({ "unix", "a.txt" }, dir.path());
    call.killWhen = [&](pid_t pid) { return unnamedFileHeld(pid) >= (8u << 20); };
    const ChildResult killed = runChild(call);
    // If the run got to its end, the checks below would say nothing about an interrupted one, so
    // the test stops here.
    ASSERT_TRUE(killed.killed) << "the run ended before it could be killed: " << killed.err;
    EXPECT_EQ(killed.status, 128 + SIGKILL);
    EXPECT_EQ(readFile(dir.path("a_New.txt")), kEarlier);
    EXPECT_EQ(digestOf(source), digest);
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string> { "a.txt", "a_New.txt" }))
        << "the temporary went with the process";

    std::filesystem::remove(source);
    // A second run under the same names shows that the killed one left nothing in the way: the
    // earlier destination is now replaced in the usual manner.
    dir.write("a.txt", "nuovo\n");
    const ChildResult next = runChild(cliCall({ "unix", "a.txt" }, dir.path()));
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(readFile(dir.path("a_New.txt")), "nuovo\r\n\r\n");
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string> { "a.txt", "a_New.txt" }));
}

TEST(CliMemory, AOneGigabyteLineIsWorkedThroughInTwoHundredMegabytes)
{
    if (kUnderAddressSanitizer)
        GTEST_SKIP() << "an address-space limit leaves no room for the sanitizer's shadow memory";
    // Room for one result of a gigabyte and a little more, so the first output has to go before
    // the second is written.
    LargeFilesFolder dir((1u << 30) + (64u << 20));
    // Sparse: a gigabyte of NUL bytes that takes no room until it is converted.
    const std::string source = dir.write("a.txt", "");
    const std::uintmax_t size = std::uintmax_t(1) << 30;
    std::filesystem::resize_file(source, size);
    const std::uint64_t digest = digestOf(source);
    // The line holds only NUL bytes, so "ab" is not found and replace must copy it as it is; both
    // runs therefore give the source followed by CR LF.
    for (const std::vector<std::string> &args :
        { std::vector<std::string> { "unix" }, { "replace", "-f", "ab", "-r", "x", "-q" } }) {
        SCOPED_TRACE(args[0]);
        const std::string out = dir.path("out.txt");
        ChildCall call = cliCall(args + std::vector<std::string> { source, "-o", out });
        // A fifth of the line's size, so a program that held the whole line in memory would fail.
        call.memoryLimit = 200u << 20;
        const ChildResult r = runChild(call);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(std::filesystem::file_size(out), size + 2);
        std::ifstream in(out, std::ios::binary);
        // Looks at the first, middle and last byte instead of the whole gigabyte. Reading the last
        // one leaves the stream at offset size, just where the two bytes of the line end are read
        // next.
        for (const std::uintmax_t at : { std::uintmax_t(0), size / 2, size - 1 }) {
            in.seekg(std::streamoff(at));
            EXPECT_EQ(in.get(), 0) << "at " << at;
        }
        std::string end(2, '?');
        in.read(end.data(), 2);
        EXPECT_EQ(end, "\r\n");
        // Frees the room for the next result, and keeps replace, which appends, from adding to the
        // output of unix.
        std::filesystem::remove(out);
    }
    EXPECT_EQ(digestOf(source), digest);
}

} // namespace
