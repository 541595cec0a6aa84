// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// A file handed to the window (named at start, dropped on it): taken as if New had been chosen
// and the file picked in the dialog, and only while New could be chosen.
#include "window_fixture.h"

#include <QFile>
#include <QStringList>
#include <filesystem>
#include <optional>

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

// A name whose bytes are not UTF-8 reads, as text, like the name with U+FFFD in their place:
// the window opens exactly the file it was given, or says why it cannot, and never another.
TEST_F(HandedSourceTest, ANameThatIsNotUtf8IsNeverTakenForAnother)
{
    const std::string notUtf8 = dir.path("caf\xE9.txt");
    const std::string replacement = dir.path("caf\xEF\xBF\xBD.txt"); // U+FFFD in the name
    const QString refused = QStringLiteral("Il nome del file di origine «%1» non è in UTF-8: la "
                                           "finestra non può aprirlo senza rischiare di prendere "
                                           "un altro file. Si può rinominarlo, oppure usare "
                                           "quendo-cli, che lo legge com'è.")
                                .arg(q(dir.path("caf\\xE9.txt")));
    const QString asText = q(replacement); // what a dialog shows for either name
    ASSERT_EQ(QFile::decodeName(b(notUtf8)), asText);
    enum class Given { Bytes, Dialog };
    struct Case
    {
        const char *name;
        bool besideIt; // caf\xEF\xBF\xBD.txt exists beside caf\xE9.txt
        Given given;
        std::string path; // the bytes given; the dialog gives their text
        std::optional<std::string> loaded; // the bytes shown, or the refusal
    };
    const Case cases[] = {
        { "alone, named by its bytes", false, Given::Bytes, notUtf8, std::nullopt },
        { "alone, picked in the dialog", false, Given::Dialog, notUtf8, std::nullopt },
        { "beside its look-alike, named by its bytes", true, Given::Bytes, notUtf8, std::nullopt },
        { "beside its look-alike, picked in the dialog", true, Given::Dialog, notUtf8,
            std::nullopt },
        { "the look-alike named by its bytes", true, Given::Bytes, replacement, "sostituto\r\n" },
        { "the look-alike picked in the dialog, alone", false, Given::Dialog, replacement,
            "sostituto\r\n" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directory(dir.path());
        if (c.path == notUtf8 || c.besideIt)
            dir.write("caf\xE9.txt", "vero\r\n");
        if (c.path == replacement || c.besideIt)
            dir.write("caf\xEF\xBF\xBD.txt", "sostituto");
        const std::size_t files = entriesIn(dir.path());

        TestSurface window;
        Frm_clear logic(window);
        window.setCommandHandler(&logic);
        logic.setYieldInterval(std::chrono::nanoseconds(0));
        if (c.given == Given::Bytes) {
            logic.openSource(QFile::decodeName(b(c.path)), b(c.path));
        } else {
            window.dialogAnswers.push_back(QFile::decodeName(b(c.path)));
            ASSERT_TRUE(window.choose(Command::New));
        }
        if (c.loaded) {
            EXPECT_EQ(window.messages, QStringList());
            EXPECT_EQ(window.ed_file.bytes(), b(*c.loaded));
            EXPECT_EQ(window.ed_path_dest.text(), q(dir.path("caf\xEF\xBF\xBD_New.txt")));
            ASSERT_TRUE(window.choose(Operation::Unix));
            EXPECT_EQ(readFile(dir.path("caf\xEF\xBF\xBD_New.txt")), *c.loaded);
        } else {
            EXPECT_EQ(window.messages, QStringList { refused });
            EXPECT_EQ(window.ed_file.bytes(), QByteArray());
            EXPECT_EQ(window.ed_path_dest.text(), QString()) << "no destination is proposed";
            EXPECT_FALSE(window.isAvailable(Operation::Unix));
            EXPECT_FALSE(window.choose(Operation::Unix));
            EXPECT_TRUE(window.isAvailable(Command::New)) << "another file can be chosen";
            EXPECT_EQ(entriesIn(dir.path()), files) << "nothing was written";
        }
    }
}
