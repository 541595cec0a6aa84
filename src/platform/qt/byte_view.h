// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A multi-line view of text bytes on the editing component, drawn in a fixed cell of kCellWidth
// pixels a character. Code-page bytes are held as UTF-8 inside it, one character a byte; UTF-8
// text is held as it is, one cell a character.
#include "platform/surface.h"

#include <Qsci/qsciscintillabase.h>

#include <QByteArray>
#include <QTimer>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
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

    // A large text given (setBytes) or the room made for appending (reserveForAppend) goes in a
    // slice at a time from the event loop, after its document has been made on another thread;
    // so does a large text appended later (appendLater), and what is appended meanwhile waits
    // behind. bytes() takes in what is pending first.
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
    struct Made
    {
        ILoader *document;
        std::size_t capacity;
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
    void dropExpected();
    // Frees what the view no longer shows on another thread.
    void freeAside(std::function<void()> work);
    void newDocument();
    void markDisplayBreaks(const std::vector<std::size_t> &breaks);
    // Where the display breaks are in the document.
    std::vector<std::size_t> displayBreaks() const;
    // Adds text without an undo step, so that a large load keeps no copy of itself.
    void addProgrammatically(const QByteArray &bytes);
    // One slice of bytes in the view's encoding, converted for the component.
    void addSlice(std::string_view slice);
    // Appends UTF-8 text, breaking runs longer than kLongestShownLine for display.
    void appendShown(std::string_view utf8);
    void checkInsertion(int type, const char *text, int length);

    ILoader *m_document = nullptr;
    // Bytes the shown document holds without growing; 0 when not known.
    std::size_t m_capacity = 0;
    std::vector<std::future<void>> m_releases;
    // A document being made ahead (expectText) and the room it will have.
    std::future<ILoader *> m_expected;
    std::size_t m_expectedCapacity = 0;

    // What is still to go in: the document made for it, the text that the view showed before
    // it grew (and where its picture was), and the texts given since, in order.
    struct Pending
    {
        // Declared, so that the optional below can tell it is constructible before the
        // members' initializers are read.
        Pending() { }
        std::future<Made> document;
        bool growth = false;
        ILoader *earlier = nullptr;
        const char *earlierText = nullptr;
        std::size_t earlierLength = 0, earlierAt = 0;
        long firstLine = 0, xOffset = 0, anchor = 0, caret = 0;
        std::vector<std::size_t> breaks;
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
};

} // namespace quendo
