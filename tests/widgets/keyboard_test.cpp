// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// The window as keyboard and screen-reader users meet it: where the Tab keys take the focus,
// and what each control is called.
#include "platform/qt/byte_view.h"
#include "platform/qt/qt_window.h"
#include "qt_printers.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace quendo {
namespace {

struct TabKey
{
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
};

const TabKey kTabKeys[] = {
    { "Tab", Qt::Key_Tab, Qt::NoModifier },
    { "Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier },
    { "Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier },
    { "Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier },
};

enum class Went { Previous, Stayed, Next, Elsewhere };

void PrintTo(Went went, std::ostream *out)
{
    const char *const names[]
        = { "to the previous control", "stayed", "to the next control", "elsewhere" };
    *out << names[int(went)];
}

// Presses the key in the focused widget, as the application delivers it, and tells where the
// focus went from before, between previous and next.
Went press(const TabKey &key, QWidget *before, QWidget *previous, QWidget *next)
{
    before->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), before);
    const QString text = key.key == Qt::Key_Tab ? QStringLiteral("\t") : QString();
    QKeyEvent event(QEvent::KeyPress, key.key, key.modifiers, text);
    QApplication::sendEvent(QApplication::focusWidget(), &event);
    QWidget *after = QApplication::focusWidget();
    return after == before  ? Went::Stayed
        : after == previous ? Went::Previous
        : after == next     ? Went::Next
                            : Went::Elsewhere;
}

void showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
}

// Each Tab key does in a view what it does in Qt's multi-line text box that changes the focus
// with Tab, between the same neighbours, and types nothing into it.
TEST(Keyboard, TheTabKeysLeaveTheViewsAsFromTheMultiLineTextBox)
{
    QWidget reference;
    auto *layout = new QVBoxLayout(&reference);
    auto *above = new QLineEdit;
    auto *box = new QPlainTextEdit;
    auto *below = new QLineEdit;
    box->setTabChangesFocus(true);
    layout->addWidget(above);
    layout->addWidget(box);
    layout->addWidget(below);
    showActive(reference);
    std::vector<Went> expected;
    for (const TabKey &key : kTabKeys) {
        box->setPlainText(QStringLiteral("testo"));
        expected.push_back(press(key, box, above, below));
        EXPECT_EQ(box->toPlainText(), QStringLiteral("testo")) << key.name;
    }
    reference.hide();
    // What the box does, so that a change of Qt's own behaviour shows here.
    EXPECT_EQ(expected, (std::vector { Went::Next, Went::Previous, Went::Stayed, Went::Stayed }));

    QtWindow window;
    window.findChild<QWidget *>(QStringLiteral("Frame_work"))->setEnabled(true);
    window.showAtStoredPosition();
    showActive(window);
    auto *source = window.findChild<ByteView *>(QStringLiteral("ed_file"));
    auto *result = window.findChild<ByteView *>(QStringLiteral("ed_file_new"));
    auto *sourcePath = window.findChild<QWidget *>(QStringLiteral("ed_path"));
    auto *destination = window.findChild<QWidget *>(QStringLiteral("ed_path_dest"));
    struct View
    {
        ByteView *view;
        QWidget *previous, *next;
    };
    // After the result view the focus goes round to the first field.
    const View views[]
        = { { source, sourcePath, destination }, { result, destination, sourcePath } };
    for (const View &v : views) {
        for (std::size_t k = 0; k < std::size(kTabKeys); ++k) {
            SCOPED_TRACE(kTabKeys[k].name);
            v.view->setBytes("riga\r\n");
            EXPECT_EQ(press(kTabKeys[k], v.view, v.previous, v.next), expected[k])
                << v.view->objectName().toStdString();
            EXPECT_EQ(v.view->bytes(), QByteArray("riga\r\n"));
        }
    }
}

QString accessible(QObject *object, QAccessible::Text text)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(text) : QStringLiteral("(no interface)");
}

// Every control tells a screen reader what it is in Italian; the ruler is one picture with
// its numbers told in words instead of ten labels.
TEST(Accessibility, EveryControlHasAnItalianNameAndTheRulerIsOneElement)
{
    QtWindow window;
    window.showAtStoredPosition();
    struct Row
    {
        const char *object;
        QAccessible::Role role;
        const char *name;
    };
    const Row rows[] = {
        { "ed_path", QAccessible::EditableText, "Percorso del file di origine" },
        { "ed_file", QAccessible::EditableText, "File originario" },
        { "ed_path_dest", QAccessible::EditableText, "Percorso del file di destinazione" },
        { "ed_file_new", QAccessible::EditableText, "File generato" },
        { "Frame_work", QAccessible::Grouping, "File di origine e di destinazione" },
        { "Frame_path", QAccessible::Grouping, "Stato" },
        { "ProgressBar1", QAccessible::ProgressBar, "Avanzamento dell'operazione" },
        { "StatusBar1", QAccessible::StatusBar, "Barra di stato" },
        { "ColumnRuler", QAccessible::Graphic, "Righello delle colonne" },
        { "menuBar", QAccessible::MenuBar, "Barra dei menu" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.object);
        QObject *object = window.findChild<QObject *>(QString::fromLatin1(row.object));
        ASSERT_NE(object, nullptr);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), row.role);
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(row.name));
    }
    QWidget *ruler = window.findChild<QWidget *>(QStringLiteral("ColumnRuler"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(ruler)->childCount(), 0);
    EXPECT_EQ(accessible(ruler, QAccessible::Description),
        QStringLiteral("Numera le colonne dei riquadri dei file da 1 a 90, di dieci in dieci"));

    // A panel is read as the text it shows; its description says what that text is.
    auto *panel = window.findChild<QLabel *>(QStringLiteral("StatusBar1_panel3"));
    EXPECT_EQ(accessible(panel, QAccessible::Name), QStringLiteral("Line:"));
    EXPECT_EQ(accessible(panel, QAccessible::Description),
        QStringLiteral("Numero di linee del file di origine"));

    // The views' scroll bars, and the menus as they open.
    for (const char *view : { "ed_file", "ed_file_new" }) {
        auto *area = window.findChild<ByteView *>(QString::fromLatin1(view));
        EXPECT_EQ(accessible(area->verticalScrollBar(), QAccessible::Name),
            QStringLiteral("Scorrimento verticale"));
        EXPECT_EQ(accessible(area->horizontalScrollBar(), QAccessible::Name),
            QStringLiteral("Scorrimento orizzontale"));
    }
    const std::pair<const char *, const char *> menus[] = {
        { "mnuFile", "File" },
        { "mnuFiltri", "Filtri" },
        { "mnuUtility", "Utility" },
    };
    for (const auto &[menu, name] : menus)
        EXPECT_EQ(
            accessible(window.findChild<QMenu *>(QString::fromLatin1(menu)), QAccessible::Name),
            QString::fromLatin1(name));
}

} // namespace
} // namespace quendo
