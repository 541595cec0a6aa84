// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window_fixture.h"

using namespace quendo;
using namespace quendo::testing;

// Checks what happens around an operation when it is run from the window: the name stored, the
// prompts and messages, the destination file, the views and which commands are available. A test
// loads a source, runs an operation with the answers to its prompts, and compares the results.
// Tests that must look or act inside a run set s.onYield, which is called during the run with a
// number that tells one yield from another.
class DispatcherTest : public WindowTest
{
};

TEST_F(DispatcherTest, EachItemStoresItsOperationsName)
{
    const std::pair<Operation, QString> names[] = {
        { Operation::Ascii, QStringLiteral("ASCII") },
        { Operation::Split, QStringLiteral("Dividi") },
        { Operation::FixLen, QStringLiteral("FixLen") },
        { Operation::NumberLines, QStringLiteral("NumeriRiga") },
        { Operation::FindReplace, QStringLiteral("TRovaSostituisci") },
        { Operation::Unix, QStringLiteral("Unix") },
    };
    load("uno\r\n");
    // Neighbouring names differ, so a name left over from the run before would fail here.
    for (const auto &[operation, name] : names) {
        run(operation);
        EXPECT_EQ(w.state().operation, name);
    }
}

TEST_F(DispatcherTest, SplitOnlySaysItIsNotDone)
{
    load("uno\r\n");
    // Gives the result view a known content, to show that Split leaves it as it was.
    s.ed_file_new.setBytes("earlier");
    run(Operation::Split);
    EXPECT_EQ(s.messages, QStringList { QStringLiteral("Funzionalità non completata!") });
    EXPECT_FALSE(fileExists(destination()));
    EXPECT_EQ(s.ed_file.bytes(), QByteArray("uno\r\n"));
    EXPECT_EQ(s.ed_file_new.bytes(), QByteArray("earlier"));
    EXPECT_EQ(w.state().operation, QStringLiteral("Dividi"));
    expectAfterRun();
}

TEST_F(DispatcherTest, RefusedTerminatorEntriesRunNothing)
{
    load("a;b\r\n");
    // Refused are entries that are empty or only spaces, and those still longer than one character
    // after trimming: 59 counts as two characters, not as the code of the semicolon, and the space
    // inside "; ;" stays.
    for (QString entry : { QString(), QStringLiteral(" "), QStringLiteral("   "),
             QStringLiteral(";;"), QStringLiteral("59"), QStringLiteral("; ;") }) {
        SCOPED_TRACE(entry.toStdString());
        run(Operation::Ascii, { entry });
        EXPECT_EQ(s.prompts, QStringList { QStringLiteral("Inserire il carattere terminatore:") });
        EXPECT_EQ(s.messages, QStringList { QStringLiteral("Inserire al max un carattere!") });
        EXPECT_FALSE(fileExists(destination()));
        EXPECT_EQ(s.StatusBar1.panelText(1), QStringLiteral("Home dir: /opt/quendo/bin"));
        expectAfterRun();
    }
    // The next run opens the source as usual.
    run(Operation::Ascii, { QStringLiteral("  ;  ") });
    // The trimmed terminator cuts the source into "a" and "b\r\n", and each piece gets a CRLF
    // after it, hence the two at the end.
    EXPECT_EQ(destinationBytes(), "a\r\nb\r\n\r\n");
}

TEST_F(DispatcherTest, TerminatorTestTrimsSpacesOnly)
{
    load("a\tb");
    // A tab is white space too: a trim that took more than spaces would leave nothing and the
    // entry would be refused.
    run(Operation::Ascii, { QStringLiteral("\t") });
    EXPECT_EQ(destinationBytes(), "a\r\nb\r\n");
    run(Operation::Ascii, { QStringLiteral(" \t ") });
    EXPECT_EQ(destinationBytes(), "a\r\nb\r\n");
}

TEST_F(DispatcherTest, FindAndReplaceAsksBothTextsEvenWhenCancelled)
{
    load("abc\r\n\r\n");
    run(Operation::FindReplace, {});
    EXPECT_EQ(
        s.prompts, (QStringList { QStringLiteral("Trova:"), QStringLiteral("Sostituisci con:") }));
    // Two empty texts: the empty find text is found in the non-empty line only.
    EXPECT_EQ(s.messages, QStringList { QStringLiteral("Linee analizzate: 1") });
    EXPECT_EQ(destinationBytes(), "abc\r\n\r\n");
    expectAfterRun();
}

TEST_F(DispatcherTest, EveryRunSetsTheRangeFromTheLineCountAndEndsAtZero)
{
    load("a\nb\nc\nd\ne\nf\ng\r\nh\r\ni\r\n"); // 3 lines, 17 bytes
    // Start values that the checks below reject, so the test also fails if the run never yields.
    float maxDuringRun = -1, minDuringRun = -1;
    bool busyDuringRun = false, stopDuringRun = false;
    s.onYield = [&](int) {
        maxDuringRun = s.ProgressBar1.max();
        minDuringRun = s.ProgressBar1.min();
        busyDuringRun = s.busy;
        stopDuringRun = s.mnu_stop.isEnabled();
    };
    run(Operation::NumberLines);
    EXPECT_EQ(minDuringRun, 0.0f);
    // Only CRLF ends a line here: the six bare line feeds do not count, which leaves the lines
    // ending after g, h and i.
    EXPECT_EQ(maxDuringRun, 3.0f);
    EXPECT_TRUE(busyDuringRun);
    EXPECT_TRUE(stopDuringRun);
    expectAfterRun();
}

TEST_F(DispatcherTest, NewIsGreyedAfterLoadingAndAvailableAfterTheFirstRun)
{
    load("a\r\n");
    EXPECT_FALSE(s.isAvailable(Command::New));
    run(Operation::Unix);
    EXPECT_TRUE(s.isAvailable(Command::New));
    EXPECT_FALSE(s.isAvailable(Command::Stop));
}

TEST_F(DispatcherTest, TheDestinationFieldIsReadWhenTheRunWrites)
{
    load("a\nb");
    // Changed after loading, so the output must go to this name and not to a_New.txt.
    s.ed_path_dest.setText(q(dir.path("altro.txt")));
    run(Operation::Unix);
    EXPECT_EQ(readFile(dir.path("altro.txt")), "a\r\nb\r\n");
    EXPECT_FALSE(fileExists(dir.path("a_New.txt")));
    // The path field changes nothing: runs open the chosen source.
    s.ed_path.setText(q(dir.path("nothing.txt")));
    run(Operation::Unix);
    EXPECT_TRUE(s.messages.isEmpty());
}

TEST_F(DispatcherTest, CommandsChosenDuringARunDoNotStartAnother)
{
    load("1\r\n2\r\n3\r\n4\r\n");
    // Without this first run New would be greyed anyway, and its refusal below would prove nothing
    // about running.
    run(Operation::Unix); // New becomes available after a run
    QStringList availableDuringRun;
    int handled = 0;
    s.onYield = [&](int) {
        for (Command c : std::initializer_list<Command> { Command::New, Operation::Unix,
                 Operation::Ascii, Operation::FixLen, Operation::FindReplace, Operation::Split,
                 Operation::NumberLines })
            if (s.choose(c))
                ++handled;
        availableDuringRun << (s.isAvailable(Command::Stop) ? "Stop" : "");
        availableDuringRun << (s.isAvailable(Command::Exit) ? "Exit" : "");
    };
    run(Operation::NumberLines);
    EXPECT_EQ(handled, 0);
    EXPECT_TRUE(availableDuringRun.contains("Stop"));
    EXPECT_TRUE(availableDuringRun.contains("Exit"));
    EXPECT_EQ(s.messages, QStringList { QStringLiteral("Linee analizzate: 4") });
    expectAfterRun();
}

TEST_F(DispatcherTest, ExitDuringALineRunKeepsTheLinesAlreadyWritten)
{
    load("1\r\n2\r\n3\r\n4\r\n");
    s.onYield = [&](int n) {
        if (n == 3)
            s.choose(Command::Exit);
    };
    EXPECT_THROW(run(Operation::NumberLines), ProgramEnded);
    EXPECT_EQ(destinationBytes(), "1:\t1\r\n\r\n2:\t2\r\n\r\n");
}

TEST_F(DispatcherTest, StopEndsAYieldingRunAtItsNextStep)
{
    load("1\r\n2\r\n3\r\n4\r\n5\r\n");
    s.onYield = [&](int n) {
        if (n == 3)
            s.choose(Command::Stop);
    };
    run(Operation::NumberLines);
    EXPECT_EQ(destinationBytes(), "1:\t1\r\n\r\n2:\t2\r\n\r\n");
    // An ASSERT, because the next check reads messages[0] and must not run on an empty list.
    ASSERT_EQ(s.messages.size(), 1);
    EXPECT_TRUE(
        s.messages[0].startsWith(QStringLiteral("Operazione interrotta: 2 linee elaborate")));
    // The view holds the same two lines as the file, but without the empty line after each.
    EXPECT_EQ(s.ed_file_new.bytes(), QByteArray("1:\t1\r\n2:\t2\r\n"));
    expectAfterRun();

    // A stopped run leaves no request behind, and a Stop chosen outside a run is dropped too.
    s.onYield = nullptr;
    s.choose(Command::Stop); // not available: nothing happens
    // No line holds an x, so a normal end reports 0 lines; a Stop still remembered would give the
    // interrupted message instead.
    run(Operation::FindReplace, { "x", "y" });
    EXPECT_EQ(s.messages, QStringList { QStringLiteral("Linee analizzate: 0") });
}

TEST_F(DispatcherTest, StopDuringFixedLengthWritesNoDestination)
{
    // Long enough for the run to reach a second yield, where Stop is chosen. Unlike NumberLines,
    // which keeps the lines done so far, a stopped FixLen leaves no destination file and an empty
    // view.
    load(std::string(300000, 'x'));
    s.onYield = [&](int n) {
        if (n == 2)
            s.choose(Command::Stop);
    };
    run(Operation::FixLen, { "10" });
    EXPECT_FALSE(fileExists(destination()));
    EXPECT_EQ(s.messages,
        QStringList { QStringLiteral(
            "Operazione interrotta: il file di destinazione non è stato scritto.") });
    EXPECT_EQ(s.ed_file_new.bytes(), QByteArray());
    expectAfterRun();
}

TEST_F(DispatcherTest, AStopChosenBeforeARunDoesNotEndIt)
{
    load("1\r\n2\r\n");
    s.choose(Command::Stop); // state C: Stop is available and only records the request
    run(Operation::NumberLines);
    // Both lines are counted, so the earlier request was dropped when the run began.
    EXPECT_EQ(s.messages, QStringList { QStringLiteral("Linee analizzate: 2") });
}
