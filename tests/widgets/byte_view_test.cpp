// The views hold code-page bytes: every byte comes back as it went in or was typed.
#include "platform/qt/byte_view.h"
#include "qt_printers.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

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
