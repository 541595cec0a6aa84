// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window_fixture.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace quendo;
using namespace quendo::testing;

// Drives the window into situations where a load or a run cannot go on as asked, then reads back
// the messages and the files on disk. A typical test loads a source through the fixture, which
// also leaves a proposed path in the destination field, then changes that field, the file system
// or the simulated memory and runs a command. The surface and the window are shared by the steps
// of one test, so a destination or memory figure set for one run carries over to the next.
// Commands that write the whole text and commands that write line by line are both tried, because
// they fail at different points.
class FaultsTest : public WindowTest
{
};

// The bounds are pinned from both sides: 1 and 32768 are refused, 32767 is accepted. Text that is
// not a plain whole number is refused too, but blanks around the number and a leading plus sign
// are tolerated.
TEST_F(FaultsTest, FixedLengthRefusesEveryReplyThatIsNotAUsableLength)
{
    load("abcdef");
    for (QString reply : { QString(), QStringLiteral("0"), QStringLiteral("-3"),
             QStringLiteral("1"), QStringLiteral("abc"), QStringLiteral("2.5"),
             QStringLiteral("3,0"), QStringLiteral("32768"), QStringLiteral("-32769"),
             QStringLiteral("99999999999"), QStringLiteral("4 4"), QStringLiteral("+") }) {
        SCOPED_TRACE(reply.toStdString());
        run(Operation::FixLen, { reply });
        EXPECT_EQ(s.messages, QStringList { QStringLiteral("Numero di caratteri non valido!") });
        EXPECT_FALSE(fileExists(destination()));
        EXPECT_EQ(s.ed_file_new.bytes(), QByteArray());
        // No step was counted, so the reply was rejected before the text was walked.
        EXPECT_EQ(w.state().step_count, 0);
        expectAfterRun();
    }
    // A length of 4 yields pieces of three characters, since a line end goes in before each piece:
    // "abcdef" becomes "abc" and "def", after an opening CR LF.
    for (QString reply : { QStringLiteral(" 4 "), QStringLiteral("+4"), QStringLiteral("\t4") }) {
        run(Operation::FixLen, { reply });
        EXPECT_EQ(destinationBytes(), "\r\nabc\r\ndef\r\n") << reply.toStdString();
    }
    // The largest length accepted exceeds the text, which therefore stays in one piece between the
    // opening and closing CR LF.
    run(Operation::FixLen, { QStringLiteral("32767") });
    EXPECT_EQ(destinationBytes(), "\r\nabcdef\r\n");
}

// The load succeeded, so the commands are still available; the run itself has to notice that the
// file is gone, which shows that it goes back to the disk and does not rely on the text in the
// view.
TEST_F(FaultsTest, ASourceGoneSinceLoadingIsNamedAndNothingIsWritten)
{
    std::string path = load("a\nb");
    std::filesystem::remove(path);
    for (Command c : { Operation::Unix, Operation::NumberLines }) {
        run(c);
        ASSERT_EQ(s.messages.size(), 1);
        EXPECT_TRUE(s.messages[0].contains(q(path)));
        EXPECT_TRUE(s.messages[0].contains(QStringLiteral("non esiste")));
        EXPECT_FALSE(fileExists(destination()));
        expectAfterRun();
    }
}

// One command after another is pointed at a path whose parent folder does not exist, then two of
// them at a folder. The failure must end the run without the count or the completion text that a
// finished run shows.
TEST_F(FaultsTest, ADestinationThatCannotBeWrittenIsNamedAndTheEarlierFileStays)
{
    std::string source = load("a\r\nb\r\n");
    struct Case
    {
        Command command;
        std::vector<QString> answers;
    };
    // The replies are valid ones, so the only thing that can fail is the destination.
    const Case cases[]
        = { { Operation::Unix, {} }, { Operation::Ascii, { ";" } }, { Operation::FixLen, { "3" } },
              { Operation::FindReplace, { "a", "b" } }, { Operation::NumberLines, {} } };
    // The folder "manca" is never created, so opening a file in it fails even for writing.
    const std::string missing = dir.path("manca/out.txt");
    for (const auto &c : cases) {
        SCOPED_TRACE(int(*c.command.operation()));
        s.ed_path_dest.setText(q(missing));
        s.promptAnswers.assign(c.answers.begin(), c.answers.end());
        s.messages.clear();
        ASSERT_TRUE(s.choose(c.command));
        ASSERT_FALSE(s.messages.isEmpty());
        // Only the last message is examined, as the failure is what must close the run, whatever
        // was shown before it.
        EXPECT_TRUE(s.messages.last().contains(q(missing))) << s.messages.last().toStdString();
        EXPECT_TRUE(s.messages.last().contains(QStringLiteral("non esiste")));
        EXPECT_FALSE(s.messages.join('|').contains(QStringLiteral("Linee analizzate")));
        EXPECT_NE(s.StatusBar1.panelText(1), QStringLiteral("Operazione completata!"));
        expectAfterRun();
    }
    // A folder as destination, in both modes.
    s.ed_path_dest.setText(q(dir.path()));
    // The whole-text command recognises the folder as such, while the line command below meets the
    // error on its first write and so reports the line number.
    run(Operation::Unix);
    EXPECT_TRUE(s.messages.last().contains(QStringLiteral("è una cartella")));
    run(Operation::NumberLines);
    EXPECT_TRUE(s.messages.last().contains(QStringLiteral("alla riga 1")));
    EXPECT_EQ(readFile(source), "a\r\nb\r\n");
}

TEST_F(FaultsTest, AppendingOnAFullDeviceSaysWhichLineFailed)
{
    load("a\r\nb\r\n");
    s.ed_path_dest.setText(QStringLiteral("/dev/full"));
    run(Operation::NumberLines);
    ASSERT_EQ(s.messages.size(), 1);
    EXPECT_EQ(s.messages[0],
        QStringLiteral("Impossibile scrivere il file di destinazione «/dev/full» alla "
                       "riga 1: spazio esaurito sul disco. Le righe precedenti "
                       "sono state conservate."));
    expectAfterRun();
}

// Writing to the source would destroy the text being read. Comparing paths as text is not enough:
// the list holds the plain path, two with redundant parts, a symbolic link and a hard link. The
// hard link is a separate name that no path resolution leads back to the source; only the identity
// of the file on disk gives it away.
TEST_F(FaultsTest, TheSourceItselfIsRefusedAsDestinationByAnySpelling)
{
    const std::string bytes = "uno\nnove\r\n";
    std::string source = load(bytes);
    // The folder must exist, or "sub/../a.txt" would not resolve to the source.
    std::filesystem::create_directory(dir.path("sub"));
    ::symlink(source.c_str(), dir.path("link.txt").c_str());
    ::link(source.c_str(), dir.path("hard.txt").c_str());
    for (const std::string &spelling : { source, dir.path("./a.txt"), dir.path("sub/../a.txt"),
             dir.path("link.txt"), dir.path("hard.txt") }) {
        for (Command c : { Operation::Unix, Operation::FixLen, Operation::FindReplace,
                 Operation::NumberLines }) {
            SCOPED_TRACE(spelling + " " + std::to_string(int(*c.operation())));
            s.ed_path_dest.setText(q(spelling));
            // The replies would let each command proceed if it asked, so an empty prompt list
            // proves that the refusal came first.
            run(c, { "3", "x" });
            ASSERT_EQ(s.messages.size(), 1);
            EXPECT_TRUE(s.messages[0].contains(QStringLiteral("è il file di origine stesso")));
            EXPECT_TRUE(s.prompts.isEmpty()) << "refused before anything is asked";
            EXPECT_EQ(readFile(source), bytes);
            expectAfterRun();
        }
    }
}

// Written through, the file behind a descriptor would be replaced by a new one under whoever
// holds it open; the window refuses it before anything is asked.
TEST_F(FaultsTest, ADestinationThatNamesAnOpenDescriptorIsRefused)
{
    const std::string bytes = "uno\nnove\r\n";
    const std::string source = load(bytes);
    const std::string log = dir.path("log.txt");
    // The temporary stream is closed at the end of this statement, so its bytes are in the file
    // before the descriptor is opened.
    std::ofstream(log, std::ios::binary) << "prima\r\n";
    const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat before
    {
    };
    ::fstat(fd, &before);
    ::symlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), dir.path("link.txt").c_str());
    // The link resolves to the /proc path. The message must quote the spelling typed in the field
    // and still give the same descriptor number.
    for (const std::string &spelling : { "/dev/fd/" + std::to_string(fd),
             "/proc/self/fd/" + std::to_string(fd), dir.path("link.txt") }) {
        for (Command c : { Operation::Unix, Operation::FixLen, Operation::NumberLines }) {
            SCOPED_TRACE(spelling + " " + std::to_string(int(*c.operation())));
            s.ed_path_dest.setText(q(spelling));
            run(c, { "3" });
            EXPECT_EQ(s.messages,
                QStringList { "Il file di destinazione «" + q(spelling)
                    + "» è un flusso già aperto del programma (il descrittore "
                    + QString::number(fd)
                    + "), non un file: scegliere un altro file di "
                      "destinazione." });
            EXPECT_TRUE(s.prompts.isEmpty()) << "refused before anything is asked";
            expectAfterRun();
        }
    }
    // Looked up by path, not through the descriptor: had the file been replaced, the descriptor
    // would still lead to the old inode and the comparison would prove nothing.
    struct stat after
    {
    };
    ::stat(log.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(readFile(log), "prima\r\n");
    EXPECT_EQ(readFile(source), bytes);
    ::close(fd);
}

// The check against the source has to be repeated while lines are being written, because the
// destination field can change in the middle of a run.
TEST_F(FaultsTest, SwitchingTheDestinationToTheSourceDuringARunStopsIt)
{
    std::string source = load("1\r\n2\r\n3\r\n");
    s.onYield = [&](int n) {
        if (n == 2)
            s.ed_path_dest.setText(q(source));
    };
    run(Operation::NumberLines);
    EXPECT_EQ(readFile(source), "1\r\n2\r\n3\r\n");
    EXPECT_EQ(readFile(dir.path("a_New.txt")), "1:\t1\r\n\r\n");
    EXPECT_EQ(s.messages.size(), 1);
    expectAfterRun();
}

// Line commands create no destination when there is no line to write, yet still report a count of
// zero.
TEST_F(FaultsTest, AnEmptySourceReadsAndWritesNoLine)
{
    load("");
    EXPECT_EQ(s.StatusBar1.panelText(3), QStringLiteral("0 linee"));
    for (Command c : { Operation::FindReplace, Operation::NumberLines }) {
        run(c, { "a", "b" });
        EXPECT_EQ(s.messages, QStringList { QStringLiteral("Linee analizzate: 0") });
        EXPECT_FALSE(fileExists(destination()));
        EXPECT_EQ(w.state().step_count, 0);
        expectAfterRun();
    }
}

// Replies are converted to the code page of the file before use. A character with no byte there
// cannot be searched for or written, and the length prompt gives this same message instead of its
// own complaint about the number.
TEST_F(FaultsTest, APromptAnswerTheCodePageCannotHoldIsRefused)
{
    load("a;b\r\n");
    const QString typed = QStringLiteral("\u0101");
    for (Command c : { Operation::Ascii, Operation::FindReplace, Operation::FixLen }) {
        run(c, { typed, typed });
        ASSERT_EQ(s.messages.size(), 1);
        EXPECT_TRUE(s.messages[0].contains(QStringLiteral("non può rappresentare")));
        EXPECT_TRUE(s.messages[0].contains(typed));
        EXPECT_FALSE(fileExists(destination()));
        expectAfterRun();
    }
    // Characters the code page holds beyond ASCII are fine.
    run(Operation::FindReplace, { QStringLiteral("a"), QStringLiteral("€") });
    // The euro sign is the single byte 0x80 in this code page.
    EXPECT_EQ(destinationBytes(), "\x80;b\r\n");
}

TEST_F(FaultsTest, TheDestinationFieldEditedDuringALineRunTakesEffectAtTheNextLine)
{
    load("1\r\n2\r\n3\r\n");
    const std::string other = dir.path("altro.txt");
    s.onYield = [&](int n) {
        if (n == 3)
            s.ed_path_dest.setText(q(other));
    };
    run(Operation::NumberLines);
    EXPECT_EQ(readFile(dir.path("a_New.txt")), "1:\t1\r\n\r\n2:\t2\r\n\r\n");
    EXPECT_EQ(readFile(other), "3:\t3\r\n\r\n");
}

TEST_F(FaultsTest, ASourceTooLargeToShowIsRefusedWithItsSize)
{
    // Sparse: it takes no room on the disk, and no byte of it is read.
    const std::string path = dir.path("huge.txt");
    // The cast comes before the shift because 3 << 30 does not fit in a 32-bit int. The result is
    // 3072 MB, the figure expected in the message.
    std::filesystem::resize_file(dir.write("huge.txt", ""), std::uintmax_t(3) << 30);
    s.dialogAnswers.push_back(q(path));
    s.messages.clear();
    ASSERT_TRUE(s.choose(Command::New));
    ASSERT_EQ(s.messages.size(), 1);
    EXPECT_TRUE(s.messages[0].contains(q(path)));
    EXPECT_TRUE(
        s.messages[0].contains(QStringLiteral("troppo grande per essere mostrato: 3072 MB")))
        << s.messages[0].toStdString();
    // A refused load leaves the window ready for another choice, with no source to run on.
    EXPECT_TRUE(s.isAvailable(Command::New));
    EXPECT_FALSE(s.isAvailable(Operation::Unix));
}

TEST_F(FaultsTest, AnEmptyDestinationFieldIsRefusedBeforeAnythingIsAsked)
{
    load("a\r\n");
    s.ed_path_dest.setText({});
    for (Command c : { Operation::Unix, Operation::Ascii, Operation::NumberLines }) {
        run(c, { ";" });
        EXPECT_EQ(s.messages,
            QStringList { QStringLiteral("Nessun file di destinazione indicato: "
                                         "scriverne il percorso nel campo sotto "
                                         "il righello.") });
        EXPECT_TRUE(s.prompts.isEmpty());
        expectAfterRun();
    }
}

TEST_F(FaultsTest, TheLargestSourceShownFollowsTheMemoryAvailable)
{
    // A quarter of what is available: 1 MiB here.
    s.memoryAvailable = 4u << 20;
    // One byte above the limit; the second file below is exactly at it, which fixes the comparison
    // as inclusive.
    const std::string large = dir.write("large.txt", std::string((1u << 20) + 1, 'x'));
    s.dialogAnswers.push_back(q(large));
    ASSERT_TRUE(s.choose(Command::New));
    ASSERT_EQ(s.messages.size(), 1);
    EXPECT_TRUE(s.messages[0].contains(q(large)));
    EXPECT_TRUE(s.messages[0].contains(QStringLiteral("troppo grande per essere mostrato")))
        << s.messages[0].toStdString();
    EXPECT_FALSE(s.isAvailable(Operation::Unix));

    const std::string fits = dir.write("fits.txt", std::string(1u << 20, 'x'));
    s.messages.clear();
    s.dialogAnswers.push_back(q(fits));
    ASSERT_TRUE(s.choose(Command::New));
    EXPECT_TRUE(s.messages.isEmpty());
    // The two extra bytes are the CR LF that the view adds after the last line.
    EXPECT_EQ(s.ed_file.bytes().size(), (1 << 20) + 2);
    EXPECT_TRUE(s.isAvailable(Operation::Unix));
}

TEST_F(FaultsTest, ARunTakesTheSourceThatTheLoadTookWhateverMemoryIsLeftBesideIt)
{
    // Set before the load, so that a source of 1 MiB is just admitted.
    s.memoryAvailable = 4u << 20;
    const std::string content(1u << 20, 'x');
    const std::string source = load(content);
    // Holding the source leaves less beside it than a new load of the same size would need.
    s.memoryAvailable = 1u << 20;
    // With 1 MiB available a new load would be limited to 256 KiB, yet the run accepts the source
    // because it was already admitted at its present size.
    run(Operation::Unix);
    EXPECT_TRUE(s.messages.isEmpty()) << s.messages.join('|').toStdString();
    // Compared inside EXPECT_TRUE so that a failure does not print a megabyte of text.
    EXPECT_TRUE(destinationBytes() == content + "\r\n");

    // A source grown past what the load took is refused.
    std::ofstream(source, std::ios::app) << "y";
    // One added byte makes the file larger than what was admitted. The message shows whole
    // megabytes, hence 1 MB, and the earlier result must survive the refusal.
    run(Operation::Unix);
    ASSERT_EQ(s.messages.size(), 1);
    EXPECT_TRUE(s.messages[0].contains(QStringLiteral("troppo grande per essere mostrato: 1 MB")))
        << s.messages[0].toStdString();
    EXPECT_TRUE(destinationBytes() == content + "\r\n");
    expectAfterRun();
}
