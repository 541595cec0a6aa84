// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/byte_view.h"

#include "platform/qt/available_memory.h"
#include "platform/qt/shown_bytes.h"
#include "textfiles/codepage.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The editing component's interface to a document made away from any view (SCI_CREATELOADER),
// which the view can then be given; its header is not installed. Release drops the holder's
// reference.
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
// large text is ever held; a text appended later goes in a slice at a time from the event loop.
constexpr qsizetype kSlice = qsizetype(1) << 20;
// Texts from this size on are filled, and room for them made, on another thread while the
// window takes its events; smaller ones take less time than a repaint.
constexpr qsizetype kAside = qsizetype(4) << 20;
// The time of slices that one turn of the event loop takes, a slice costing a millisecond or
// two: a frame's time is left for the window's other events.
constexpr auto kTurn = std::chrono::milliseconds(4);
// A frame at 60 Hz: how often a view taking in text is drawn.
constexpr qint64 kFrameMs = 16;
// The component does some work for every line of a document that it is given to show (about
// 2 ns a line), and a shown document's list of line starts, when it grows, is copied whole. A
// document filled aside is shown once it holds about this many lines, a few milliseconds' work;
// the rest of its text goes in from the event loop, where the list grows into memory that the
// program has freed before.
constexpr std::size_t kLinesAside = 3'000'000;
// Display breaks marked between two looks at the time.
constexpr std::size_t kBreaksATurn = 4096;
// What the view is told of changes to its text: the check of typed and pasted text always; while
// the shown text is copied aside, any change before it is made.
constexpr int kModEvents = QsciScintillaBase::SC_MOD_INSERTCHECK;
constexpr int kModEventsWhileCopied
    = kModEvents | QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE;

// The most bytes the view holds for size bytes of text: in UTF-8 a code-page character from
// 0xA0 up takes two bytes, one from 0x80 to 0x9F up to three (extra counts what they add), and
// each display break one more.
std::size_t shownSizeBound(std::size_t size, std::size_t extra)
{
    return size + extra + size / ByteView::kLongestShownLine + 2;
}

std::size_t shownSizeBound(const QByteArray &bytes, bool utf8)
{
    const auto size = std::size_t(bytes.size());
    return shownSizeBound(
        size, utf8 ? 0 : codePageGrowthBound(std::string_view(bytes.constData(), size)));
}

// Where the view breaks a run longer than kLongestShownLine: run counts the characters since
// the last line end before utf8 and after it. Returns utf8 itself, or the text with the
// display breaks in shown and their offsets in breaks.
std::string_view withDisplayBreaks(
    std::string_view utf8, std::size_t &run, std::string &shown, std::vector<std::size_t> &breaks)
{
    return breakLongRuns(utf8, ByteView::kLongestShownLine, run, shown, breaks);
}

// Adds text to a document that no view shows; a failed addition is out of memory.
void addData(ILoader &document, std::string_view text)
{
    if (document.AddData(text.data(), std::ptrdiff_t(text.size()))
        != QsciScintillaBase::SC_STATUS_OK)
        throw std::bad_alloc();
}

// Runs read on each slice of text in turn while reading holds its lock, until read declines a
// slice or stopped has been set. Returns the bytes of the slices read.
std::size_t readSlices(std::string_view text, std::mutex &reading, const bool &stopped,
    const std::function<bool(std::string_view)> &read)
{
    std::size_t at = 0;
    for (; at < text.size(); at += std::size_t(kSlice)) {
        const std::lock_guard<std::mutex> lock(reading);
        if (stopped || !read(text.substr(at, std::size_t(kSlice))))
            break;
    }
    return std::min(at, text.size());
}

// The memory that a shown document's list of line starts grows into while lines lines go in
// from the event loop, touched here, on another thread, and given back to the heap, which keeps
// it: a fresh page is zeroed as it is first touched, which the window's thread would otherwise
// wait for as the list is copied into a larger one. Each line start takes 4 bytes (the
// documents are made without the option for texts beyond 2 GiB), and the list is copied whole
// into one a sixth larger, the old one freed only after; five times the list's last size is
// touched, room for both copies and for what the heap keeps beside them.
void warmHeapForLines(std::size_t lines)
{
    // More at the top of the heap than the program keeps (main.cpp) would go back at once.
    constexpr std::size_t kLargest = std::size_t(512) << 20;
    const std::size_t bytes = std::min(kLargest, lines * 4 * 5);
    auto *block = static_cast<volatile char *>(std::malloc(bytes));
    if (block == nullptr)
        return;
    for (std::size_t at = 0; at < bytes; at += 4096)
        block[at] = 0;
    std::free(const_cast<char *>(block));
}

// About the lines that the component counts in text, where CR, LF and CR LF each end one:
// exact where one kind of line end is used throughout.
std::size_t lineEndsIn(std::string_view text)
{
    return std::max(std::size_t(std::count(text.begin(), text.end(), '\r')),
        std::size_t(std::count(text.begin(), text.end(), '\n')));
}

// The memory for a shown document of about lines lines, touched on a thread of its own while
// the document is filled aside (each takes a few hundred milliseconds for ten million lines);
// nothing when the whole text is filled aside. Lines are told from a sample of the text: the
// memory touched is a guess either way, and the list takes what it needs wherever it is.
std::future<void> warmAside(std::size_t lines)
{
    if (lines <= kLinesAside)
        return {};
    return std::async(std::launch::async, [lines] { warmHeapForLines(lines); });
}

std::size_t linesAbout(std::string_view text)
{
    const std::string_view sample = text.substr(0, std::size_t(kSlice));
    return sample.empty() ? 0 : lineEndsIn(sample) * (text.size() / sample.size());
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
    horizontalScrollBar()->setAccessibleName(QStringLiteral("Scorrimento orizzontale"));
    verticalScrollBar()->setAccessibleName(QStringLiteral("Scorrimento verticale"));
    send(SCI_USEPOPUP, SC_POPUP_NEVER);
    // Only the check of typed and pasted text is wanted. A notice of each insertion would cost
    // about half a second per append to a view of a million lines.
    send(SCI_SETMODEVENTMASK, kModEvents);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
        [this](int, int type, const char *text, int length, int, int, int, int, int, int) {
            if (type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE))
                stopCopy();
            checkInsertion(type, text, length);
        });
    m_feeder.setSingleShot(true);
    m_feeder.setInterval(0);
    connect(&m_feeder, &QTimer::timeout, this, [this] { feed(false); });
    newDocument();
}

ByteView::~ByteView()
{
    dropPending();
    dropExpected();
    for (std::future<void> &release : m_releases)
        release.wait();
    // The component drops its own reference as it goes.
    m_document->Release();
}

long ByteView::send(unsigned int message, std::uintptr_t wParam, std::intptr_t lParam) const
{
    return SendScintilla(message, static_cast<unsigned long>(wParam), static_cast<long>(lParam));
}

ILoader *ByteView::createDocument(std::size_t capacity) const
{
    // No style byte per character is kept. The message only makes a new document and touches
    // nothing that the view's own thread uses, so it may come from another thread.
    return reinterpret_cast<ILoader *>(
        send(SCI_CREATELOADER, capacity, SC_DOCUMENTOPTION_STYLES_NONE));
}

void ByteView::freeAside(std::function<void()> work)
{
    std::erase_if(m_releases, [](const std::future<void> &release) {
        return release.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    m_releases.push_back(std::async(std::launch::async, std::move(work)));
}

void ByteView::show(ILoader *document, std::size_t capacity)
{
    ILoader *shown = m_document;
    send(SCI_SETDOCPOINTER, 0, reinterpret_cast<std::intptr_t>(document->ConvertToDocument()));
    m_document = document;
    m_capacity = capacity;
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
    // Freeing a large text takes a while: the last reference goes on another thread.
    if (shown)
        freeAside([shown] { shown->Release(); });
}

void ByteView::expectText(qsizetype bytes)
{
    dropExpected();
    if (bytes < kAside)
        return;
    // Making the room writes all of it once, which for hundreds of megabytes takes a while.
    m_expectedCapacity = std::size_t(bytes);
    m_expected = std::async(std::launch::async,
        [this, capacity = m_expectedCapacity] { return createDocument(capacity + 1); });
}

void ByteView::dropExpected()
{
    if (!m_expected.valid())
        return;
    freeAside([expected = std::make_shared<std::future<ILoader *>>(std::move(m_expected))] {
        expected->get()->Release();
    });
}

ILoader *ByteView::documentWithRoom(std::size_t bytes, std::size_t &capacity)
{
    // Room made ahead for far more than the text would be held in vain.
    if (m_expected.valid() && m_expectedCapacity >= bytes
        && m_expectedCapacity - bytes <= bytes + std::size_t(kAside)) {
        capacity = m_expectedCapacity;
        return m_expected.get();
    }
    dropExpected();
    capacity = bytes;
    return createDocument(bytes + 1);
}

std::future<ByteView::Made> ByteView::makeAside(std::function<Made()> work)
{
    const std::uint64_t number = ++m_pendingNumber;
    return std::async(std::launch::async, [this, work = std::move(work), number] {
        Made made = work();
        // The view's turn comes once the document is ready; by then this thread has ended or
        // is about to.
        QMetaObject::invokeMethod(
            this,
            [this, number] {
                if (m_pending && number == m_pendingNumber)
                    feed(false);
            },
            Qt::QueuedConnection);
        return made;
    });
}

void ByteView::feed(bool all)
{
    if (!m_pending)
        return;
    Pending &p = *m_pending;
    const auto left
        = [&p] { return p.earlierDocument || p.breakAt < p.breaks.size() || !p.texts.empty(); };
    if (p.document.valid()) {
        // Showing a document draws it whole, and may hold its picture itself.
        releasePaint(true);
        Made made = p.document.get();
        if (p.growth) {
            send(SCI_SETMODEVENTMASK, kModEvents);
            const bool stale = p.reading->stopped;
            p.reading.reset();
            if (stale) {
                // The user changed the text while it was copied.
                freeAside([document = made.document] { document->Release(); });
                if (!all) {
                    copyAside();
                    return;
                }
                // Wanted at once: the shown document makes the room itself.
                send(SCI_ALLOCATE, p.capacity + 1);
                m_capacity = p.capacity;
            } else {
                // The copy holds the same text, or the first part of it: the view keeps its
                // place in it, and its picture until the rest is in.
                p.firstLine = send(SCI_GETFIRSTVISIBLELINE);
                p.xOffset = send(SCI_GETXOFFSET);
                p.anchor = send(SCI_GETANCHOR);
                p.caret = send(SCI_GETCURRENTPOS);
                p.breaks = displayBreaks();
                p.earlierAt = made.taken;
                const bool rest = p.earlierAt < p.earlier[0].size() + p.earlier[1].size();
                if (rest) {
                    p.earlierDocument = std::exchange(m_document, nullptr);
                    setUpdatesEnabled(false);
                }
                show(made.document, made.capacity);
                if (!rest)
                    restorePlace();
                m_hasDisplayBreaks = false;
            }
        } else {
            show(made.document, made.capacity);
            m_tailRun = made.tailRun;
            m_hasDisplayBreaks = false;
            p.breaks = std::move(made.breaks);
            p.asideBytes = 0;
            if (made.taken < std::size_t(p.given.size())) {
                p.texts.push_front(p.given);
                p.textAt = qsizetype(made.taken);
            }
            p.given = QByteArray();
        }
        m_programmatic = true;
        send(SCI_SETUNDOCOLLECTION, 0);
        // Showing it took the component a few milliseconds: what is left waits for a turn.
        if (!all && left()) {
            m_feeder.start();
            return;
        }
    }
    if (!all && left())
        holdPaint();
    // A turn ends before a step that would take it past its time, as long as the last did.
    const auto deadline = std::chrono::steady_clock::now() + kTurn;
    auto stepStart = std::chrono::steady_clock::now();
    const auto turnSpent = [&] {
        const auto now = std::chrono::steady_clock::now();
        const auto step = now - stepStart;
        stepStart = now;
        return !all && now + step >= deadline;
    };
    while (p.earlierDocument) {
        // The rest of the text copied, as the earlier document holds it.
        std::size_t at = p.earlierAt;
        std::string_view part = p.earlier[0];
        if (at >= part.size()) {
            at -= part.size();
            part = p.earlier[1];
        }
        const std::string_view piece = part.substr(at, std::size_t(kSlice));
        if (!piece.empty())
            send(SCI_APPENDTEXT, piece.size(), reinterpret_cast<std::intptr_t>(piece.data()));
        p.earlierAt += piece.size();
        if (p.earlierAt >= p.earlier[0].size() + p.earlier[1].size()) {
            freeAside([earlier = p.earlierDocument] { earlier->Release(); });
            p.earlierDocument = nullptr;
            restorePlace();
            setUpdatesEnabled(true);
        } else if (turnSpent()) {
            releasePaint(false);
            m_feeder.start();
            return;
        }
    }
    while (p.breakAt < p.breaks.size()) {
        const std::size_t count = std::min(kBreaksATurn, p.breaks.size() - p.breakAt);
        markDisplayBreaks(std::span<const std::size_t>(p.breaks).subspan(p.breakAt, count));
        p.breakAt += count;
        if (turnSpent()) {
            releasePaint(false);
            m_feeder.start();
            return;
        }
    }
    while (!p.texts.empty()) {
        const QByteArray &text = p.texts.front();
        const qsizetype piece = std::min(kSlice, text.size() - p.textAt);
        addSlice(std::string_view(text.constData() + p.textAt, std::size_t(piece)));
        p.textAt += piece;
        if (p.textAt == text.size()) {
            p.texts.pop_front();
            p.textAt = 0;
        }
        if (!p.texts.empty() && turnSpent()) {
            releasePaint(false);
            m_feeder.start();
            return;
        }
    }
    releasePaint(true);
    send(SCI_EMPTYUNDOBUFFER);
    send(SCI_SETUNDOCOLLECTION, 1);
    m_programmatic = false;
    m_pending.reset();
    emit filled();
}

void ByteView::holdPaint()
{
    // The earlier document's picture is held until the rest of its text is in.
    if (m_paintHeld || !m_paintedSinceRelease || (m_pending && m_pending->earlierDocument))
        return;
    setUpdatesEnabled(false);
    m_paintHeld = true;
    m_heldFor.start();
}

void ByteView::releasePaint(bool force)
{
    if (!m_paintHeld || (!force && m_heldFor.elapsed() < kFrameMs))
        return;
    m_paintHeld = false;
    m_paintedSinceRelease = false;
    setUpdatesEnabled(true);
}

void ByteView::paintEvent(QPaintEvent *event)
{
    m_paintedSinceRelease = true;
    QsciScintillaBase::paintEvent(event);
}

void ByteView::flush() const
{
    // Taking in what was given changes no content that the caller sees, only where it stands.
    if (m_pending)
        const_cast<ByteView *>(this)->feed(true);
}

void ByteView::restorePlace()
{
    const Pending &p = *m_pending;
    send(SCI_SETSEL, p.anchor, p.caret);
    send(SCI_SETFIRSTVISIBLELINE, p.firstLine);
    send(SCI_SETXOFFSET, p.xOffset);
}

void ByteView::stopCopy()
{
    if (!m_pending || !m_pending->growth || !m_pending->reading)
        return;
    // The reader is within a slice at most: the change waits for it, then it reads no more.
    const std::lock_guard<std::mutex> lock(m_pending->reading->reading);
    m_pending->reading->stopped = true;
}

void ByteView::dropPending()
{
    if (!m_pending)
        return;
    // A turn asked for by the dropped work is not taken by the next one.
    ++m_pendingNumber;
    m_feeder.stop();
    Pending &p = *m_pending;
    if (p.reading) {
        // What it reads may be freed once this returns.
        const std::lock_guard<std::mutex> lock(p.reading->reading);
        p.reading->stopped = true;
    }
    if (p.document.valid())
        freeAside([made = std::make_shared<std::future<Made>>(std::move(p.document))] {
            made->get().document->Release();
        });
    if (p.growth)
        send(SCI_SETMODEVENTMASK, kModEvents);
    if (p.earlierDocument) {
        freeAside([earlier = p.earlierDocument] { earlier->Release(); });
        setUpdatesEnabled(true);
    }
    releasePaint(true);
    if (m_programmatic) {
        send(SCI_EMPTYUNDOBUFFER);
        send(SCI_SETUNDOCOLLECTION, 1);
        m_programmatic = false;
    }
    m_pending.reset();
}

void ByteView::markDisplayBreaks(std::span<const std::size_t> breaks)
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
    for (qsizetype at = 0; at < bytes.size(); at += kSlice)
        addSlice(std::string_view(
            bytes.constData() + at, std::size_t(std::min(kSlice, bytes.size() - at))));
    send(SCI_EMPTYUNDOBUFFER);
    send(SCI_SETUNDOCOLLECTION, 1);
    m_programmatic = false;
}

void ByteView::addSlice(std::string_view slice)
{
    if (readsAsUtf8(m_encoding) || isAscii(slice.data(), slice.size())) {
        appendShown(slice);
        return;
    }
    const std::string utf8 = cp1252ToUtf8(slice);
    for (std::size_t at = 0; at < utf8.size(); at += std::size_t(kSlice))
        appendShown(std::string_view(utf8).substr(at, std::size_t(kSlice)));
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

void ByteView::reserveForAppend(qsizetype bytes)
{
    flush();
    const auto length = std::size_t(send(SCI_GETLENGTH));
    const std::size_t wanted = length + std::size_t(bytes);
    if (wanted <= m_capacity)
        return;
    if (bytes < kAside) {
        // Growing a large document a step at a time copies all of it at each step.
        send(SCI_ALLOCATE, wanted + 1);
        m_capacity = wanted;
        return;
    }
    // Making room in the shown document would copy all of it while the window waits.
    // Instead the text, up to kLinesAside lines, is copied on another thread into a document
    // with the room, which is then shown and takes the rest from the event loop; while it is
    // copied the view shows the text as it was and takes the user's changes, after which it is
    // copied again. Where memory allows, the room holds as much again after this, so that a
    // second run of the same kind finds it ready.
    std::size_t room = 2 * std::size_t(bytes);
    if (memoryAvailable() < 2 * (2 * length + room))
        room = std::size_t(bytes);
    Pending &p = m_pending.emplace();
    p.growth = true;
    p.capacity = length + room;
    copyAside();
}

void ByteView::copyAside()
{
    Pending &p = *m_pending;
    // The text on either side of the gap, read where it is: moving the gap would move the text.
    const auto length = std::size_t(send(SCI_GETLENGTH));
    const auto gap = std::size_t(send(SCI_GETGAPPOSITION));
    const auto *before = reinterpret_cast<const char *>(send(SCI_GETRANGEPOINTER, 0, long(gap)));
    const auto *after
        = reinterpret_cast<const char *>(send(SCI_GETRANGEPOINTER, gap, long(length - gap)));
    p.earlier[0] = std::string_view(before, before ? gap : 0);
    p.earlier[1] = std::string_view(after, after ? length - gap : 0);
    auto reading = std::make_shared<AsideReading>();
    p.reading = reading;
    send(SCI_SETMODEVENTMASK, kModEventsWhileCopied);
    const auto lines = std::size_t(send(SCI_GETLINECOUNT));
    p.document
        = makeAside([this, capacity = p.capacity, reading, parts = p.earlier, lines, length] {
              // The rest of the text and the appends the room is made for.
              const std::future<void> warmed = warmAside(length ? lines * capacity / length : 0);
              Made made;
              made.document = createDocument(capacity + 1);
              made.capacity = capacity;
              std::size_t copied = 0;
              const auto copy = [&](std::string_view slice) {
                  if (copied >= kLinesAside)
                      return false;
                  addData(*made.document, slice);
                  copied += lineEndsIn(slice);
                  return true;
              };
              made.taken = readSlices(parts[0], reading->reading, reading->stopped, copy);
              if (made.taken == parts[0].size())
                  made.taken += readSlices(parts[1], reading->reading, reading->stopped, copy);
              return made;
          });
}

std::vector<std::size_t> ByteView::displayBreaks() const
{
    std::vector<std::size_t> breaks;
    if (!m_hasDisplayBreaks)
        return breaks;
    const auto size = std::size_t(send(SCI_GETLENGTH));
    for (std::size_t at = 0; at < size;) {
        auto end = std::size_t(send(SCI_INDICATOREND, kDisplayBreak, at));
        if (end <= at || end > size)
            end = size;
        if (send(SCI_INDICATORVALUEAT, kDisplayBreak, at) != 0)
            for (std::size_t i = at; i < end; ++i)
                breaks.push_back(i);
        at = end;
    }
    return breaks;
}

QByteArray ByteView::bytes() const
{
    flush();
    auto size = std::size_t(send(SCI_GETLENGTH));
    auto *data = static_cast<const char *>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    if (size == 0 || data == nullptr)
        return {};
    std::string withoutBreaks;
    if (m_hasDisplayBreaks) {
        withoutBreaks.reserve(size);
        std::size_t from = 0;
        for (std::size_t at : displayBreaks()) {
            withoutBreaks.append(data + from, at - from);
            from = at + 1;
        }
        withoutBreaks.append(data + from, size - from);
        data = withoutBreaks.data();
        size = withoutBreaks.size();
    }
    if (readsAsUtf8(m_encoding) || isAscii(data, size))
        return QByteArray(data, qsizetype(size));
    // A character the code page cannot hold can only come from outside, and checkInsertion
    // already turns it into '?'.
    return QByteArray::fromStdString(utf8ToCp1252Lossy(std::string_view(data, size)));
}

void ByteView::setEncoding(Encoding encoding)
{
    // What is pending goes in as the encoding it was given in says.
    flush();
    m_encoding = encoding;
    if (!m_toolTipKept) {
        m_designToolTip = toolTip();
        m_toolTipKept = true;
    }
    // The encoding of a source read as characters: "(UTF-8)", "(UTF-16 LE)", "(UTF-16 BE)".
    setToolTip(readsAsUtf8(encoding) && !m_designToolTip.isEmpty()
            ? m_designToolTip + QStringLiteral(" (")
                + QString::fromUtf8(
                    encodingName(encoding).data(), qsizetype(encodingName(encoding).size()))
                + QStringLiteral(")")
            : m_designToolTip);
}

void ByteView::setBytes(const QByteArray &bytes)
{
    // The new text goes into a document of its own with room for all of it, filled aside up
    // to kLinesAside lines: the component counts the lines of a document it is given to show.
    dropPending();
    const bool utf8 = readsAsUtf8(m_encoding);
    if (bytes.size() < kAside) {
        std::size_t capacity = 0;
        ILoader *document = documentWithRoom(shownSizeBound(bytes, utf8), capacity);
        show(document, capacity);
        m_tailRun = 0;
        m_hasDisplayBreaks = false;
        if (!bytes.isEmpty())
            addProgrammatically(bytes);
        return;
    }
    // A large text: its bound, its room (the room made ahead where it fits) and the text
    // itself, in the form the view holds it, on another thread; what is left of it after
    // kLinesAside lines, from the event loop.
    Pending &p = m_pending.emplace();
    p.asideBytes = bytes.size();
    p.given = bytes;
    auto reading = std::make_shared<AsideReading>();
    p.reading = reading;
    auto expected = std::make_shared<std::future<ILoader *>>(std::move(m_expected));
    p.document
        = makeAside([this, bytes, utf8, expected, expectedCapacity = m_expectedCapacity, reading] {
              const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
              const std::future<void> warmed = warmAside(linesAbout(text));
              std::size_t extra = 0;
              if (!utf8)
                  readSlices(text, reading->reading, reading->stopped, [&](std::string_view slice) {
                      extra += codePageGrowthBound(slice);
                      return true;
                  });
              const std::size_t needed = shownSizeBound(text.size(), extra);
              Made made;
              if (expected->valid()) {
                  ILoader *ahead = expected->get();
                  // Room made ahead for far more than the text would be held in vain.
                  if (expectedCapacity >= needed
                      && expectedCapacity - needed <= needed + std::size_t(kAside)) {
                      made.document = ahead;
                      made.capacity = expectedCapacity;
                  } else {
                      ahead->Release();
                  }
              }
              if (!made.document) {
                  made.document = createDocument(needed + 1);
                  made.capacity = needed;
              }
              std::size_t length = 0, lines = 0;
              made.taken = readSlices(
                  text, reading->reading, reading->stopped, [&](std::string_view slice) {
                      if (lines >= kLinesAside)
                          return false;
                      std::string utf8Slice;
                      if (!utf8 && !isAscii(slice.data(), slice.size())) {
                          utf8Slice = cp1252ToUtf8(slice);
                          slice = utf8Slice;
                      }
                      std::string shown;
                      std::vector<std::size_t> breaks;
                      const std::string_view piece
                          = withDisplayBreaks(slice, made.tailRun, shown, breaks);
                      addData(*made.document, piece);
                      for (std::size_t at : breaks)
                          made.breaks.push_back(length + at);
                      length += piece.size();
                      lines += lineEndsIn(piece);
                      return true;
                  });
              return made;
          });
}

void ByteView::appendBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    if (m_pending)
        appendLater(bytes);
    else
        addProgrammatically(bytes);
}

void ByteView::appendLater(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    if (!m_pending && bytes.size() <= kSlice) {
        addProgrammatically(bytes);
        return;
    }
    // Bytes that the caller holds alone are shared; others (raw data) are copied, since they
    // may change once this returns.
    if (!m_pending) {
        m_pending.emplace();
        m_programmatic = true;
        send(SCI_SETUNDOCOLLECTION, 0);
        m_feeder.start();
    }
    m_pending->texts.push_back(
        bytes.isDetached() ? bytes : QByteArray(bytes.constData(), bytes.size()));
}

qsizetype ByteView::pendingBytes() const
{
    if (!m_pending)
        return 0;
    qsizetype bytes = m_pending->asideBytes - m_pending->textAt;
    for (const QByteArray &text : m_pending->texts)
        bytes += text.size();
    return bytes;
}

void ByteView::setFocus()
{
    QWidget::setFocus(Qt::OtherFocusReason);
}

void ByteView::checkInsertion(int type, const char *text, int length)
{
    // In UTF-8 every character that can be typed is held as it is.
    if (m_programmatic || !(type & SC_MOD_INSERTCHECK) || text == nullptr || readsAsUtf8(m_encoding)
        || isAscii(text, std::size_t(length)))
        return;
    // What the user types or pastes is held as the code page holds it, so that the view
    // shows exactly the bytes that bytes() gives.
    const std::string back
        = cp1252ToUtf8(utf8ToCp1252Lossy(std::string_view(text, std::size_t(length))));
    if (back != std::string_view(text, std::size_t(length)))
        send(SCI_CHANGEINSERTION, back.size(), reinterpret_cast<std::intptr_t>(back.data()));
}

bool ByteView::focusNextPrevChild(bool next)
{
    // The editing component keeps the focus while its text is editable.
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void ByteView::keyPressEvent(QKeyEvent *event)
{
    // Reached by a Tab with Ctrl, or one with no control to go to: left to the window.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        event->ignore();
        return;
    }
    QsciScintillaBase::keyPressEvent(event);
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
