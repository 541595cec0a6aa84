// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A multi-line view of text bytes on the editing component, drawn in a fixed cell of kCellWidth
// pixels a character. Code-page bytes are held as UTF-8 inside it, one character a byte; UTF-8
// text is held as it is, one cell a character.
#include "platform/surface.h"

#include <Qsci/qsciscintillabase.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

class ILoader;

namespace quendo {

class ByteView : public QsciScintillaBase, public TextView
{
    Q_OBJECT
public:
    // The width of one character cell; the column ruler counts on it.
    static constexpr int kCellWidth = 8;

    explicit ByteView(QWidget *parent = nullptr);
    ~ByteView() override;
    using QWidget::setFocus;

    void setEncoding(Encoding encoding) override;
    QByteArray bytes() const override;
    void setBytes(const QByteArray &bytes) override;
    void appendBytes(const QByteArray &bytes) override;
    void appendLater(const QByteArray &bytes) override;
    void reserveForAppend(qsizetype bytes) override;
    void expectText(qsizetype bytes) override;
    qsizetype pendingBytes() const override;

    // Lines longer than this are shown broken into pieces of this many characters: laying out
    // a line costs time in proportion to its whole length at every first paint, and a record
    // file of tens of megabytes with no line end would freeze the window. The breaks are
    // display only; bytes() gives the content without them.
    static constexpr std::size_t kLongestShownLine = 5000;
    void setFocus() override;

    // A large text given (setBytes) goes into a document of its own, filled on another thread
    // up to a few million lines and then shown; so does the text shown when the view must grow
    // for appends (reserveForAppend), copied while the view keeps showing it and taking the
    // user's changes. The rest of such a text, what is appended meanwhile and a large text
    // appended later (appendLater) go in a slice at a time from the event loop. bytes() takes
    // in what is pending first.
    bool filling() const { return m_pending.has_value(); }

signals:
    // Nothing given is pending any more.
    void filled();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Tab and Shift+Tab move to the next and previous control, as in Qt's multi-line text box
    // that changes the focus with Tab; no Tab key types a TAB.
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    long send(unsigned int message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) const;
    // An empty document that no view shows, with room for capacity bytes; it may be made and
    // filled on any one thread.
    ILoader *createDocument(std::size_t capacity = 0) const;
    // Shows the document, whose reference the view takes, and the room it has; the one shown
    // before is freed aside.
    void show(ILoader *document, std::size_t capacity = 0);
    // A document with room for at least bytes bytes, and the room it has: the one made ahead
    // when it is large enough, else one made now.
    ILoader *documentWithRoom(std::size_t bytes, std::size_t &capacity);
    // What a reader on another thread fills a document from, and whether it must stop: the
    // text it reads is about to change or is no longer wanted. The reader holds the lock while
    // it reads a slice.
    struct AsideReading
    {
        std::mutex reading;
        bool stopped = false;
    };
    struct Made
    {
        ILoader *document = nullptr;
        std::size_t capacity = 0;
        // The bytes of the text read into it (the rest goes in from the event loop), their
        // display breaks, and the run at their end.
        std::size_t taken = 0;
        std::vector<std::size_t> breaks;
        std::size_t tailRun = 0;
    };
    // Makes on another thread the document that work gives, and feeds the view once it has come.
    std::future<Made> makeAside(std::function<Made()> work);
    // One turn of the pending work, taken from the event loop: the document made for it shown,
    // then slices until the turn's time is spent; all of it when all.
    void feed(bool all);
    // Everything pending, at once.
    void flush() const;
    // Drops what is pending, when a new text replaces it all.
    void dropPending();
    // Copies the shown text, on another thread, into a document with the room of the pending
    // growth.
    void copyAside();
    // Called before the shown text changes: a copy of it that is being made is stopped.
    void stopCopy();
    // Puts the view back where it was before it grew.
    void restorePlace();
    void dropExpected();
    // Frees what the view no longer shows on another thread.
    void freeAside(std::function<void()> work);
    void newDocument();
    void markDisplayBreaks(std::span<const std::size_t> breaks);
    // Where the display breaks are in the document.
    std::vector<std::size_t> displayBreaks() const;
    // Adds text without an undo step, so that a large load keeps no copy of itself.
    void addProgrammatically(const QByteArray &bytes);
    // One slice of bytes in the view's encoding, converted for the component.
    void addSlice(std::string_view slice);
    // Appends UTF-8 text, breaking runs longer than kLongestShownLine for display.
    void appendShown(std::string_view utf8);
    void checkInsertion(int type, const char *text, int length);
    // While text goes in from the event loop the view is drawn at most once a frame: each
    // slice would otherwise have the whole view drawn again, scroll bars and all, which takes
    // the window's thread longer than the slice itself. Hold stops drawing once the last
    // drawing has been made; release draws again, once a frame has passed or when forced.
    void holdPaint();
    void releasePaint(bool force);

    ILoader *m_document = nullptr;
    // Bytes the shown document holds without growing; 0 when not known.
    std::size_t m_capacity = 0;
    std::vector<std::future<void>> m_releases;
    // A document being made ahead (expectText) and the room it will have.
    std::future<ILoader *> m_expected;
    std::size_t m_expectedCapacity = 0;

    // What is still to go in: the document being made and filled for it, what the earlier
    // document still has to give it, the display breaks still to mark in it, and the texts
    // given since, in order.
    struct Pending
    {
        // Declared, so that the optional below can tell it is constructible before the
        // members' initializers are read.
        Pending() { }
        std::future<Made> document;
        std::shared_ptr<AsideReading> reading;
        // Growth: the shown text, as the earlier document holds it on either side of its gap,
        // is copied into a document of this room; where the copy ended; the view's place.
        bool growth = false;
        std::size_t capacity = 0;
        std::string_view earlier[2];
        std::size_t earlierAt = 0;
        ILoader *earlierDocument = nullptr;
        long firstLine = 0, xOffset = 0, anchor = 0, caret = 0;
        // The text given that is being filled aside, and its size.
        QByteArray given;
        qsizetype asideBytes = 0;
        std::vector<std::size_t> breaks;
        std::size_t breakAt = 0;
        std::deque<QByteArray> texts;
        qsizetype textAt = 0;
    };
    std::optional<Pending> m_pending;
    // Counts the pending works started, so that a turn asked for by one that was dropped is not
    // taken by the next.
    std::uint64_t m_pendingNumber = 0;
    QTimer m_feeder;

    bool m_programmatic = false;
    Encoding m_encoding = Encoding::Windows1252;
    QString m_designToolTip; // the tooltip before an encoding was told
    bool m_toolTipKept = false;
    // Characters since the last line end at the end of the document, for the display breaks.
    std::size_t m_tailRun = 0;
    bool m_hasDisplayBreaks = false;
    bool m_paintHeld = false;
    bool m_paintedSinceRelease = true;
    QElapsedTimer m_heldFor;
};

} // namespace quendo
