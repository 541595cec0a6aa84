// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window_fixture.h"

using namespace quendo;
using namespace quendo::testing;

// Drives the window on the in-memory surface from start-up through loading. A load queues the
// dialog's answer, chooses New and leaves its result in the views, the panels, the messages and
// the set of available commands, which the tests then read. The first test builds its own surface,
// because the fixture has already called Form_Load and cleared the greeting. The others share one
// window for the whole test, so what a load leaves behind meets the next one, and after a
// successful load a run is needed before New can be chosen again.
TEST(StartUp, GreetsBeforeShowingTheFolderAndOpensInStateA)
{
    TestSurface s;
    Frm_clear w(s);
    QString panelWhileGreeting = QStringLiteral("unset");
    // Samples the panel at the moment the message is shown. The starting value "unset" tells a
    // callback that never ran from a panel that was still empty.
    s.onMessage = [&](const QString &) { panelWhileGreeting = s.StatusBar1.panelText(1); };
    w.Form_Load();
    EXPECT_EQ(s.messages, QStringList { QStringLiteral("Benvenuto su\r\nQUENDO 1.5") });
    EXPECT_EQ(panelWhileGreeting, QString());
    EXPECT_EQ(s.StatusBar1.panelText(1), QStringLiteral("Home dir: /opt/quendo/bin"));
    EXPECT_FALSE(s.Frame_work.isEnabled());
    EXPECT_FALSE(s.Frame_path.isEnabled());
    EXPECT_TRUE(s.isAvailable(Command::New));
    EXPECT_TRUE(s.isAvailable(Command::Exit));
    for (Command c :
        std::initializer_list<Command> { Operation::Ascii, Operation::FixLen, Operation::Unix,
            Operation::FindReplace, Operation::Split, Operation::NumberLines, Command::Stop })
        EXPECT_FALSE(s.isAvailable(c));
    EXPECT_EQ(s.ProgressBar1.value(), 0.0f);
}

class LoadTest : public WindowTest
{
};

TEST_F(LoadTest, ShowsTheSourceWithItsLineCountAndProposesTheDestination)
{
    struct Case
    {
        const char *name;
        std::string bytes;
        int lines;
        std::string view;
    };
    // A CR ends a line and takes a directly following LF with it, while an LF alone stays inside
    // its line. So "a\r\r\nb\r\n" is "a", an empty line and "b", three in all, and "a\nb\nc\n" is
    // one. The view closes each line with CR LF, also where the source ended without one.
    const Case cases[] = {
        { "CR LF", "uno\r\ndue\r\n", 2, "uno\r\ndue\r\n" },
        { "LF only is one line", "a\nb\nc\n", 1, "a\nb\nc\n\r\n" },
        { "CR only", "a\rb\rc", 3, "a\r\nb\r\nc\r\n" },
        { "CR CR LF", "a\r\r\nb\r\n", 3, "a\r\n\r\nb\r\n" },
        { "ends in an empty line", "a\r\n\r\n", 2, "a\r\n\r\n" },
        { "no final terminator", "a\r\nb", 2, "a\r\nb\r\n" },
        { "one line", "solo", 1, "solo\r\n" },
        { "empty file", "", 0, "" },
        { "every byte value", std::string("\0\x01\x80\xFF", 4), 1,
            std::string("\0\x01\x80\xFF\r\n", 6) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = load(c.bytes);
        EXPECT_EQ(s.ed_file.bytes(), b(c.view));
        EXPECT_EQ(s.StatusBar1.panelText(3), QString::number(c.lines) + QStringLiteral(" linee"));
        EXPECT_EQ(w.state().line_count, c.lines);
        EXPECT_EQ(s.ed_path.text(), q(path));
        EXPECT_EQ(destination(), dir.path("a_New.txt"));
        EXPECT_TRUE(s.messages.isEmpty());
        // State C: New greyed, the operations and Stop available.
        EXPECT_FALSE(s.isAvailable(Command::New));
        EXPECT_TRUE(s.isAvailable(Operation::Unix));
        EXPECT_TRUE(s.isAvailable(Operation::NumberLines));
        EXPECT_TRUE(s.isAvailable(Command::Stop));
        // A run makes New available again for the next case.
        run(Operation::Split);
    }
}

TEST_F(LoadTest, TheDialogGetsThePlaceholderAndTheFilter)
{
    load("x");
    EXPECT_EQ(s.events.first(), QStringLiteral("dialog: Seleziona un file...|*.txt"));
    EXPECT_TRUE(s.ed_file.focused > 0);
}

TEST_F(LoadTest, ACancelledDialogLeavesNoOperationToStart)
{
    load("uno\r\n");
    run(Operation::Split);
    // An empty optional stands for a dialog closed without a choice. The load and run before it
    // leave a count and views that the cancellation could wrongly keep.
    s.dialogAnswers.push_back(std::nullopt);
    s.messages.clear();
    ASSERT_TRUE(s.choose(Command::New));
    EXPECT_EQ(s.messages, QStringList { QStringLiteral("Nessun File selezionato!") });
    EXPECT_EQ(s.ed_path.text(), QStringLiteral("Seleziona un file..."));
    // The proposal is worked out from the placeholder as from any path: the last four characters
    // "e..." go, then "_New." and the last three characters "..." are added.
    EXPECT_EQ(s.ed_path_dest.text(), QStringLiteral("Seleziona un fil_New...."));
    EXPECT_EQ(s.ed_file.bytes(), QByteArray());
    EXPECT_EQ(s.ed_file_new.bytes(), QByteArray());
    EXPECT_EQ(w.state().line_count, 1) << "the earlier count stays";
    EXPECT_TRUE(s.isAvailable(Command::New));
    for (Command c :
        std::initializer_list<Command> { Operation::Unix, Operation::FindReplace, Command::Stop })
        EXPECT_FALSE(s.isAvailable(c));
}

TEST_F(LoadTest, APathHoldingThePlaceholderCountsAsNoChoice)
{
    // The file exists and could be read, so only the placeholder inside its path can cause the
    // refusal. The second name differs just in its first letter's case and loads, which shows that
    // the comparison is case-sensitive.
    std::string odd = dir.write("Seleziona un file....txt", "x");
    s.dialogAnswers.push_back(q(odd));
    s.choose(Command::New);
    EXPECT_EQ(s.messages, QStringList { QStringLiteral("Nessun File selezionato!") });

    std::string otherCase = dir.write("seleziona un file....txt", "x");
    s.messages.clear();
    s.dialogAnswers.push_back(q(otherCase));
    s.choose(Command::New);
    EXPECT_TRUE(s.messages.isEmpty());
    EXPECT_EQ(s.ed_file.bytes(), QByteArray("x\r\n"));
}

TEST_F(LoadTest, AFileThatCannotBeReadIsNamedWithTheReason)
{
    struct Case
    {
        const char *name;
        std::string path;
        const char *reason;
    };
    const Case cases[] = {
        { "missing", dir.path("nessuno.txt"), "il file o la cartella non esiste" },
        { "folder", dir.path(), "è una cartella, non un file" },
    };
    // A failed load leaves New available, so the cases follow one another without a run between
    // them.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        s.messages.clear();
        s.dialogAnswers.push_back(q(c.path));
        ASSERT_TRUE(s.choose(Command::New));
        ASSERT_EQ(s.messages.size(), 1);
        EXPECT_TRUE(s.messages[0].contains(q(c.path))) << s.messages[0].toStdString();
        EXPECT_TRUE(s.messages[0].contains(QString::fromUtf8(c.reason)))
            << s.messages[0].toStdString();
        EXPECT_TRUE(s.isAvailable(Command::New));
        EXPECT_FALSE(s.isAvailable(Operation::Unix));
        EXPECT_FALSE(s.isAvailable(Command::Stop));
    }
}

TEST_F(LoadTest, ASecondLoadReplacesTheFirst)
{
    // Three lines against one in the second load, so a view, buffer or count left over from the
    // first would show.
    load("uno\r\ndue\r\ntre\r\n");
    run(Operation::Split);
    load("solo\r\n", "b.txt");
    EXPECT_EQ(s.ed_file.bytes(), QByteArray("solo\r\n"));
    EXPECT_EQ(w.state().text_buffer, "solo\r\n");
    EXPECT_EQ(s.StatusBar1.panelText(3), QStringLiteral("1 linee"));
    EXPECT_EQ(destination(), dir.path("b_New.txt"));
    // The bar ends at the earlier load's count.
    EXPECT_EQ(s.ProgressBar1.value(), 3.0f);
}

TEST_F(LoadTest, StopOutsideARunOnlyRecordsTheRequest)
{
    load("a\r\n");
    // With nothing running, the request is only stored, as the text "True", and the available
    // commands stay those of a loaded file.
    ASSERT_TRUE(s.choose(Command::Stop));
    EXPECT_EQ(w.state().stop_request, QStringLiteral("True"));
    EXPECT_TRUE(s.messages.isEmpty());
    EXPECT_TRUE(s.isAvailable(Command::Stop));
    EXPECT_FALSE(s.isAvailable(Command::New));
}

TEST_F(LoadTest, ExitEndsTheProgramFromAnyState)
{
    // Exit does not return to its caller: the surface ends the program by throwing, and records
    // that it did.
    EXPECT_THROW(s.choose(Command::Exit), ProgramEnded);
    EXPECT_TRUE(s.ended);
}
