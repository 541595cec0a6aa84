// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// The real window and its logic together, offscreen: what is enabled before, during and after
// a run, Stop during a yielding run, and commands chosen while a run holds the source.
#include "app/frm_clear.h"
#include "find_action.h"
#include "platform/qt/qt_window.h"
#include "qt_printers.h"
#include "scripted_window.h"
#include "temp_dir.h"

#include <QAction>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace quendo {
namespace {

// Each test gets its own temporary directory, window and logic. load() writes the source and
// triggers New, a menu action then starts a job, and the window's onYield hook looks at the job or
// disturbs it between batches. choose() returns once the job has ended, while a bare trigger() can
// leave it running. The outcome is read from the collected messages, the enabled states and the
// bytes of a_New.txt.
class WindowRunTest : public ::testing::Test
{
protected:
    WindowRunTest()
    {
        window.setCommandHandler(&logic);
        // With no minimum time between pauses the tests can name a pause by its number: in the
        // Stop test the fourth one comes with three lines written.
        logic.setYieldInterval(std::chrono::nanoseconds(0));
        logic.Form_Load();
        window.show();
    }

    QAction *action(const char *name) { return findAction(window, name); }
    bool enabled(const char *name) { return action(name)->isEnabled(); }
    bool frameEnabled(const char *name)
    {
        return window.findChild<QWidget *>(QString::fromLatin1(name))->isEnabled();
    }

    // The path must be set before New is triggered, because the overridden file dialog answers
    // with window.path at once.
    void load(const std::string &bytes)
    {
        window.path = QString::fromStdString(dir.write("a.txt", bytes));
        action("mnu_nuovo")->trigger();
    }
    std::string destination() const { return testing::readFile(dir.path("a_New.txt")); }

    // Numbered lines with CRLF ends: lines(3) is "1\r\n2\r\n3\r\n".
    std::string lines(int count)
    {
        std::string s;
        for (int i = 1; i <= count; ++i)
            s += std::to_string(i) + "\r\n";
        return s;
    }

    testing::TempDir dir;
    ScriptedWindow window;
    // Declared after window because it is built from it; it is therefore also destroyed first.
    Frm_clear logic { window };
};

TEST_F(WindowRunTest, EnabledStatesFromStartThroughALoadAndARun)
{
    EXPECT_FALSE(frameEnabled("Frame_work"));
    EXPECT_FALSE(frameEnabled("Frame_path"));
    EXPECT_TRUE(enabled("mnu_nuovo"));
    EXPECT_FALSE(enabled("mnuFiltri"));
    EXPECT_FALSE(enabled("mnu_stop"));

    load(lines(50));
    EXPECT_TRUE(frameEnabled("Frame_work"));
    // A load alone greys New; it comes back once a run has ended.
    EXPECT_FALSE(enabled("mnu_nuovo"));
    EXPECT_TRUE(enabled("mnuFiltri"));
    EXPECT_TRUE(enabled("mnuUtility"));
    EXPECT_TRUE(enabled("mnu_stop"));

    struct During
    {
        // All start false, so if the second pause never came, the checks of stop, esci and busy
        // would fail.
        bool nuovo, filtri, utility, stop, esci, busy;
    } during {};
    window.onYield = [&](int n) {
        if (n == 2)
            during = { enabled("mnu_nuovo"), enabled("mnuFiltri"), enabled("mnuUtility"),
                enabled("mnu_stop"), enabled("mnuEsci"),
                QGuiApplication::overrideCursor() != nullptr };
    };
    window.choose(action("mnuNumeriRiga"));
    EXPECT_FALSE(during.nuovo);
    EXPECT_FALSE(during.filtri);
    EXPECT_FALSE(during.utility);
    EXPECT_TRUE(during.stop);
    EXPECT_TRUE(during.esci);
    EXPECT_TRUE(during.busy);
    EXPECT_EQ(window.messages.last(), QStringLiteral("Linee analizzate: 50"));

    // After the run: New available, Stop greyed, default pointer, the bar at 0.
    EXPECT_TRUE(enabled("mnu_nuovo"));
    EXPECT_TRUE(enabled("mnuFiltri"));
    EXPECT_TRUE(enabled("mnuUtility"));
    EXPECT_FALSE(enabled("mnu_stop"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(window.findChild<QProgressBar *>("ProgressBar1")->value(),
        window.findChild<QProgressBar *>("ProgressBar1")->minimum());
}

TEST_F(WindowRunTest, StopChosenDuringARunEndsItAndKeepsTheLinesWritten)
{
    load(lines(100));
    window.onYield = [&](int n) {
        if (n == 4)
            action("mnu_stop")->trigger();
    };
    // No answers are queued, so a text asked for comes back as a null QString, and the expected
    // lines equal the source's.
    window.choose(action("mnuTRovaSostituisci"));
    EXPECT_TRUE(
        window.messages.last().startsWith(QStringLiteral("Operazione interrotta: 3 linee")));
    EXPECT_EQ(destination(), "1\r\n2\r\n3\r\n");
    EXPECT_FALSE(enabled("mnu_stop"));
    EXPECT_TRUE(enabled("mnu_nuovo"));
}

TEST_F(WindowRunTest, CommandsChosenDuringARunDoNotStartAnother)
{
    load(lines(20));
    action("mnuDividi")->trigger(); // a first run makes New available
    bool greyed = false;
    window.onYield = [&](int n) {
        if (n != 3)
            return;
        greyed = !enabled("mnu_nuovo") && !enabled("mnuFiltri") && !enabled("mnuUtility");
        // Even a command that reached the logic would start nothing.
        logic.command(Command::New);
        // QAction::trigger() does nothing on a disabled action, so the commands go straight to the
        // logic.
        logic.command(Operation::Unix);
        logic.command(Operation::FindReplace);
    };
    // Drops what the earlier steps reported, so the list below holds this run's messages alone.
    window.messages.clear();
    window.choose(action("mnuNumeriRiga"));
    EXPECT_TRUE(greyed);
    EXPECT_EQ(window.messages, QStringList { QStringLiteral("Linee analizzate: 20") });
    EXPECT_EQ(window.path, QString::fromStdString(dir.path("a.txt")));
    std::string expected;
    for (int i = 1; i <= 20; ++i)
        expected += std::to_string(i) + ":\t" + std::to_string(i) + "\r\n\r\n";
    EXPECT_EQ(destination(), expected);
}

TEST_F(WindowRunTest, ALineRunLeavesTheWindowToItsEventsAndAStopClickedThereEndsIt)
{
    load(lines(20000));
    action("mnuNumeriRiga")->trigger();
    // The job goes on while the window is back in its own loop, with Stop available.
    EXPECT_TRUE(logic.running());
    EXPECT_TRUE(enabled("mnu_stop"));
    EXPECT_FALSE(enabled("mnu_nuovo"));
    // A zero timer fires only once an event loop runs, so Stop arrives inside loop.exec(), as a
    // click would.
    QTimer::singleShot(0, [&] { action("mnu_stop")->trigger(); });
    QEventLoop loop;
    QTimer ended;
    // Polls every millisecond, since quit() has an effect only while the loop is running.
    QObject::connect(&ended, &QTimer::timeout, [&] {
        if (!logic.running())
            loop.quit();
    });
    ended.start(1);
    loop.exec();
    window.waitForJob();

    ASSERT_FALSE(window.messages.isEmpty());
    EXPECT_TRUE(window.messages.last().startsWith(QStringLiteral("Operazione interrotta: ")))
        << window.messages.last().toStdString();
    std::string all;
    for (int i = 1; i <= 20000; ++i)
        all += std::to_string(i) + ":\t" + std::to_string(i) + "\r\n\r\n";
    const std::string written = destination();
    EXPECT_LT(written.size(), all.size()) << "the run ended before its last line";
    // A prefix could still end inside a record, as "12:\t12\r\n" does; the check of the ending
    // rules that out.
    EXPECT_EQ(written, all.substr(0, written.size()));
    EXPECT_TRUE(written.empty() || written.ends_with("\r\n\r\n")) << "whole records only";
    EXPECT_TRUE(enabled("mnu_nuovo"));
    EXPECT_FALSE(enabled("mnu_stop"));
}

} // namespace
} // namespace quendo
