// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// A file handed to the window (named at start, dropped on it): taken as if New had been chosen
// and the file picked in the dialog, and only while New could be chosen.
#include "window_fixture.h"

using namespace quendo;
using namespace quendo::testing;

namespace {

// What the user sees after a load, whichever way the file came.
struct Seen
{
    QStringList messages;
    QString path, destination, lines;
    QByteArray source, result;
    bool nuovo, filtri, utility, stop, frames;

    bool operator==(const Seen &) const = default;
};

Seen seen(const TestSurface &s)
{
    return { s.messages, s.ed_path.text(), s.ed_path_dest.text(), s.StatusBar1.panelText(3),
        s.ed_file.bytes(), s.ed_file_new.bytes(), s.isAvailable(Command::New),
        s.isAvailable(Operation::Unix), s.isAvailable(Operation::NumberLines),
        s.isAvailable(Command::Stop), s.Frame_work.isEnabled() && s.Frame_path.isEnabled() };
}

void PrintTo(const Seen &v, std::ostream *os)
{
    *os << "messages=" << v.messages.join(QLatin1Char('|')).toStdString()
        << " path=" << v.path.toStdString() << " destination=" << v.destination.toStdString()
        << " lines=" << v.lines.toStdString() << " source=" << v.source.size() << " bytes"
        << " New=" << v.nuovo << " Filtri=" << v.filtri << " Utility=" << v.utility
        << " Stop=" << v.stop << " frames=" << v.frames;
}

class HandedSourceTest : public WindowTest
{
};

} // namespace

TEST_F(HandedSourceTest, IsTakenAsIfPickedInTheDialog)
{
    const std::string text = dir.write("dati.txt", "uno\r\ndue\r\ntre");
    struct Case
    {
        const char *name;
        std::string path;
    };
    const Case cases[] = {
        { "a text file", text },
        { "missing", dir.path("nessuno.txt") },
        { "a folder", dir.path() },
        { "holding the placeholder", dir.path("Seleziona un file....txt") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same file picked in the dialog of a window of its own.
        TestSurface picked;
        Frm_clear pickedWindow(picked);
        picked.setCommandHandler(&pickedWindow);
        pickedWindow.Form_Load();
        picked.messages.clear();
        picked.dialogAnswers.push_back(q(c.path));
        ASSERT_TRUE(picked.choose(Command::New));

        TestSurface handed;
        Frm_clear handedWindow(handed);
        handed.setCommandHandler(&handedWindow);
        handedWindow.Form_Load();
        handed.messages.clear();
        handed.events.clear();
        ASSERT_TRUE(handedWindow.acceptsSource());
        handedWindow.openSource(q(c.path));

        EXPECT_EQ(seen(handed), seen(picked));
        for (const QString &event : handed.events)
            EXPECT_FALSE(event.startsWith(QStringLiteral("dialog:"))) << event.toStdString();
    }
    // Not both wrong alike: the readable file is shown, with its count and destination.
    TestSurface s2;
    Frm_clear w2(s2);
    w2.openSource(q(text));
    EXPECT_EQ(s2.ed_file.bytes(), QByteArray("uno\r\ndue\r\ntre\r\n"));
    EXPECT_EQ(s2.StatusBar1.panelText(3), QStringLiteral("3 linee"));
    EXPECT_EQ(s2.ed_path_dest.text(), q(dir.path("dati_New.txt")));
    EXPECT_FALSE(s2.isAvailable(Command::New));
    EXPECT_TRUE(s2.isAvailable(Operation::Unix));
}

TEST_F(HandedSourceTest, IsTakenOnlyWhileNewCouldBeChosen)
{
    const std::string other = dir.write("altro.txt", "altro\r\n");
    EXPECT_TRUE(w.acceptsSource()); // state A

    bool duringDialog = true;
    s.onDialog = [&] { duringDialog = w.acceptsSource(); };
    load("r1\r\nr2\r\nr3\r\n");
    s.onDialog = nullptr;
    EXPECT_FALSE(duringDialog);
    EXPECT_FALSE(w.acceptsSource()); // state C

    // Refused in state C: nothing changes.
    const QByteArray shown = s.ed_file.bytes();
    w.openSource(q(other));
    EXPECT_EQ(s.ed_file.bytes(), shown);
    EXPECT_EQ(s.ed_path.text(), q(dir.path("a.txt")));

    run(Operation::Split);
    EXPECT_TRUE(w.acceptsSource()); // state E

    // During a run that yields.
    bool duringRun = true;
    s.onYield = [&](int n) {
        if (n != 1)
            return;
        duringRun = w.acceptsSource();
        w.openSource(q(other));
    };
    run(Operation::NumberLines);
    s.onYield = nullptr;
    EXPECT_FALSE(duringRun);
    EXPECT_EQ(s.ed_path.text(), q(dir.path("a.txt")));
    EXPECT_EQ(destinationBytes(), "1:\tr1\r\n\r\n2:\tr2\r\n\r\n3:\tr3\r\n\r\n");

    // Once the run has ended, a handed file replaces the source.
    EXPECT_TRUE(w.acceptsSource());
    w.openSource(q(other));
    EXPECT_EQ(s.ed_path.text(), q(other));
    EXPECT_EQ(s.ed_file.bytes(), QByteArray("altro\r\n"));
}
