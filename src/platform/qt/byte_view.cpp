#include "platform/qt/byte_view.h"

#include "platform/qt/qt_window.h"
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

// The editing component's interface for filling a document away from any view, on another
// thread (SCI_CREATELOADER); its header is not installed. Release drops the holder's reference.
class ILoader
{
public:
    virtual int Release() = 0;
    virtual int AddData(const char *data, std::ptrdiff_t length) = 0;
    virtual void *ConvertToDocument() = 0;
};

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
// A document filled aside takes its text in slices this large: few enough for few growth
// steps of the document, each still far below what the component takes in one call.
constexpr qsizetype kAsideSlice = qsizetype(64) << 20;
// Texts from this size on are filled, and room for them made, on another thread, while the
// window keeps answering; smaller ones take less time than a repaint.
constexpr qsizetype kAside = qsizetype(4) << 20;
// Room made aside becomes free a piece at a time, each piece well within a repaint's time.
constexpr std::size_t kFreedPiece = std::size_t(16) << 20;

// Where the view breaks a run longer than kLongestShownLine: run counts the characters since
// the last line end before utf8 and after it. Returns utf8 itself, or the text with the
// display breaks in shown and their offsets in breaks.
std::string_view withDisplayBreaks(
    std::string_view utf8, std::size_t &run, std::string &shown, std::vector<std::size_t> &breaks)
{
    // Usually no run is too long, and the text goes in as it is.
    std::size_t counted = run;
    bool tooLong = false;
    for (char c : utf8) {
        if (c == '\r' || c == '\n')
            counted = 0;
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80
            && ++counted > ByteView::kLongestShownLine) {
            tooLong = true;
            break;
        }
    }
    if (!tooLong) {
        run = counted;
        return utf8;
    }
    shown.clear();
    shown.reserve(utf8.size() + utf8.size() / ByteView::kLongestShownLine + 1);
    for (char c : utf8) {
        if (c == '\r' || c == '\n') {
            run = 0;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            if (run == ByteView::kLongestShownLine) {
                breaks.push_back(shown.size());
                shown += '\n';
                run = 0;
            }
            ++run;
        }
        shown += c;
    }
    return shown;
}

// Adds text to a document that no view shows yet, in pieces the component takes at once.
void addData(ILoader &document, std::string_view text)
{
    constexpr std::size_t kMostAtOnce = std::size_t(1) << 30;
    for (std::size_t at = 0; at < text.size(); at += kMostAtOnce) {
        const std::size_t piece = std::min(kMostAtOnce, text.size() - at);
        document.AddData(text.data() + at, std::ptrdiff_t(piece));
    }
}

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

ByteView::~ByteView()
{
    if (m_release.valid())
        m_release.wait();
    // The component drops its own reference as it goes.
    m_document->Release();
}

long ByteView::send(unsigned int message, std::uintptr_t wParam, std::intptr_t lParam) const
{
    return SendScintilla(message, static_cast<unsigned long>(wParam), static_cast<long>(lParam));
}

ILoader *ByteView::createDocument()
{
    // No style byte per character is kept.
    return reinterpret_cast<ILoader *>(send(SCI_CREATELOADER, 0, SC_DOCUMENTOPTION_STYLES_NONE));
}

void ByteView::show(ILoader *document)
{
    ILoader *shown = m_document;
    send(SCI_SETDOCPOINTER, 0, reinterpret_cast<std::intptr_t>(document->ConvertToDocument()));
    m_document = document;
    send(SCI_SETCODEPAGE, SC_CP_UTF8);
    // Enter in the view ends a line with CR LF, as the files the program writes do.
    send(SCI_SETEOLMODE, SC_EOL_CRLF);
    // The horizontal scroll bar follows the longest line drawn so far.
    send(SCI_SETSCROLLWIDTH, 1);
    send(SCI_SETSCROLLWIDTHTRACKING, 1);
    send(SCI_INDICSETSTYLE, kDisplayBreak, INDIC_HIDDEN);
    // What the user types from here on can be undone; the text put in cannot.
    send(SCI_SETUNDOCOLLECTION, 1);
    send(SCI_EMPTYUNDOBUFFER);
    if (!shown)
        return;
    // Freeing a large text takes a while: the last reference goes on another thread.
    if (m_release.valid())
        m_release.wait();
    m_release = std::async(std::launch::async, [shown] { shown->Release(); });
}

void ByteView::markDisplayBreaks(const std::vector<std::size_t> &breaks)
{
    if (breaks.empty())
        return;
    send(SCI_SETINDICATORCURRENT, kDisplayBreak);
    send(SCI_SETINDICATORVALUE, 1);
    for (std::size_t at : breaks)
        send(SCI_INDICATORFILLRANGE, at, 1);
    m_hasDisplayBreaks = true;
}

void ByteView::newDocument()
{
    show(createDocument());
    m_tailRun = 0;
    m_hasDisplayBreaks = false;
}

void ByteView::addProgrammatically(const QByteArray &bytes)
{
    m_programmatic = true;
    send(SCI_SETUNDOCOLLECTION, 0);
    if (m_encoding == Encoding::Utf8 || isAscii(bytes.constData(), std::size_t(bytes.size()))) {
        appendShown(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    } else {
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
    std::string shown;
    std::vector<std::size_t> breaks;
    const std::string_view text = withDisplayBreaks(utf8, m_tailRun, shown, breaks);
    const auto base = std::size_t(send(SCI_GETLENGTH));
    send(SCI_APPENDTEXT, text.size(), reinterpret_cast<std::intptr_t>(text.data()));
    for (std::size_t &at : breaks)
        at += base;
    markDisplayBreaks(breaks);
}

void ByteView::fill(ILoader &document, const QByteArray &bytes, bool utf8, Filled &filled)
{
    std::size_t length = 0;
    std::string shown;
    auto add = [&](std::string_view utf8) {
        const std::size_t first = filled.breaks.size();
        const std::string_view text = withDisplayBreaks(utf8, filled.tailRun, shown, filled.breaks);
        for (std::size_t i = first; i < filled.breaks.size(); ++i)
            filled.breaks[i] += length;
        addData(document, text);
        length += text.size();
    };
    if (utf8 || isAscii(bytes.constData(), std::size_t(bytes.size()))) {
        add(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        return;
    }
    for (qsizetype at = 0; at < bytes.size(); at += kAsideSlice)
        add(cp1252ToUtf8(std::string_view(
            bytes.constData() + at, std::size_t(std::min(kAsideSlice, bytes.size() - at)))));
}

void ByteView::reserveForAppend(qsizetype bytes)
{
    const auto length = std::size_t(send(SCI_GETLENGTH));
    if (bytes < kAside) {
        // Growing a large document a step at a time copies all of it at each step.
        send(SCI_ALLOCATE, length + std::size_t(bytes) + 1);
        return;
    }
    // Making room in the shown document would copy all of it while the window waits. Instead
    // the view keeps its picture while its document is set aside and grown with filler on
    // another thread; shown again where it was, it loses the filler from the end a piece at a
    // time, and the room stays free for the appends.
    const long firstLine = send(SCI_GETFIRSTVISIBLELINE), xOffset = send(SCI_GETXOFFSET);
    const long anchor = send(SCI_GETANCHOR), caret = send(SCI_GETCURRENTPOS);
    // The filler is never kept for undoing: recording it would copy all of it once more.
    m_programmatic = true;
    send(SCI_SETUNDOCOLLECTION, 0);
    setUpdatesEnabled(false);
    ILoader *standIn = createDocument();
    send(SCI_SETDOCPOINTER, 0, reinterpret_cast<std::intptr_t>(standIn->ConvertToDocument()));
    standIn->Release();
    ILoader *grown = m_document;
    runAside([&] { addData(*grown, std::string(std::size_t(bytes), ' ')); }, answerWithoutInput);
    send(SCI_SETDOCPOINTER, 0, reinterpret_cast<std::intptr_t>(grown->ConvertToDocument()));
    send(SCI_SETSEL, anchor, caret);
    send(SCI_SETFIRSTVISIBLELINE, firstLine);
    send(SCI_SETXOFFSET, xOffset);
    setUpdatesEnabled(true);

    for (auto end = length + std::size_t(bytes); end > length;) {
        const std::size_t piece = std::min(kFreedPiece, end - length);
        send(SCI_DELETERANGE, end - piece, std::intptr_t(piece));
        end -= piece;
        if (end > length)
            answerWithoutInput();
    }
    send(SCI_EMPTYUNDOBUFFER);
    send(SCI_SETUNDOCOLLECTION, 1);
    m_programmatic = false;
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
    // The new text goes into a document of its own, away from the view, which shows it at once
    // when it is complete; a large one is filled on another thread while the window answers.
    ILoader *document = createDocument();
    const bool utf8 = m_encoding == Encoding::Utf8;
    Filled filled;
    if (bytes.size() >= kAside)
        runAside([&] { fill(*document, bytes, utf8, filled); }, answerWithoutInput);
    else
        fill(*document, bytes, utf8, filled);
    show(document);
    m_tailRun = filled.tailRun;
    m_hasDisplayBreaks = false;
    markDisplayBreaks(filled.breaks);
}

void ByteView::appendBytes(const QByteArray &bytes)
{
    if (!bytes.isEmpty())
        addProgrammatically(bytes);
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
