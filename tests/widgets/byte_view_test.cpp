// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// The views hold code-page bytes: every byte comes back as it went in or was typed.
#include "platform/qt/byte_view.h"
#include "qt_printers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quendo {
namespace {

using Sci = QsciScintillaBase;

QByteArray allBytes()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    return bytes;
}

void type(ByteView &view, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&view, &press);
}

TEST(ByteViewTest, EveryByteValueComesBack)
{
    const QByteArray lines = allBytes() + "\r\n" + allBytes();
    for (const QByteArray &content : { allBytes(), lines, QByteArray("\0\0", 2), QByteArray() }) {
        ByteView view;
        view.setBytes(content);
        EXPECT_EQ(view.bytes(), content);
    }
}

TEST(ByteViewTest, AppendingIsSettingTheWhole)
{
    struct Row
    {
        QByteArray old, added;
    };
    const Row table[] = {
        { "", "abc" },
        { "abc", "" },
        { "riga uno\r", "\nriga due\r\n" },
        { QByteArray("a\0", 2), QByteArray("\0b", 2) },
        { "caff\xe8 ", "\x80\x81\x9d\xff" },
        { allBytes(), allBytes() },
    };
    for (const Row &row : table) {
        SCOPED_TRACE(testing::PrintToString(row.old + row.added));
        ByteView appended, whole;
        appended.setBytes(row.old);
        appended.appendBytes(row.added);
        whole.setBytes(row.old + row.added);
        EXPECT_EQ(appended.bytes(), row.old + row.added);
        EXPECT_EQ(appended.SendScintilla(Sci::SCI_GETLINECOUNT),
            whole.SendScintilla(Sci::SCI_GETLINECOUNT));
        EXPECT_EQ(
            appended.SendScintilla(Sci::SCI_GETLENGTH), whole.SendScintilla(Sci::SCI_GETLENGTH));
    }
}

TEST(ByteViewTest, AVeryLongLineIsShownInPiecesAndComesBackWhole)
{
    const std::size_t limit = ByteView::kLongestShownLine;
    QByteArray longLine(qsizetype(limit * 3 + 7), 'x');
    longLine[qsizetype(limit)] = '\xE8'; // a character beyond ASCII at a break
    const QByteArray content = "short\r\n" + longLine + "\r\nend";
    ByteView view;
    view.setBytes(content);
    EXPECT_EQ(view.bytes(), content);
    // Each shown line stays within the limit: the long one takes four.
    EXPECT_EQ(view.SendScintilla(Sci::SCI_GETLINECOUNT), 6);
    for (int line = 0; line < 6; ++line)
        EXPECT_LE(view.SendScintilla(Sci::SCI_LINELENGTH, line), long(limit + 2)) << line;

    // A run that goes on across appends is broken where it passes the limit, too.
    ByteView grown;
    grown.setBytes(QByteArray(qsizetype(limit - 1), 'a'));
    grown.appendBytes("bcd");
    EXPECT_EQ(grown.bytes(), QByteArray(qsizetype(limit - 1), 'a') + "bcd");
    EXPECT_EQ(grown.SendScintilla(Sci::SCI_GETLINECOUNT), 2);
}

// Texts of several megabytes go in a slice at a time, into room made ahead or on demand, and
// a view that must grow for appends takes its text again: every byte and line stays, the
// display breaks of long lines included, and the user's place in the text too.
TEST(ByteViewTest, LargeTextsAndTheirRoomKeepEveryByte)
{
    const std::size_t limit = ByteView::kLongestShownLine;
    struct Row
    {
        const char *name;
        Encoding encoding;
        QByteArray line; // repeated to fill several megabytes
        bool expected; // room announced ahead
    };
    const Row table[] = {
        { "code page", Encoding::Windows1252, "caff\xe8 \x80 riga\r\n", false },
        { "code page, room ahead", Encoding::Windows1252, "caff\xe8 \x80 riga\r\n", true },
        { "UTF-8", Encoding::Utf8, "citt\xC3\xA0 \xE2\x82\xAC\r\n", true },
        { "ASCII", Encoding::Windows1252, "0123456789\n", false },
    };
    for (const Row &row : table) {
        SCOPED_TRACE(row.name);
        QByteArray text;
        while (text.size() < (qsizetype(6) << 20))
            text += row.line;
        // A run far longer than a shown line, mid-text and at the end.
        text += QByteArray(qsizetype(limit * 2 + 3), 'x') + "\r\n";
        const QByteArray head = text;
        text += row.line;
        text += QByteArray(qsizetype(limit + 1), 'y');

        ByteView view;
        view.setEncoding(row.encoding);
        if (row.expected)
            view.expectText(text.size() * 2);
        view.setBytes(text);
        EXPECT_EQ(view.bytes(), text);
        ByteView small;
        small.setEncoding(row.encoding);
        small.setBytes(head.left(qsizetype(1) << 20));
        small.appendBytes(head.mid(qsizetype(1) << 20));
        small.appendBytes(text.mid(head.size()));
        EXPECT_EQ(
            view.SendScintilla(Sci::SCI_GETLINECOUNT), small.SendScintilla(Sci::SCI_GETLINECOUNT));

        view.SendScintilla(Sci::SCI_SETSEL, 50, 60);
        view.SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, 1000);
        ASSERT_EQ(view.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE), 1000);
        view.reserveForAppend(text.size() + text.size() / 16);
        EXPECT_EQ(view.bytes(), text);
        EXPECT_EQ(view.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE), 1000);
        EXPECT_EQ(view.SendScintilla(Sci::SCI_GETSELECTIONSTART), 50);
        EXPECT_EQ(view.SendScintilla(Sci::SCI_GETSELECTIONEND), 60);
        EXPECT_EQ(view.SendScintilla(Sci::SCI_CANUNDO), 0);
        view.appendBytes(text);
        EXPECT_EQ(view.bytes(), text + text);
        small.appendBytes(text);
        EXPECT_EQ(
            view.SendScintilla(Sci::SCI_GETLINECOUNT), small.SendScintilla(Sci::SCI_GETLINECOUNT));
    }

    // Room announced for a text that did not come is given back; the next text is whole.
    ByteView view;
    view.expectText(qsizetype(8) << 20);
    view.expectText(0);
    view.setBytes("breve");
    EXPECT_EQ(view.bytes(), QByteArray("breve"));
}

TEST(ByteViewTest, ALargeTextGoesInFromTheEventLoopWithWhatIsAppendedMeanwhileBehindIt)
{
    QByteArray text;
    while (text.size() < (qsizetype(12) << 20))
        text += "caff\xe8 riga\r\n";
    ByteView view;
    view.setBytes(text);
    EXPECT_TRUE(view.filling()) << "the call returned before the text was in";
    // Bytes that the caller changes once the call has returned go in as they were given.
    std::string transient = "dopo\r\n";
    view.appendBytes(QByteArray::fromRawData(transient.data(), qsizetype(transient.size())));
    transient = "XXXX\r\n";
    QEventLoop loop;
    QObject::connect(&view, &ByteView::filled, &loop, &QEventLoop::quit);
    if (view.filling())
        loop.exec();
    EXPECT_FALSE(view.filling());
    EXPECT_EQ(view.bytes(), text + "dopo\r\n");

    // Asked for while a text still goes in, the content is whole; a text given meanwhile
    // replaces the one going in.
    view.setBytes(text);
    view.appendBytes("fine\r\n");
    EXPECT_EQ(view.bytes(), text + "fine\r\n");
    view.setBytes(text);
    view.setBytes("breve");
    EXPECT_FALSE(view.filling());
    EXPECT_EQ(view.bytes(), QByteArray("breve"));
    // The room made for appending follows the same way, the text shown before kept whole.
    view.setBytes(text);
    view.reserveForAppend(text.size());
    view.appendBytes("ancora\r\n");
    EXPECT_EQ(view.bytes(), text + "ancora\r\n");
    // A large text appended later goes in from the event loop too, after the content.
    view.setBytes("primo\r\n");
    view.appendLater(text);
    EXPECT_TRUE(view.filling());
    EXPECT_EQ(view.bytes(), "primo\r\n" + text);
}

// A large text is shown once all of it is in: until then the view shows the text before it,
// never a part of the new one.
TEST(ByteViewTest, ALargeTextIsShownWhole)
{
    QByteArray text;
    while (text.size() < (qsizetype(12) << 20))
        text += "caff\xe8 riga\r\n";
    ByteView view;
    view.setBytes("prima\r\n");
    const long before = view.SendScintilla(Sci::SCI_GETLENGTH);
    view.setBytes(text);
    std::vector<long> seen;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, &view,
        [&] { seen.push_back(view.SendScintilla(Sci::SCI_GETLENGTH)); });
    look.start();
    QEventLoop loop;
    QObject::connect(&view, &ByteView::filled, &loop, &QEventLoop::quit);
    if (view.filling())
        loop.exec();
    look.stop();
    const long whole = view.SendScintilla(Sci::SCI_GETLENGTH);
    for (long length : seen)
        EXPECT_TRUE(length == before || length == whole) << length << " of " << whole;
    EXPECT_EQ(view.bytes(), text);
}

// A text of millions of lines is shown in part first and takes the rest from the event loop;
// so does a view that grows with such a text. Nothing of it is lost or doubled, the display
// breaks of a long run in the rest included, and the view keeps its place beyond the part.
TEST(ByteViewTest, MillionsOfLinesGoInWhole)
{
    QByteArray text;
    text.reserve(qsizetype(17) << 20);
    for (int line = 0; line < 4'000'000; ++line)
        text += "ab\r\n";
    text += "caff\xe8 " + QByteArray(qsizetype(ByteView::kLongestShownLine) * 2, 'x');
    const long lines = 4'000'000 + 3; // the last run is shown in three pieces

    ByteView view;
    view.setBytes(text);
    EXPECT_EQ(view.bytes(), text);
    EXPECT_EQ(view.SendScintilla(Sci::SCI_GETLINECOUNT), lines);

    view.SendScintilla(Sci::SCI_SETSEL, 15'000'000, 15'000'004);
    view.SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, 3'700'000);
    ASSERT_EQ(view.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE), 3'700'000);
    view.reserveForAppend(text.size());
    EXPECT_TRUE(view.filling());
    view.appendLater("\r\nfine");
    EXPECT_EQ(view.bytes(), text + "\r\nfine");
    EXPECT_EQ(view.SendScintilla(Sci::SCI_GETLINECOUNT), lines + 1);
    EXPECT_EQ(view.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE), 3'700'000);
    EXPECT_EQ(view.SendScintilla(Sci::SCI_GETSELECTIONSTART), 15'000'000);
    EXPECT_EQ(view.SendScintilla(Sci::SCI_GETSELECTIONEND), 15'000'004);
}

// A shown view that takes a large text in from the event loop is drawn as the text goes in,
// and drawn again once all of it is in, or once a new text replaces it.
TEST(ByteViewTest, AViewTakingTextInIsDrawnMeanwhileAndAtTheEnd)
{
    QByteArray text;
    text.reserve(qsizetype(24) << 20);
    while (text.size() < (qsizetype(24) << 20))
        text += "ab\r\n";
    ByteView view;
    view.resize(400, 300);
    static_cast<QWidget &>(view).show();
    struct Paints : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::Paint;
            return false;
        }
    } paints;
    view.viewport()->installEventFilter(&paints);
    QCoreApplication::processEvents();

    view.setBytes("prima\r\n");
    view.appendLater(text);
    ASSERT_TRUE(view.filling());
    paints.count = 0;
    QEventLoop loop;
    QObject::connect(&view, &ByteView::filled, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GT(paints.count, 0) << "not drawn while the text went in";
    EXPECT_TRUE(view.updatesEnabled());
    paints.count = 0;
    QCoreApplication::processEvents();
    EXPECT_GT(paints.count, 0) << "not drawn once the text was in";

    view.setBytes("prima\r\n");
    view.appendLater(text);
    QTimer::singleShot(40, &view, [&] { view.setBytes("dopo\r\n"); });
    QTimer::singleShot(80, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(view.filling());
    EXPECT_TRUE(view.updatesEnabled());
    EXPECT_EQ(view.bytes(), QByteArray("dopo\r\n"));
}

// While a view that must grow copies its text aside, the user may type in it: every key
// typed meanwhile is kept, where it was typed, and the text appended goes after it all.
TEST(ByteViewTest, WhatIsTypedWhileTheViewGrowsIsKept)
{
    QByteArray text;
    while (text.size() < (qsizetype(12) << 20))
        text += "caff\xe8 riga\r\n";
    struct Row
    {
        const char *name;
        int waitMs; // the event loop's time between two keys
    };
    const Row table[] = { { "keys at once", 0 }, { "keys as the copy goes on", 2 } };
    for (const Row &row : table) {
        SCOPED_TRACE(row.name);
        ByteView view;
        view.setBytes(text);
        ASSERT_EQ(view.bytes(), text);
        view.SendScintilla(Sci::SCI_GOTOPOS, 4); // after "caff"
        view.reserveForAppend(text.size());
        ASSERT_TRUE(view.filling());
        for (const QString &key : { QStringLiteral("\u00e8"), QStringLiteral("x"),
                 QStringLiteral("\b"), QStringLiteral("!") }) {
            if (key == QStringLiteral("\b")) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
                QCoreApplication::sendEvent(&view, &press);
            } else {
                type(view, key);
            }
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < row.waitMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        view.appendLater("fine\r\n");
        EXPECT_EQ(view.bytes(), "caff\xe8!" + text.mid(4) + "fine\r\n");
        EXPECT_FALSE(view.filling());
    }

    // A text given while the copy goes on replaces it all.
    ByteView view;
    view.setBytes(text);
    view.reserveForAppend(text.size());
    view.setBytes("breve");
    EXPECT_FALSE(view.filling());
    EXPECT_EQ(view.bytes(), QByteArray("breve"));
}

// A long line is shown broken; a key typed before it moves the breaks along, and a view that
// grows afterwards must give back the line whole, not with a line end where a break was.
TEST(ByteViewTest, ALongLineAfterTypedTextComesBackWholeWhenTheViewGrows)
{
    const QByteArray text
        = "ab\r\n" + QByteArray(qsizetype(ByteView::kLongestShownLine) * 2 + 2000, 'x') + "\r\nend";
    const struct
    {
        const char *name;
        bool typedBeforeGrowing;
    } table[] = { { "typed, then the view grows", true }, { "typed as it grows", false } };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        ByteView view;
        view.setBytes(text);
        view.SendScintilla(Sci::SCI_GOTOPOS, 0);
        if (row.typedBeforeGrowing)
            type(view, QStringLiteral("Z"));
        view.reserveForAppend(qsizetype(8) << 20);
        if (!row.typedBeforeGrowing)
            type(view, QStringLiteral("Z"));
        view.appendLater("TAIL");
        EXPECT_EQ(view.bytes(), "Z" + text + "TAIL");
    }
}

TEST(ByteViewTest, ProgrammaticTextLeavesNothingToUndo)
{
    ByteView view;
    view.setBytes("prima");
    view.appendBytes(" e dopo");
    EXPECT_EQ(view.SendScintilla(Sci::SCI_CANUNDO), 0);
    view.SendScintilla(Sci::SCI_UNDO);
    EXPECT_EQ(view.bytes(), QByteArray("prima e dopo"));
}

TEST(ByteViewTest, TypedTextIsHeldInTheCodePage)
{
    struct Row
    {
        QString typed;
        QByteArray held;
    };
    const Row table[] = {
        { "a", "a" },
        { QStringLiteral("è"), "\xe8" },
        { QStringLiteral("€"), "\x80" },
        // Not in the code page: held, and shown, as the code page's stand-in.
        { QStringLiteral("Ω"), "?" },
    };
    for (const Row &row : table) {
        SCOPED_TRACE(row.typed.toStdString());
        ByteView view;
        view.setBytes("x");
        view.SendScintilla(Sci::SCI_DOCUMENTEND);
        type(view, row.typed);
        EXPECT_EQ(view.bytes(), "x" + row.held);
        // The view shows what bytes() gives: one cell a byte.
        EXPECT_EQ(view.SendScintilla(
                      Sci::SCI_POINTXFROMPOSITION, 0UL, view.SendScintilla(Sci::SCI_GETLENGTH)),
            2 * ByteView::kCellWidth);
    }
}

TEST(ByteViewTest, ControlBytesTakeOneCellEach)
{
    ByteView view;
    view.resize(721, 193);
    view.setBytes(QByteArray("a\0\x01\x1f\x81z", 6));
    EXPECT_EQ(view.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL,
                  view.SendScintilla(Sci::SCI_GETLINEENDPOSITION, 0UL)),
        6 * ByteView::kCellWidth);
}

} // namespace
} // namespace quendo

namespace quendo {
namespace {

TEST(ByteViewTest, Utf8IsShownOneCellACharacterAndTypedAsIs)
{
    const QByteArray text("citt\xC3\xA0 \xCE\xA9 \xE2\x82\xAC\r\n\xD0\x94");
    ByteView view;
    view.setEncoding(Encoding::Utf8);
    view.setBytes(text);
    EXPECT_EQ(view.bytes(), text);
    // "città Ω €": nine characters, nine cells.
    EXPECT_EQ(view.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL,
                  view.SendScintilla(Sci::SCI_GETLINEENDPOSITION, 0UL)),
        9 * ByteView::kCellWidth);
    view.appendBytes("\xC3\xA8");
    EXPECT_EQ(view.bytes(), text + "\xC3\xA8");

    view.SendScintilla(Sci::SCI_DOCUMENTEND);
    type(view, QStringLiteral("Ω"));
    EXPECT_EQ(view.bytes(), text + "\xC3\xA8\xCE\xA9") << "no code-page stand-in in UTF-8";
}

TEST(ByteViewTest, TheTooltipTellsUtf16AndShowsItsCharacters)
{
    ByteView view;
    view.setToolTip(QStringLiteral("File generato"));
    view.setEncoding(Encoding::Utf16Le);
    EXPECT_EQ(view.toolTip(), QStringLiteral("File generato (UTF-16 LE)"));
    view.setEncoding(Encoding::Utf16Be);
    EXPECT_EQ(view.toolTip(), QStringLiteral("File generato (UTF-16 BE)"));
    // The view holds the text's UTF-8 form as it is, and takes any character typed.
    view.setBytes("citt\xC3\xA0 \xF0\x9F\x98\x80");
    EXPECT_EQ(view.bytes(), QByteArray("citt\xC3\xA0 \xF0\x9F\x98\x80"));
    view.setEncoding(Encoding::Windows1252);
    EXPECT_EQ(view.toolTip(), QStringLiteral("File generato"));
}

TEST(ByteViewTest, TheTooltipTellsUtf8)
{
    ByteView view;
    view.setToolTip(QStringLiteral("File originario"));
    view.setEncoding(Encoding::Utf8);
    EXPECT_EQ(view.toolTip(), QStringLiteral("File originario (UTF-8)"));
    view.setEncoding(Encoding::Utf8);
    EXPECT_EQ(view.toolTip(), QStringLiteral("File originario (UTF-8)"));
    view.setEncoding(Encoding::Windows1252);
    EXPECT_EQ(view.toolTip(), QStringLiteral("File originario"));
    view.setBytes("caff\xE8");
    EXPECT_EQ(view.bytes(), QByteArray("caff\xE8")) << "back to one character a byte";
}

} // namespace
} // namespace quendo
