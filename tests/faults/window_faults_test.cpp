// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's logic against destinations and sources that fail for real.
#include "address_space_limit.h"
#include "child.h"
#include "fault_env.h"
#include "reference.h"
#include "window_fixture.h"

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/resource.h>

using namespace quendo;
using namespace quendo::faults;
using namespace quendo::reference;
using quendo::testing::WindowTest;

namespace {

// The 23 bytes hold a CR LF pair, a bare LF and a final bare CR, together with a semicolon and
// several letters a, so each operation in the table has something to act on.
const std::string kSource = "alfa;beta\r\ngamma\ndelta\r";
// Put in the destination before a run. A test that finds exactly these bytes afterwards knows that
// the failed run neither truncated nor extended the file.
const std::string kEarlier = "earlier\r\n";

// One command of the window, joined to what it needs to run and to an independent way of computing
// its right result. The tests loop over these, so a failure is checked against each operation
// under the same conditions.
struct WindowOperation
{
    const char *name; // as the probe takes it
    Command command;
    // In the order in which the window asks for them. The same strings become the last arguments
    // of the probe when the run happens in a child process.
    std::vector<std::string> answers;
    // Decides what a failure may leave behind. When true, the records go after what the
    // destination already holds, and those written before the failure stay; when false, the
    // destination is either replaced whole or left as it was.
    bool appends;
    // Writes the expected bytes for a source into a sink, so a test can compare the destination
    // with a result that the window did not compute.
    std::function<void(std::string_view, Sink &)> reference;
    // The summary that a line-wise run ends with, for a source.
    std::function<std::int64_t(std::string_view)> counted;
};

// The table is built on the first call and then shared. Its order matters in two places: the
// unreadable-source test takes entry 0 because that one needs no answers, and WindowOutOfMemory
// uses the indexes as its parameters.
const std::vector<WindowOperation> &windowOperations()
{
    // Each reference lambda repeats by hand the values in answers, such as 7 or "a" and "<b>", and
    // recordOf() repeats the last two. Change them together, or the expected bytes will belong to
    // another run. An empty counted means that a successful run shows no message.
    static const std::vector<WindowOperation> ops = {
        { "unix", Operation::Unix, {}, false,
            [](std::string_view in, Sink &out) { unixToWindows(in, out); }, {} },
        { "ascii", Operation::Ascii, { ";" }, false,
            [](std::string_view in, Sink &out) { terminatorToLineEnd(in, ';', out); }, {} },
        { "fixlen", Operation::FixLen, { "7" }, false,
            [](std::string_view in, Sink &out) { fixedLength(in, 7, out); }, {} },
        { "replace", Operation::FindReplace, { "a", "<b>" }, true,
            [](std::string_view in, Sink &out) { findReplace(in, "a", "<b>", out); },
            [](std::string_view in) { return linesFound(in, "a"); } },
        { "number", Operation::NumberLines, {}, true,
            [](std::string_view in, Sink &out) { numberLines(in, out); }, lineCount },
    };
    return ops;
}

// The bytes that an appending operation writes for one source line; number counts from 1 and
// matters only for NumberLines. Any other command is treated as the replacement of "a" by "<b>",
// so it must not be called for the operations that do not append.
std::string recordOf(const WindowOperation &op, std::int64_t number, std::string_view line)
{
    return op.command == Operation::NumberLines ? numberRecord(number, line)
                                                : replaceRecord(line, "a", "<b>");
}

// How many records of the source's first lines follow earlier in got, when got is exactly
// earlier and those records; -1 otherwise.
std::int64_t wholeRecordsAfter(const std::string &got, const std::string &earlier,
    const WindowOperation &op, std::string_view source)
{
    // A destination that lost or changed its earlier content is reported as -1, which keeps it
    // apart from 0, the result when earlier is intact and no record follows it.
    if (!got.starts_with(earlier))
        return -1;
    std::size_t at = earlier.size();
    std::int64_t records = 0;
    bool matching = true;
    // Rebuilds each record and compares it at the current position, stopping at the first
    // difference or at the end of got. For "earlier\r\n" followed by two full records it returns
    // 2; if the second is cut short, the comparison fails and the result is -1.
    forEachLine(source, [&](std::string_view line) {
        if (!matching || at == got.size())
            return;
        const std::string record = recordOf(op, records + 1, line);
        matching = got.compare(at, record.size(), record) == 0;
        // Moving on after a mismatch does no harm: matching is then false, so later lines return
        // early and at is never used to index got beyond its end.
        at += record.size();
        records += matching;
    });
    // The position must also have reached the end of got, so bytes left over after the last source
    // line give -1 too.
    return matching && at == got.size() ? records : -1;
}

std::string quoted(const std::string &path)
{
    return "«" + path + "»";
}

// The refusal of an operation that replaces its destination. Its last sentence promises an
// unchanged file, which the tests check separately by reading the destination.
std::string cannotWrite(const std::string &path, const std::string &reason)
{
    return "Impossibile scrivere il file di destinazione " + quoted(path) + ": " + reason
        + ". Il file di destinazione non è stato modificato.";
}

// The refusal of an appending operation. The line is the source line, counted from 1, whose record
// could not be written, so the destination is expected to hold line - 1 records after its earlier
// content.
std::string cannotAppend(const std::string &path, long long line, const std::string &reason)
{
    return "Impossibile scrivere il file di destinazione " + quoted(path) + " alla riga "
        + std::to_string(line) + ": " + reason + ". Le righe precedenti sono state conservate.";
}

std::string cannotOpen(const std::string &path, const std::string &reason)
{
    return "Impossibile aprire il file di origine " + quoted(path) + ": " + reason + ".";
}

// A source that opened and then could not be read: nothing has been written yet.
std::string cannotRead(const std::string &path, const std::string &reason)
{
    return "Impossibile leggere il file di origine " + quoted(path) + ": " + reason
        + ". Nessun file è stato scritto.";
}

// This process's memory read from its start, which is never mapped: the open succeeds and the
// first read fails with EIO, as a failing disk's would.
const std::string kFailingRead = "/proc/self/mem";
// The reason expected in the message when a read ends with EIO, which is what kFailingRead
// produces.
const std::string kEio = "errore di lettura o scrittura sul dispositivo";

std::string refusalFor(
    const WindowOperation &op, const std::string &path, const std::string &reason)
{
    return op.appends ? cannotAppend(path, 1, reason) : cannotWrite(path, reason);
}

// A list of exactly one message. Comparing the whole list with it also fails when a run says
// something more, or says the same thing twice.
QStringList said(const std::string &message)
{
    return { QString::fromStdString(message) };
}

// The path is the one typed in the destination field, not the source's own name and not a resolved
// link, so the user recognises what he wrote.
std::string isTheSource(const std::string &shown)
{
    return "Il file di destinazione " + quoted(shown)
        + " è il file di origine stesso: scegliere un altro file di destinazione.";
}

const std::string kNoDestination = "Nessun file di destinazione indicato: scriverne il percorso "
                                   "nel campo sotto il righello.";

// Writes past a size fail with EFBIG instead of ending the process, while this lives.
class FileSizeLimit
{
public:
    // The limit holds for the whole process and for every file it writes, so keep the object alive
    // only around the run under test and not around the test's own writes.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The default action of SIGXFSZ ends the process. It has to be ignored before the limit is
        // lowered, so that a write too far returns an error the window can report.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        // Only the soft limit is lowered. The hard limit keeps its value, because a process
        // without privileges could not raise it again in the destructor.
        const rlimit limit { bytes, m_before.rlim_max };
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse: the old limit comes back first, so there is no moment in
    // which the low limit is in force with the old signal action.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }
    // A copy would restore the limit and the signal action a second time, possibly while another
    // object still relies on them.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    // Both limits as they were, taken before the change and put back as a whole.
    rlimit m_before {};
    void (*m_handler)(int) = nullptr;
};

// Adds to the window fixture the two ways of running an operation: runInto() inside this process,
// where messages and widgets can be inspected, and probe() in a child, for cases that need another
// user or a time limit.
class WindowFaults : public WindowTest
{
protected:
    // Runs one operation on the source already loaded. A failed assertion in here only leaves this
    // helper, so the caller goes on to its own checks.
    void runInto(const WindowOperation &op, const std::string &destination)
    {
        s.ed_path_dest.setText(q(destination));
        // A run that is refused before asking anything leaves its answers unused. Without this
        // they would be given to the next operation in the loop.
        s.promptAnswers.clear();
        for (const std::string &a : op.answers)
            s.promptAnswers.push_back(QString::fromStdString(a));
        // The tests compare the complete list of messages, so those of the previous run must be
        // gone.
        s.messages.clear();
        s.prompts.clear();
        ASSERT_TRUE(s.choose(op.command));
    }

    // The window's logic in a process of its own, as an unprivileged user.
    ChildResult probe(const std::vector<std::string> &prefix, const WindowOperation &op,
        const std::string &source, const std::string &destination,
        std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        ChildCall call;
        call.timeout = timeout;
        // The prefix is the command that starts the rest as another user, so it must come first.
        // With an empty prefix, as in the FIFO test, the probe runs with the rights of the test
        // itself.
        call.argv = prefix;
        // The probe takes its arguments by position: source, destination, operation name, then one
        // argument for each answer.
        call.argv.insert(call.argv.end(), { WINDOW_PROBE_PATH, source, destination, op.name });
        call.argv.insert(call.argv.end(), op.answers.begin(), op.answers.end());
        return runChild(call);
    }

    // Gives the words to put before the probe's command line, or nothing when this machine cannot
    // provide such a user; why then holds the reason with which the test skips itself.
    std::optional<std::vector<std::string>> unprivileged(std::string &why)
    {
        // The other user must be able to enter the test's folder, or each case would fail on the
        // folder instead of on the file under test.
        setMode(dir.path(), 0755);
        const std::string probePath = WINDOW_PROBE_PATH;
        // Both folders must be reachable for that user: the one with the test's files and the one
        // that holds the probe, found by cutting its path at the last slash.
        return unprivilegedPrefix({ dir.path(), probePath.substr(0, probePath.rfind('/')) }, why);
    }
};

// All the runs share one window and one loaded source, so the test also shows that a refusal
// leaves the window ready for the next operation.
TEST_F(WindowFaults, AnUnwritableDestinationIsNamedAndNothingChanges)
{
    const std::string source = load(kSource);
    std::filesystem::create_symlink("/dev/full", dir.path("full-link"));
    std::filesystem::create_directory(dir.path("cartella"));
    // /dev/full can be opened and fails only when bytes are written, while the missing folder and
    // the directory already fail at the open. The link must give the same reason as the device,
    // but be named by its own path.
    const std::pair<std::string, std::string> places[] = {
        { "/dev/full", "spazio esaurito sul disco" },
        { dir.path("full-link"), "spazio esaurito sul disco" },
        { dir.path("manca/out.txt"), "il file o la cartella non esiste" },
        { dir.path("cartella"), "è una cartella, non un file" },
    };
    const std::vector<std::string> before = entriesOf(dir.path());
    for (const auto &[destination, reason] : places) {
        for (const WindowOperation &op : windowOperations()) {
            SCOPED_TRACE(destination + " " + op.name);
            runInto(op, destination);
            EXPECT_EQ(s.messages, said(refusalFor(op, destination, reason)));
            EXPECT_EQ(readFile(source), kSource);
            EXPECT_EQ(entriesOf(dir.path()), before);
            expectAfterRun();
        }
    }
}

// The parameter chooses what stops the write: a small disk that runs full or a limit on the size
// of a file.
class WindowFilling : public WindowFaults, public ::testing::WithParamInterface<Filling>
{
};

// Both cases leave room for 1 MiB at most, and the result must be larger than that. What is
// expected then depends on op.appends: the earlier file untouched, or the earlier file followed by
// whole records.
TEST_P(WindowFilling, KeepsTheEarlierFileOrTheWholeRecordsBeforeTheFailure)
{
    const std::string content = manyLines();
    const std::string source = load(content);
    // Long enough that a line-wise run gathers its records into a write that fails partway.
    w.setYieldInterval(std::chrono::seconds(10));
    // Declared out here so that the mounted disk lasts through all the operations; it stays empty
    // in the file-size case.
    std::optional<SmallDisk> disk;
    std::string folder = dir.path();
    std::string reason = "il file supera la dimensione massima consentita";
    if (GetParam() == Filling::SmallDisk) {
        folder = dir.path("disco");
        disk.emplace(folder, std::size_t(1) << 20);
        if (!disk->mounted())
            GTEST_SKIP() << disk->why();
        reason = "spazio esaurito sul disco";
    }
    const std::string destination = folder + "/a_New.txt";
    for (const WindowOperation &op : windowOperations()) {
        SCOPED_TRACE(op.name);
        // dir.write() takes a name relative to the test's folder, so the folder and its slash are
        // cut off: on the small disk this leaves "disco/a_New.txt". Writing the file anew gives
        // each operation the same start.
        dir.write(destination.substr(dir.path().size() + 1), kEarlier);
        const std::vector<std::string> before = entriesOf(folder);
        {
            // The inner block ends the limit right after the run, before the files are read and
            // checked and before the next operation prepares its destination.
            std::optional<FileSizeLimit> limit;
            if (GetParam() == Filling::FileSizeLimit)
                limit.emplace(1 << 20);
            runInto(op, destination);
        }
        EXPECT_EQ(readFile(source), content);
        EXPECT_EQ(entriesOf(folder), before) << "no temporary file is left";
        expectAfterRun();
        if (!op.appends) {
            EXPECT_EQ(s.messages, said(cannotWrite(destination, reason)));
            EXPECT_EQ(readFile(destination), kEarlier);
            continue;
        }
        ASSERT_EQ(s.messages.size(), 1);
        // The line at which the room ended is not known beforehand, so it is taken from the
        // message and then proved: the rebuilt message must be identical, and the destination must
        // hold exactly the records before it. If the message says 5000, records 1 to 4999 are
        // expected.
        const long long line = failingLine(s.messages[0].toStdString());
        EXPECT_EQ(s.messages, said(cannotAppend(destination, line, reason)));
        EXPECT_GT(line, 1) << "whole records fitted before the disk was full";
        const std::string kept = firstRecords(content, line - 1,
            [&](std::int64_t n, std::string_view text) { return recordOf(op, n, text); });
        // Compared as a plain truth value, since EXPECT_EQ would print both texts, about a
        // megabyte each, when they differ.
        EXPECT_TRUE(readFile(destination) == kEarlier + kept)
            << "the destination keeps exactly the records before line " << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, WindowFilling,
    ::testing::Values(Filling::SmallDisk, Filling::FileSizeLimit), fillingName);

// Permission bits do not stop root, so each run takes place in a child process of an unprivileged
// user, and the result is read from what the probe prints.
TEST_F(WindowFaults, AReadOnlyDestinationIsNamedAndNothingChanges)
{
    std::string why;
    const auto prefix = unprivileged(why);
    if (!prefix)
        GTEST_SKIP() << why;
    const std::string source = dir.write("a.txt", kSource);
    std::filesystem::create_directory(dir.path("chiusa"));
    setMode(dir.path("chiusa"), 0555);
    dir.write("sola-lettura.txt", kEarlier);
    setMode(dir.path("sola-lettura.txt"), 0444);
    // The second folder would let the file be replaced; its own permission still refuses it.
    const std::pair<std::string, mode_t> places[] = {
        { dir.path("chiusa/out.txt"), 0755 },
        { dir.path("sola-lettura.txt"), 0777 },
    };
    for (const auto &[destination, folderMode] : places) {
        // Set before entriesOf() and for each place, because the two cases need different rights
        // on the same folder.
        setMode(dir.path(), folderMode);
        const std::vector<std::string> before = entriesOf(dir.path());
        for (const WindowOperation &op : windowOperations()) {
            SCOPED_TRACE(destination + " " + op.name);
            const ChildResult r = probe(*prefix, op, source, destination);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out,
                "message: " + refusalFor(op, destination, "permesso negato") + "\nafter run: ok\n");
            EXPECT_EQ(readFile(source), kSource);
            EXPECT_EQ(entriesOf(dir.path()), before);
            EXPECT_EQ(readFile(dir.path("sola-lettura.txt")), kEarlier);
        }
    }
    setMode(dir.path("chiusa"), 0755);
}

// A file that the user may write, in a folder that he may not: the folder refuses the new
// file that would replace it, and the message names the folder.
TEST_F(WindowFaults, AFolderThatRefusesTheNewFileIsNamed)
{
    std::string why;
    const auto prefix = unprivileged(why);
    if (!prefix)
        GTEST_SKIP() << why;
    const std::string source = dir.write("a.txt", kSource);
    std::filesystem::create_directory(dir.path("chiusa"));
    const std::string destination = dir.write("chiusa/scrivibile.txt", kEarlier);
    // Writable by everyone, so the file's own permission cannot be the reason for the refusal;
    // only the folder's 0555 is left.
    setMode(destination, 0666);
    setMode(dir.path("chiusa"), 0555);
    const std::vector<std::string> before = entriesOf(dir.path("chiusa"));
    for (const WindowOperation &op : windowOperations()) {
        // An appending operation writes into the existing file and needs no new one, so this
        // folder does not stand in its way.
        if (op.appends)
            continue;
        SCOPED_TRACE(op.name);
        const ChildResult r = probe(*prefix, op, source, destination);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out,
            "message: "
                + cannotWrite(destination,
                    "la cartella " + quoted(dir.path("chiusa"))
                        + " non permette di creare il nuovo file che deve sostituirlo")
                + "\nafter run: ok\n");
        EXPECT_EQ(readFile(source), kSource);
        EXPECT_EQ(readFile(destination), kEarlier);
        EXPECT_EQ(entriesOf(dir.path("chiusa")), before);
    }
    // Deleting the file inside needs write permission on its folder, unless the test runs as root.
    setMode(dir.path("chiusa"), 0755);
}

// A file that another is bound over cannot be replaced; the reason is said in Italian.
TEST_F(WindowFaults, ABoundDestinationIsNamedAndNothingChanges)
{
    const std::string source = load(kSource);
    const std::string bound = dir.write("montato.txt", kEarlier);
    // Once the mount is in place, this path shows the content of montato.txt and not its own. That
    // is why the checks below expect kEarlier here instead of "sotto".
    const std::string destination = dir.write("sotto.txt", "sotto\r\n");
    const BoundFile mount(bound, destination);
    if (!mount.mounted())
        GTEST_SKIP() << mount.why();
    for (const WindowOperation &op : windowOperations()) {
        // Appending writes through the mount into the bound file, which the system allows; only
        // putting another file in its place is refused.
        if (op.appends)
            continue;
        SCOPED_TRACE(op.name);
        runInto(op, destination);
        EXPECT_EQ(s.messages,
            said(cannotWrite(destination,
                "il file è in uso dal sistema (per esempio vi è montato sopra un altro file)")));
        EXPECT_EQ(readFile(source), kSource);
        EXPECT_EQ(readFile(destination), kEarlier);
        EXPECT_EQ(readFile(bound), kEarlier);
        expectAfterRun();
    }
}

TEST_F(WindowFaults, AnUnreadableSourceIsRefusedWhenItIsLoaded)
{
    std::string why;
    const auto prefix = unprivileged(why);
    if (!prefix)
        GTEST_SKIP() << why;
    const std::string source = dir.write("a.txt", kSource);
    // Nobody has read permission, while the file still exists and can be found, so the message
    // must speak of permission and not of a missing file.
    setMode(source, 0200);
    // Any operation would do, because the load fails before one can start. The first needs no
    // answers.
    const ChildResult r = probe(*prefix, windowOperations()[0], source, dir.path("out.txt"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "message: " + cannotOpen(source, "permesso negato") + "\nnot loaded\n");
    EXPECT_EQ(readFile(source), kSource);
    EXPECT_FALSE(fileExists(dir.path("out.txt")));
}

TEST_F(WindowFaults, ASourceThatOpensButCannotBeReadIsRefusedWhenItIsLoaded)
{
    // Queued for the file dialog that the New command opens.
    s.dialogAnswers.push_back(q(kFailingRead));
    ASSERT_TRUE(s.choose(Command::New));
    EXPECT_EQ(s.messages, said(cannotRead(kFailingRead, kEio)));
    EXPECT_EQ(s.ed_file.bytes(), QByteArray());
    EXPECT_TRUE(s.mnu_nuovo.isEnabled());
    // With nothing loaded there is nothing to work on, so no operation may be offered, while New
    // stays enabled for another try.
    for (const WindowOperation &op : windowOperations())
        EXPECT_FALSE(s.isAvailable(op.command)) << op.name;
}

TEST_F(WindowFaults, AReadThatFailsDuringARunIsNamedAndTheDestinationIsKept)
{
    const std::string source = load(kSource);
    // Loaded whole; at the run the same name opens what fails at its first read.
    std::filesystem::remove(source);
    // The message must name the source as the user chose it, not the target of this link.
    std::filesystem::create_symlink(kFailingRead, source);
    const std::string destination = dir.write("a_New.txt", kEarlier);
    const std::vector<std::string> before = entriesOf(dir.path());
    for (const WindowOperation &op : windowOperations()) {
        SCOPED_TRACE(op.name);
        runInto(op, destination);
        EXPECT_EQ(s.messages, said(cannotRead(source, kEio)));
        EXPECT_EQ(readFile(destination), kEarlier);
        EXPECT_EQ(entriesOf(dir.path()), before) << "no temporary file is left";
        EXPECT_EQ(s.ed_file_new.bytes(), QByteArray()) << "no result is shown";
        expectAfterRun();
    }
}

// The run reads the source from the disk again. These changes are made between load and run, so a
// result computed from the loaded bytes would not match the reference.
TEST_F(WindowFaults, ASourceChangedAfterLoadingIsTakenAsItIsAtTheRun)
{
    struct Change
    {
        const char *name;
        std::function<void(const std::string &)> make;
        std::optional<std::string> content; // the source at the run; none when it cannot be opened
        std::string reason;
    };
    // The source ends with a CR and the addition begins with an LF, so the two join into one CR
    // LF: growing the file also changes the end of what was its last line.
    const std::string grown = kSource + "\nepsilon;a\r";
    const Change changes[] = {
        { "deleted", [](const std::string &p) { std::filesystem::remove(p); }, std::nullopt,
            "il file o la cartella non esiste" },
        { "a folder in its place",
            [](const std::string &p) {
                std::filesystem::remove(p);
                std::filesystem::create_directory(p);
            },
            std::nullopt, "è una cartella, non un file" },
        { "truncated", [](const std::string &p) { std::filesystem::resize_file(p, 7); },
            kSource.substr(0, 7), {} },
        { "grown", [](const std::string &p) { std::ofstream(p, std::ios::app) << "\nepsilon;a\r"; },
            grown, {} },
    };
    for (const Change &change : changes) {
        for (const WindowOperation &op : windowOperations()) {
            SCOPED_TRACE(std::string(change.name) + " " + op.name);
            // The previous round may have left a folder here, or nothing at all; remove_all
            // accepts both.
            std::filesystem::remove_all(dir.path("a.txt"));
            // The appending operations must start without a destination, and the check that none
            // was created needs it gone as well.
            std::filesystem::remove(dir.path("a_New.txt"));
            const std::string source = load(kSource);
            change.make(source);
            runInto(op, dir.path("a_New.txt"));
            expectAfterRun();
            if (!change.content) {
                EXPECT_EQ(s.messages, said(cannotOpen(source, change.reason)));
                EXPECT_FALSE(fileExists(dir.path("a_New.txt")));
                continue;
            }
            EXPECT_EQ(s.messages,
                op.counted
                    ? said("Linee analizzate: " + std::to_string(op.counted(*change.content)))
                    : QStringList());
            Bytes expected;
            op.reference(*change.content, expected);
            EXPECT_EQ(readFile(dir.path("a_New.txt")), expected.text);
            EXPECT_EQ(readFile(source), *change.content);
        }
    }
}

TEST_F(WindowFaults, TheSourceUnderAnyNameIsRefusedAsDestination)
{
    const std::string source = dir.write("a.txt", kSource);
    std::filesystem::create_directory(dir.path("sub"));
    std::filesystem::create_symlink("a.txt", dir.path("link.txt"));
    std::filesystem::create_hard_link(source, dir.path("hard.txt"));
    const std::vector<std::string> before = entriesOf(dir.path());
    // Each pair is the path loaded as source and the path typed as destination. Comparing text
    // fails on "./a.txt", and resolving links fails on the hard link, which is a second name of
    // equal standing; what they share is the file itself.
    const std::pair<std::string, std::string> names[] = {
        { source, source },
        { source, dir.path("./a.txt") },
        { source, dir.path("sub/../a.txt") },
        { source, dir.path("link.txt") },
        { dir.path("link.txt"), source },
        { source, dir.path("hard.txt") },
    };
    for (const auto &[from, to] : names) {
        s.dialogAnswers.push_back(q(from));
        ASSERT_TRUE(s.choose(Command::New));
        for (const WindowOperation &op : windowOperations()) {
            SCOPED_TRACE(from + " -> " + to + " " + op.name);
            runInto(op, to);
            EXPECT_EQ(s.messages, said(isTheSource(to)));
            EXPECT_TRUE(s.prompts.isEmpty()) << "refused before anything is asked";
            EXPECT_EQ(readFile(source), kSource);
            EXPECT_EQ(entriesOf(dir.path()), before);
            expectAfterRun();
        }
    }
}

TEST_F(WindowFaults, ADestinationFieldChangedDuringARunIsCheckedAtTheWrite)
{
    const std::string source = load(kSource);
    std::filesystem::create_symlink("a.txt", dir.path("link.txt"));
    const std::string destination = dir.write("a_New.txt", kEarlier);
    const std::vector<std::string> before = entriesOf(dir.path());
    // Each entry is the text that appears in the field during the run and the refusal it must
    // cause. The destination was valid at the start, so a check made only then would let the
    // source be overwritten.
    const std::pair<std::string, std::string> changes[] = {
        { source, isTheSource(source) },
        { dir.path("link.txt"), isTheSource(dir.path("link.txt")) },
        { dir.path("./a.txt"), isTheSource(dir.path("./a.txt")) },
        { "", kNoDestination },
    };
    for (const WindowOperation &op : windowOperations()) {
        // These two take no events while they run: the field cannot change.
        if (op.command == Operation::Unix || op.command == Operation::Ascii)
            continue;
        for (const auto &[typed, refusal] : changes) {
            SCOPED_TRACE(typed + " " + op.name);
            // Runs at each pause, when the window handles events, as if the user typed at that
            // moment. If a run never paused, the field would stay valid and the expected refusal
            // would be missing.
            s.onYield = [&, typed = typed](int) { s.ed_path_dest.setText(q(typed)); };
            runInto(op, destination);
            s.onYield = nullptr;
            EXPECT_EQ(s.messages, said(refusal));
            EXPECT_EQ(readFile(source), kSource);
            EXPECT_EQ(readFile(destination), kEarlier);
            EXPECT_EQ(entriesOf(dir.path()), before);
            expectAfterRun();
        }
    }
}

// What a reader that opened the FIFO before the writer finds in it, once the writer is done.
std::string drained(int fd)
{
    std::string bytes;
    char block[4096];
    // Ends at 0, when no writer has the FIFO open any more, and also at -1, which a non-blocking
    // descriptor returns when a writer is there but no bytes are.
    for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;)
        bytes.append(block, std::size_t(n));
    return bytes;
}

TEST_F(WindowFaults, AFifoThatNoProgramReadsIsRefusedWithoutWaiting)
{
    const std::string source = dir.write("a.txt", kSource);
    const std::string fifo = dir.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const WindowOperation &op : windowOperations()) {
        SCOPED_TRACE(op.name);
        // Opening a FIFO for writing normally blocks until a reader comes. In a child with a time
        // limit, such a wait shows up as timedOut instead of hanging the whole test.
        ChildResult r = probe({}, op, source, fifo, std::chrono::seconds(10));
        EXPECT_FALSE(r.timedOut) << "the window waited for a reader";
        EXPECT_EQ(r.out,
            "message: "
                + refusalFor(op, fifo, "nessun programma legge da questa pipe con nome (FIFO)")
                + "\nafter run: ok\n");

        // With a reader the bytes go through as to any other destination.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // The non-blocking open succeeds without a writer, and having it done before the probe
        // starts is what gives the probe its reader. The output is read only after the probe has
        // ended, so it must fit in the pipe's buffer; kSource is small enough. Closing the reader
        // each time lets the next operation start without one.
        ASSERT_GE(reader, 0);
        r = probe({}, op, source, fifo, std::chrono::seconds(10));
        const std::string summary = op.counted
            ? "message: Linee analizzate: " + std::to_string(op.counted(kSource)) + "\n"
            : std::string();
        EXPECT_EQ(r.out, summary + "after run: ok\n");
        Bytes expected;
        op.reference(kSource, expected);
        EXPECT_EQ(drained(reader), expected.text);
        ::close(reader);
        EXPECT_EQ(readFile(source), kSource);
    }
}

// The kind comes with its Italian article, as in "un dispositivo". At a run, the caller adds the
// sentence that no file was written.
std::string notARegularFile(const std::string &path, const std::string &kind)
{
    return "Il file di origine " + quoted(path) + " è " + kind
        + ", non un file normale: la finestra apre solo file normali, di dimensione nota. Per "
          "leggere da un dispositivo o da una pipe si può usare quendo-cli.";
}

// The second part varies: after a failed load it is advice, after a failed run it says what the
// destination has received.
std::string outOfMemory(const std::string &path, const std::string &after)
{
    return "Memoria insufficiente per elaborare il file di origine " + quoted(path) + ". " + after;
}

using quendo::testing::AddressSpaceLimit;

// Room enough for any load or run that keeps to its size checks; one that reads without end
// fails the test instead of the machine.
constexpr std::size_t kRoomForSmallFiles = std::size_t(256) << 20;

TEST_F(WindowFaults, WhatIsNotARegularFileIsRefusedAsSource)
{
    const std::string fifo = dir.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.path("zero.txt"));
    const std::pair<std::string, std::string> sources[] = {
        { "/dev/zero", "un dispositivo" },
        { dir.path("zero.txt"), "un dispositivo" },
        { fifo, "una pipe con nome (FIFO)" },
    };
    AddressSpaceLimit limit(kRoomForSmallFiles);
    // These loads happen in this process without a time limit: a window that opened the FIFO and
    // waited for a writer would hang here.
    for (const auto &[path, kind] : sources) {
        SCOPED_TRACE(path);
        s.dialogAnswers.push_back(q(path));
        // This test does not go through runInto(), so it has to clear the messages of the previous
        // source itself.
        s.messages.clear();
        ASSERT_TRUE(s.choose(Command::New));
        EXPECT_EQ(s.messages, said(notARegularFile(path, kind)));
        EXPECT_EQ(s.ed_file.bytes(), QByteArray());
        EXPECT_TRUE(s.isAvailable(Command::New));
        for (const WindowOperation &op : windowOperations())
            EXPECT_FALSE(s.isAvailable(op.command)) << op.name;
    }
}

TEST_F(WindowFaults, ASourceReplacedAfterLoadingIsCheckedAgainAtTheRun)
{
    const std::string destination = dir.path("a_New.txt");
    struct Change
    {
        const char *name;
        std::function<void(const std::string &)> make;
        std::string refusal; // the message, or a part of it
    };
    const std::string source = dir.path("a.txt");
    // The second change gives 3 << 30 bytes, shown as 3072 MB after division by 1 << 20; the wide
    // type is needed because that value does not fit in an int. The greatest size that can be
    // shown is left out of the expected text, so the message is compared only by its beginning.
    const Change changes[] = {
        { "a link to /dev/zero",
            [](const std::string &p) {
                std::filesystem::remove(p);
                std::filesystem::create_symlink("/dev/zero", p);
            },
            notARegularFile(source, "un dispositivo") + " Nessun file è stato scritto." },
        // Sparse: it takes no room on the disk.
        { "a file of 3 GiB",
            [](const std::string &p) { std::filesystem::resize_file(p, std::uintmax_t(3) << 30); },
            "Il file di origine " + quoted(source)
                + " è troppo grande per essere mostrato: 3072 MB, mentre la finestra ne può "
                  "mostrare al massimo " },
    };
    AddressSpaceLimit limit(kRoomForSmallFiles);
    for (const Change &change : changes) {
        // After the first change this name is a link to /dev/zero. Writing the source again
        // without removing it would go through the link to the device.
        std::filesystem::remove(source);
        load(kSource);
        change.make(source);
        for (const WindowOperation &op : windowOperations()) {
            SCOPED_TRACE(std::string(change.name) + " " + op.name);
            dir.write("a_New.txt", kEarlier);
            runInto(op, destination);
            ASSERT_EQ(s.messages.size(), 1);
            EXPECT_TRUE(s.messages[0].startsWith(q(change.refusal))) << s.messages[0].toStdString();
            EXPECT_TRUE(s.prompts.isEmpty()) << "refused before anything is asked";
            EXPECT_EQ(readFile(destination), kEarlier);
            expectAfterRun();
        }
    }
}

// Two short lines, then one long line.
const std::string kLongLast = "a\rb\r" + std::string(std::size_t(4) << 20, 'x');

TEST_F(WindowFaults, ALoadThatRunsOutOfMemoryIsSaidAndLeavesNothingLoaded)
{
    if (kUnderAddressSanitizer)
        GTEST_SKIP() << "an address-space limit leaves no room for the sanitizer's shadow memory";
    const std::string source = dir.write("a.txt", kLongLast);
    s.dialogAnswers.push_back(q(source));
    {
        // Room for about 2 MiB, while the text alone takes 4 MiB. The inner block lifts the limit
        // before the checks, which need memory themselves.
        AddressSpaceLimit limit(kLongLast.size() / 2);
        // If the limit could not be set, the load would succeed and the failures below would be
        // misleading.
        ASSERT_TRUE(limit.active());
        ASSERT_TRUE(s.choose(Command::New));
    }
    EXPECT_EQ(s.messages,
        said(outOfMemory(source, "Per file di queste dimensioni si può usare quendo-cli.")));
    EXPECT_EQ(s.ed_file.bytes(), QByteArray());
    EXPECT_TRUE(s.isAvailable(Command::New));
    EXPECT_FALSE(s.isAvailable(Operation::Unix));
    // With the memory it needs, the same source loads.
    load(kLongLast);
    // The two short lines and the long one, which counts although nothing ends it.
    EXPECT_EQ(s.StatusBar1.panelText(3), QStringLiteral("3 linee"));
}

// The parameter is an index into windowOperations(), so each operation is a test of its own.
class WindowOutOfMemory : public WindowFaults, public ::testing::WithParamInterface<std::size_t>
{
};

TEST_P(WindowOutOfMemory, ARunThatRunsOutOfMemoryIsSaidAndNothingIsLost)
{
    if (kUnderAddressSanitizer)
        GTEST_SKIP() << "an address-space limit leaves no room for the sanitizer's shadow memory";
    const WindowOperation &op = windowOperations()[GetParam()];
    const std::string source = load(kLongLast);
    const std::string destination = dir.write("a_New.txt", kEarlier);
    const std::vector<std::string> before = entriesOf(dir.path());
    // A whole-text run needs room for its whole result at once; a line-wise one for the source
    // view to grow (by as much as the source, at most) and then for the long line twice over.
    const std::size_t room = op.appends ? kLongLast.size() * 3 / 2 : kLongLast.size() / 2;
    {
        // About 6 MiB for a line-wise run and 2 MiB for a whole-text one. In the first case, if
        // the view grows by the full 4 MiB, some 2 MiB remain: plenty for the short lines, but too
        // little for two copies of the long one.
        AddressSpaceLimit limit(room);
        ASSERT_TRUE(limit.active());
        runInto(op, destination);
    }
    // A line-wise run has appended whole records of the short lines before the long one, and
    // says how many.
    const std::string got = readFile(destination);
    // A value of -1 means that the destination holds a broken record or lost its earlier content.
    const std::int64_t appended = op.appends ? wholeRecordsAfter(got, kEarlier, op, kLongLast) : 0;
    if (op.appends) {
        EXPECT_GE(appended, 1) << "the room left was for the short lines";
        EXPECT_LE(appended, 2) << "the long line did not fit";
    } else {
        EXPECT_EQ(got, kEarlier);
    }
    const char *after[] = { "Nessun file è stato scritto.",
        "Al file di destinazione è stata aggiunta la prima riga.",
        "Al file di destinazione sono state aggiunte le prime 2 righe." };
    // Guards the index into after, where -1 would read outside the array.
    ASSERT_TRUE(appended >= 0 && appended <= 2);
    EXPECT_EQ(s.messages, said(outOfMemory(source, after[appended])));
    EXPECT_EQ(entriesOf(dir.path()), before) << "no temporary file is left";
    expectAfterRun();

    // The window still holds the whole source: with the memory it needs, the same run gives
    // the whole result.
    runInto(op, destination);
    Bytes expected;
    op.reference(kLongLast, expected);
    // The second run starts again from the first line. An appending operation therefore adds the
    // full result after what the failed run had left, so the first records appear twice; the
    // others replace the file, and nothing earlier remains.
    EXPECT_TRUE(readFile(destination) == (op.appends ? got : std::string()) + expected.text);
    EXPECT_EQ(readFile(source), kLongLast);
}

// The upper end of the range is excluded, so the five operations give the indexes 0 to 4. The
// operation's name becomes part of the test's name, where GoogleTest takes only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Faults, WindowOutOfMemory,
    ::testing::Range(std::size_t(0), windowOperations().size()),
    [](const ::testing::TestParamInfo<std::size_t> &info) {
        return std::string(windowOperations()[info.param].name);
    });

// The descriptor on which this process has path open; -1 when none.
int descriptorOn(const std::string &path)
{
    // The links in /proc/self/fd show resolved paths, so the given one must be resolved too before
    // they are compared.
    const std::filesystem::path file = std::filesystem::canonical(path);
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // An entry whose link cannot be read gives an empty path instead of an exception, and so
        // never matches.
        std::error_code ec;
        if (std::filesystem::read_symlink(entry.path(), ec) == file)
            return std::stoi(entry.path().filename().string());
    }
    return -1;
}

// The source is opened normally and made to fail in the middle of the run, by exchanging the file
// behind the descriptor that the window is reading from. Only operations that append line by line
// can have written something by then.
TEST_F(WindowFaults, AReadThatFailsAfterLinesWereAppendedSaysTheyAreKept)
{
    const std::string content = manyLines();
    const std::string source = load(content);
    const std::string destination = dir.path("a_New.txt");
    for (const WindowOperation &op : windowOperations()) {
        if (!op.appends)
            continue;
        SCOPED_TRACE(op.name);
        dir.write("a_New.txt", kEarlier);
        // At the pause after the first line the source's first block has been read: the next
        // read fails. The run then goes on without pauses to the end of that block.
        w.setYieldInterval(std::chrono::nanoseconds(0));
        bool failing = false;
        // The counter goes on through all the runs, so the pause to act on is found relative to
        // its value before this one.
        const int yieldsBefore = s.yields;
        s.onYield = [&](int n) {
            if (n != yieldsBefore + 2)
                return;
            const int read = descriptorOn(source);
            const int failed = ::open(kFailingRead.c_str(), O_RDONLY | O_CLOEXEC);
            // dup2 puts the failing file under the same descriptor number, so the window's next
            // read goes to it without any sign of the change. The flag becomes true only if each
            // step succeeded.
            failing = read >= 0 && failed >= 0 && ::dup2(failed, read) == read;
            ::close(failed);
            w.setYieldInterval(std::chrono::seconds(10));
        };
        runInto(op, destination);
        // The callback refers to variables of this round of the loop, so it must not outlive it.
        s.onYield = nullptr;
        ASSERT_TRUE(failing) << "the source's descriptor was not made to fail";
        // A lower bound is enough, because how many lines one block holds depends on its size. A
        // record written in part would give -1 and fail here as well.
        EXPECT_GE(wholeRecordsAfter(readFile(destination), kEarlier, op, content), 1000);
        EXPECT_EQ(s.messages,
            said("Impossibile leggere il file di origine " + quoted(source) + ": " + kEio
                + ". Il file di destinazione contiene le righe lette fino a quel punto."));
        EXPECT_EQ(readFile(source), content);
        expectAfterRun();
    }
}

} // namespace
