#include "platform/qt/byte_view.h"

#include "textfiles/codepage.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace quendo {
namespace {

// DejaVu Sans Mono at 13 px, fully hinted, advances exactly 8 px a character.
constexpr int kFontPixels = 13;
constexpr const char *kFontFamily = "DejaVu Sans Mono";

bool isAscii(const char *data, std::size_t size)
{
    std::uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        high |= word;
    }
    for (; i < size; ++i)
        high |= static_cast<unsigned char>(data[i]);
    return (high & 0x8080808080808080ULL) == 0;
}

// Marks the line ends that only the view has (see kLongestShownLine).
constexpr int kDisplayBreak = 8;

// Bytes beyond ASCII go to the view decoded a slice at a time, so that no second copy of a
// large text is ever held.
constexpr qsizetype kSlice = qsizetype(1) << 20;

// The editing component measures text with fonts built from the application font and draws
// it with those fonts completed from the widget's; both must be fully hinted for the advance
// of exactly kCellWidth.
void useHintedFonts(QWidget &view)
{
    QFont application = QApplication::font();
    if (application.hintingPreference() != QFont::PreferFullHinting) {
        application.setHintingPreference(QFont::PreferFullHinting);
        QApplication::setFont(application);
    }
    QFont own(QString::fromLatin1(kFontFamily));
    own.setPixelSize(kFontPixels);
    own.setHintingPreference(QFont::PreferFullHinting);
    view.setFont(own);
}

} // namespace

ByteView::ByteView(QWidget *parent)
    : QsciScintillaBase(parent)
{
    useHintedFonts(*this);
    // The text starts at the widget's left edge, so that the ruler's ticks fall on the cells.
    setFrameShape(QFrame::NoFrame);
    for (int margin = 0; margin < 5; ++margin)
        send(SCI_SETMARGINWIDTHN, margin, 0);
    send(SCI_SETMARGINLEFT, 0, 0);
    send(SCI_SETMARGINRIGHT, 0, 0);

    const double points = kFontPixels * 72.0 / logicalDpiY();
    send(SCI_STYLESETFONT, STYLE_DEFAULT, reinterpret_cast<std::intptr_t>(kFontFamily));
    send(SCI_STYLESETSIZEFRACTIONAL, STYLE_DEFAULT,
        std::lround(points * int(SC_FONT_SIZE_MULTIPLIER)));
    send(SCI_STYLECLEARALL);
    // Control characters take one cell like any other byte.
    send(SCI_SETCONTROLCHARSYMBOL, '.');
    send(SCI_SETSELFORE, 1, palette().color(QPalette::HighlightedText).rgb() & 0xFFFFFF);
    send(SCI_SETSELBACK, 1, palette().color(QPalette::Highlight).rgb() & 0xFFFFFF);

    send(SCI_SETWRAPMODE, SC_WRAP_NONE);
    // Repaints of the visible lines reuse their layout.
    send(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
    // Both scroll bars stay, as on a text box with both, whether or not there is more to see.
    send(SCI_SETHSCROLLBAR, 1);
    send(SCI_SETVSCROLLBAR, 1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    send(SCI_USEPOPUP, SC_POPUP_NEVER);
    // Only the check of typed and pasted text is wanted. A notice of each insertion would cost
    // about half a second per append to a view of a million lines.
    send(SCI_SETMODEVENTMASK, SC_MOD_INSERTCHECK);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
        [this](int, int type, const char *text, int length, int, int, int, int, int, int) {
            checkInsertion(type, text, length);
        });
    newDocument();
}

long ByteView::send(unsigned int message, std::uintptr_t wParam, std::intptr_t lParam) const
{
    return SendScintilla(message, static_cast<unsigned long>(wParam), static_cast<long>(lParam));
}

void ByteView::newDocument()
{
    // A fresh document frees the old text at once and keeps no style byte per character. It
    // starts empty: the first insertion then makes the buffer in one allocation.
    const long document = send(SCI_CREATEDOCUMENT, 0, SC_DOCUMENTOPTION_STYLES_NONE);
    send(SCI_SETDOCPOINTER, 0, document);
    send(SCI_RELEASEDOCUMENT, 0, document);
    send(SCI_SETCODEPAGE, SC_CP_UTF8);
    // Enter in the view ends a line with CR LF, as the files the program writes do.
    send(SCI_SETEOLMODE, SC_EOL_CRLF);
    // The horizontal scroll bar follows the longest line drawn so far.
    send(SCI_SETSCROLLWIDTH, 1);
    send(SCI_SETSCROLLWIDTHTRACKING, 1);
    send(SCI_INDICSETSTYLE, kDisplayBreak, INDIC_HIDDEN);
    m_tailRun = 0;
    m_hasDisplayBreaks = false;
}

void ByteView::addProgrammatically(const QByteArray &bytes, bool fresh)
{
    m_programmatic = true;
    send(SCI_SETUNDOCOLLECTION, 0);
    if (m_encoding == Encoding::Utf8 || isAscii(bytes.constData(), std::size_t(bytes.size()))) {
        appendShown(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    } else {
        // A fresh document is made to measure once; a growing one keeps its own growth steps.
        if (fresh)
            send(SCI_ALLOCATE,
                cp1252Utf8Length(std::string_view(bytes.constData(), std::size_t(bytes.size())))
                    + 1);
        for (qsizetype at = 0; at < bytes.size(); at += kSlice) {
            const std::string slice = cp1252ToUtf8(std::string_view(
                bytes.constData() + at, std::size_t(std::min(kSlice, bytes.size() - at))));
            appendShown(slice);
        }
    }
    send(SCI_EMPTYUNDOBUFFER);
    send(SCI_SETUNDOCOLLECTION, 1);
    m_programmatic = false;
}

void ByteView::appendShown(std::string_view utf8)
{
    // Usually no run is too long, and the text goes in as it is.
    std::size_t run = m_tailRun;
    bool tooLong = false;
    for (char c : utf8) {
        if (c == '\r' || c == '\n')
            run = 0;
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++run > kLongestShownLine) {
            tooLong = true;
            break;
        }
    }
    if (!tooLong) {
        send(SCI_APPENDTEXT, utf8.size(), reinterpret_cast<std::intptr_t>(utf8.data()));
        m_tailRun = run;
        return;
    }
    std::string shown;
    shown.reserve(utf8.size() + utf8.size() / kLongestShownLine + 1);
    std::vector<std::size_t> breaks;
    run = m_tailRun;
    for (char c : utf8) {
        if (c == '\r' || c == '\n') {
            run = 0;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            if (run == kLongestShownLine) {
                breaks.push_back(shown.size());
                shown += '\n';
                run = 0;
            }
            ++run;
        }
        shown += c;
    }
    const auto base = std::size_t(send(SCI_GETLENGTH));
    send(SCI_APPENDTEXT, shown.size(), reinterpret_cast<std::intptr_t>(shown.data()));
    send(SCI_SETINDICATORCURRENT, kDisplayBreak);
    send(SCI_SETINDICATORVALUE, 1);
    for (std::size_t at : breaks)
        send(SCI_INDICATORFILLRANGE, base + at, 1);
    m_tailRun = run;
    m_hasDisplayBreaks = true;
}

void ByteView::reserveForAppend(qsizetype bytes)
{
    // Growing a large document a step at a time copies all of it at each step.
    send(SCI_ALLOCATE, std::size_t(send(SCI_GETLENGTH)) + std::size_t(bytes) + 1);
}

QByteArray ByteView::bytes() const
{
    auto size = std::size_t(send(SCI_GETLENGTH));
    auto *data = static_cast<const char *>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    if (size == 0 || data == nullptr)
        return {};
    std::string withoutBreaks;
    if (m_hasDisplayBreaks) {
        withoutBreaks.reserve(size);
        for (std::size_t at = 0; at < size;) {
            auto end = std::size_t(send(SCI_INDICATOREND, kDisplayBreak, at));
            if (end <= at || end > size)
                end = size;
            if (send(SCI_INDICATORVALUEAT, kDisplayBreak, at) == 0)
                withoutBreaks.append(data + at, end - at);
            at = end;
        }
        data = withoutBreaks.data();
        size = withoutBreaks.size();
    }
    if (m_encoding == Encoding::Utf8 || isAscii(data, size))
        return QByteArray(data, qsizetype(size));
    // A character the code page cannot hold can only come from outside, and checkInsertion
    // already turns it into '?'.
    return QByteArray::fromStdString(utf8ToCp1252Lossy(std::string_view(data, size)));
}

void ByteView::setEncoding(Encoding encoding)
{
    m_encoding = encoding;
    if (!m_toolTipKept) {
        m_designToolTip = toolTip();
        m_toolTipKept = true;
    }
    setToolTip(encoding == Encoding::Utf8 && !m_designToolTip.isEmpty()
            ? m_designToolTip + QStringLiteral(" (UTF-8)")
            : m_designToolTip);
}

void ByteView::setBytes(const QByteArray &bytes)
{
    newDocument();
    addProgrammatically(bytes, true);
}

void ByteView::appendBytes(const QByteArray &bytes)
{
    if (!bytes.isEmpty())
        addProgrammatically(bytes, false);
}

void ByteView::setFocus()
{
    QWidget::setFocus(Qt::OtherFocusReason);
}

void ByteView::checkInsertion(int type, const char *text, int length)
{
    // In UTF-8 every character that can be typed is held as it is.
    if (m_programmatic || !(type & SC_MOD_INSERTCHECK) || text == nullptr
        || m_encoding == Encoding::Utf8 || isAscii(text, std::size_t(length)))
        return;
    // What the user types or pastes is held as the code page holds it, so that the view
    // shows exactly the bytes that bytes() gives.
    const std::string back
        = cp1252ToUtf8(utf8ToCp1252Lossy(std::string_view(text, std::size_t(length))));
    if (back != std::string_view(text, std::size_t(length)))
        send(SCI_CHANGEINSERTION, back.size(), reinterpret_cast<std::intptr_t>(back.data()));
}

void ByteView::contextMenuEvent(QContextMenuEvent *event)
{
    const bool writable = send(SCI_GETREADONLY) == 0;
    const bool selected = send(SCI_GETSELECTIONEMPTY) == 0;
    QMenu menu(this);
    auto add = [&](const QString &caption, unsigned int message, bool enabled) {
        QAction *action = menu.addAction(caption, this, [this, message] { send(message); });
        action->setEnabled(enabled);
    };
    add(QStringLiteral("&Annulla"), SCI_UNDO, writable && send(SCI_CANUNDO) != 0);
    menu.addSeparator();
    add(QStringLiteral("&Taglia"), SCI_CUT, writable && selected);
    add(QStringLiteral("&Copia"), SCI_COPY, selected);
    add(QStringLiteral("&Incolla"), SCI_PASTE, writable && send(SCI_CANPASTE) != 0);
    add(QStringLiteral("&Elimina"), SCI_CLEAR, writable && selected);
    menu.addSeparator();
    add(QStringLiteral("Seleziona &tutto"), SCI_SELECTALL, send(SCI_GETLENGTH) > 0);
    menu.exec(event->globalPos());
}

} // namespace quendo
