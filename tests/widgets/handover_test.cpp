// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// Files handed to the real window by a drop, and where the window goes on screens of every
// size. The screen is the test's own: see CMakeLists.txt for the screens it runs on.
#include "app/frm_clear.h"
#include "find_action.h"
#include "platform/qt/qt_window.h"
#include "qt_printers.h"
#include "scripted_window.h"
#include "temp_dir.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QWindow>
#include <Qsci/qsciscintillabase.h>
#include <gtest/gtest.h>

namespace quendo {
namespace {

class DropTest : public ::testing::Test
{
protected:
    DropTest()
    {
        window.setCommandHandler(&logic);
        logic.Form_Load();
        window.messages.clear();
        window.show();
    }

    // Drags the mime data over the widget at the window's point and, when it is taken there,
    // drops it. Gives the action the window answered the drop with (IgnoreAction: refused).
    Qt::DropAction drop(QWidget *where, QMimeData *data,
        Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction)
    {
        const QPoint at = where->rect().center();
        QDragEnterEvent enter(at, offered, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(where, &enter);
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        QDropEvent dropped(QPointF(at), offered, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(where, &dropped);
        QApplication::processEvents();
        return dropped.isAccepted() ? dropped.dropAction() : Qt::IgnoreAction;
    }
    static QMimeData *files(const QList<QUrl> &urls)
    {
        auto *data = new QMimeData;
        data->setUrls(urls);
        return data;
    }
    QMimeData *file(const std::string &path)
    {
        return files({ QUrl::fromLocalFile(QString::fromStdString(path)) });
    }
    QAction *action(const char *name) { return findAction(window, name); }
    QWidget *widget(const char *name)
    {
        return window.findChild<QWidget *>(QString::fromLatin1(name));
    }
    // Where a drop over a view arrives: the part of the view that shows the text.
    QWidget *viewArea(const char *name)
    {
        return window.findChild<QsciScintillaBase *>(QString::fromLatin1(name))->viewport();
    }
    QString shownPath() { return window.controls().ed_path.text(); }
    QString lineCount() { return window.controls().StatusBar1.panelText(3); }

    testing::TempDir dir;
    ScriptedWindow window;
    Frm_clear logic { window };
};

TEST_F(DropTest, AFileDroppedWhileNewIsEnabledIsLoaded)
{
    const std::string first = dir.write("a.txt", "uno\r\ndue\r\n");
    const std::string second = dir.write("b.txt", "tre\r\n");
    // State A: the frames are disabled; the drop lands on the window around them.
    std::unique_ptr<QMimeData> data(file(first));
    EXPECT_EQ(drop(viewArea("ed_file"), data.get()), Qt::CopyAction);
    EXPECT_EQ(shownPath(), QString::fromStdString(first));
    EXPECT_EQ(lineCount(), QStringLiteral("2 linee"));
    EXPECT_EQ(window.controls().ed_path_dest.text(), QString::fromStdString(dir.path("a_New.txt")));
    EXPECT_FALSE(findAction(window, "mnu_nuovo")->isEnabled());
    EXPECT_TRUE(findAction(window, "mnuFiltri")->isEnabled());
    EXPECT_EQ(window.messages, QStringList());

    // State E, the views enabled: a drop on a view or a field loads too, and no path is typed.
    action("mnuDividi")->trigger();
    window.messages.clear();
    for (const char *target : { "ed_file", "ed_file_new", "ed_path", "ed_path_dest" }) {
        SCOPED_TRACE(target);
        std::unique_ptr<QMimeData> again(file(second));
        QWidget *where = QString::fromLatin1(target).startsWith(QLatin1String("ed_file"))
            ? viewArea(target)
            : widget(target);
        EXPECT_EQ(drop(where, again.get()), Qt::CopyAction);
        EXPECT_EQ(shownPath(), QString::fromStdString(second));
        EXPECT_EQ(window.controls().ed_file.bytes(), QByteArray("tre\r\n"));
        EXPECT_EQ(window.controls().ed_file_new.bytes(), QByteArray());
        EXPECT_EQ(
            window.controls().ed_path_dest.text(), QString::fromStdString(dir.path("b_New.txt")));
        action("mnuDividi")->trigger();
    }
}

TEST_F(DropTest, ADropIsRefusedWhileNewIsNotAvailableOrWhenItIsNoSingleLocalFile)
{
    const std::string source = dir.write("a.txt", "uno\r\n");
    const std::string other = dir.write("b.txt", "due\r\n");
    const QUrl local = QUrl::fromLocalFile(QString::fromStdString(other));
    struct Case
    {
        const char *name;
        QList<QUrl> urls;
        Qt::DropActions offered;
    };
    const Case refusedAnywhere[] = {
        { "two files", { local, QUrl::fromLocalFile(QString::fromStdString(source)) },
            Qt::CopyAction | Qt::MoveAction },
        { "a remote file", { QUrl(QStringLiteral("https://example.org/b.txt")) }, Qt::CopyAction },
        // A move would have the file manager delete the source.
        { "move only", { local }, Qt::MoveAction },
    };
    for (const Case &c : refusedAnywhere) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QMimeData> data(files(c.urls));
        EXPECT_EQ(drop(&window, data.get(), c.offered), Qt::IgnoreAction);
        EXPECT_EQ(lineCount(), QStringLiteral("Line:"));
        EXPECT_TRUE(findAction(window, "mnu_nuovo")->isEnabled());
    }

    // State C: a source is loaded and New is greyed until a run ends.
    window.path = QString::fromStdString(source);
    action("mnu_nuovo")->trigger();
    for (QWidget *where : { static_cast<QWidget *>(&window), viewArea("ed_file"), widget("ed_path"),
             widget("ProgressBar1") }) {
        SCOPED_TRACE(where->objectName().toStdString());
        std::unique_ptr<QMimeData> data(file(other));
        EXPECT_EQ(drop(where, data.get()), Qt::IgnoreAction);
        EXPECT_EQ(shownPath(), QString::fromStdString(source));
        EXPECT_EQ(window.controls().ed_file.bytes(), QByteArray("uno\r\n"));
        EXPECT_EQ(window.controls().ed_path.text(), QString::fromStdString(source));
    }
}

// A file manager's address keeps, escaped, each byte of a name that is no part of a UTF-8
// character: the file named so is refused, never taken for the one whose name reads alike.
TEST_F(DropTest, ADroppedNameThatIsNotUtf8IsNeverTakenForAnother)
{
    dir.write("caf\xE9.txt", "vero\r\n");
    dir.write("caf\xEF\xBF\xBD.txt", "sostituto\r\n");
    // The list of addresses as a file manager gives it; QUrl would not keep the byte.
    auto address = [&](const std::string &name) {
        auto *data = new QMimeData;
        data->setData(QStringLiteral("text/uri-list"),
            "file://" + QByteArray::fromStdString(dir.path(name)).toPercentEncoding("/") + "\r\n");
        return data;
    };
    std::unique_ptr<QMimeData> notUtf8(address("caf\xE9.txt"));
    EXPECT_EQ(drop(viewArea("ed_file"), notUtf8.get()), Qt::CopyAction);
    EXPECT_EQ(window.messages,
        QStringList { QStringLiteral("Il nome del file di origine «%1» non è in UTF-8: la "
                                     "finestra non può aprirlo senza rischiare di prendere un "
                                     "altro file. Si può rinominarlo, oppure usare quendo-cli, "
                                     "che lo legge com'è.")
                          .arg(QString::fromStdString(dir.path("caf\\xE9.txt"))) });
    EXPECT_EQ(window.controls().ed_file.bytes(), QByteArray());
    EXPECT_FALSE(findAction(window, "mnuFiltri")->isEnabled());

    window.messages.clear();
    std::unique_ptr<QMimeData> lookAlike(address("caf\xEF\xBF\xBD.txt"));
    EXPECT_EQ(drop(viewArea("ed_file"), lookAlike.get()), Qt::CopyAction);
    EXPECT_EQ(window.messages, QStringList());
    EXPECT_EQ(window.controls().ed_file.bytes(), QByteArray("sostituto\r\n"));
}

TEST_F(DropTest, TextDraggedOverAViewStaysTheViews)
{
    window.path = QString::fromStdString(dir.write("a.txt", "uno\r\n"));
    action("mnu_nuovo")->trigger();
    action("mnuDividi")->trigger();
    QMimeData text;
    text.setText(QStringLiteral("parole"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewArea("ed_file"), &enter);
    EXPECT_TRUE(enter.isAccepted());
}

// The stored place when the screen has room; otherwise moved, and made smaller only along a
// side that the screen cannot hold.
TEST(PlaceOnScreen, MovesBeforeItShrinks)
{
    const QSize window(736, 566);
    struct Case
    {
        const char *name;
        QRect available;
        QRect placed;
    };
    const Case cases[] = {
        { "room enough", { 0, 0, 1280, 1024 }, { { 149, 100 }, window } },
        { "just enough", { 0, 0, 885, 666 }, { { 149, 100 }, window } },
        { "too narrow at the place", { 0, 0, 800, 1024 }, { { 64, 100 }, window } },
        { "too low at the place", { 0, 0, 1024, 600 }, { { 149, 34 }, window } },
        { "a panel above", { 0, 200, 1280, 824 }, { { 149, 200 }, window } },
        { "a screen to the right", { 1280, 0, 1280, 1024 }, { { 1280, 100 }, window } },
        { "narrower than the window", { 0, 0, 640, 1024 }, { 0, 100, 640, 566 } },
        { "lower than the window", { 0, 24, 1024, 500 }, { 149, 24, 736, 500 } },
        { "smaller on both sides", { 0, 0, 640, 480 }, { 0, 0, 640, 480 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placeOnScreen(QRect({ 149, 100 }, window), c.available), c.placed);
    }
}

// Runs on each of the test's screens (CMakeLists.txt); the rows name what each must give.
TEST(ScreenPlacement, TheWindowStaysOnTheScreen)
{
    QtWindow window;
    window.showAtStoredPosition();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame that the platform puts around the window, and the window's frame at its size.
    const QMargins m = window.windowHandle()->frameMargins();
    const int menu = window.menuBar()->height();
    const int width = 736 + m.left() + m.right(), height = menu + 546 + m.top() + m.bottom();
    struct Row
    {
        QSize screen;
        QRect frame;
    };
    const Row rows[] = {
        { { 1280, 1024 }, { 149 - m.left(), 120 - menu - m.top(), width, height } },
        { { 1024, 600 }, { 149 - m.left(), 600 - height, width, height } },
        { { 640, 480 }, { 0, 0, 640, 480 } },
        { { 640, 512 }, { 0, 0, 640, 512 } }, // 1280 x 1024 at a scale factor of 2
    };
    const Row *row = nullptr;
    for (const Row &r : rows)
        if (r.screen == available.size())
            row = &r;
    ASSERT_NE(row, nullptr) << "no row for a screen of " << available.width() << " x "
                            << available.height();
    EXPECT_EQ(window.frameGeometry(), row->frame);
    EXPECT_TRUE(available.contains(window.frameGeometry()));
    // The user still cannot resize it.
    EXPECT_EQ(window.minimumSize(), window.size());
    EXPECT_EQ(window.maximumSize(), window.size());

    // Every control can still be reached: the client keeps its size and scrolls when shrunk.
    QWidget *client = window.findChild<QWidget *>(QStringLiteral("Frame_work"))->parentWidget();
    EXPECT_EQ(client->size(), QSize(736, 546));
    if (row->frame.size() == QSize(width, height)) {
        EXPECT_EQ(client, window.centralWidget());
    } else {
        auto *area = qobject_cast<QScrollArea *>(window.centralWidget());
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->widget(), client);
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        const QPoint bottomRight = client->mapTo(area->viewport(), QPoint(735, 545));
        EXPECT_TRUE(area->viewport()->rect().contains(bottomRight));
    }
}

} // namespace
} // namespace quendo
