#pragma once
// A multi-line view of text bytes on the editing component, drawn in a fixed cell of kCellWidth
// pixels a character. Code-page bytes are held as UTF-8 inside it, one character a byte; UTF-8
// text is held as it is, one cell a character.
#include "platform/surface.h"

#include <Qsci/qsciscintillabase.h>

#include <cstddef>
#include <cstdint>
#include <future>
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
    void reserveForAppend(qsizetype bytes) override;

    // Lines longer than this are shown broken into pieces of this many characters: laying out
    // a line costs time in proportion to its whole length at every first paint, and a record
    // file of tens of megabytes with no line end would freeze the window. The breaks are
    // display only; bytes() gives the content without them.
    static constexpr std::size_t kLongestShownLine = 5000;
    void setFocus() override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    long send(unsigned int message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) const;
    // An empty document that no view shows; it may be filled on any one thread.
    ILoader *createDocument();
    // Shows the document, whose reference the view takes; the one shown before is freed aside.
    void show(ILoader *document);
    void newDocument();
    // The text as shown, with its display breaks, in a document no view shows yet.
    struct Filled
    {
        std::size_t tailRun = 0;
        std::vector<std::size_t> breaks;
    };
    // utf8: the bytes are UTF-8 already, else code-page bytes.
    static void fill(ILoader &document, const QByteArray &bytes, bool utf8, Filled &filled);
    void markDisplayBreaks(const std::vector<std::size_t> &breaks);
    // Adds text without an undo step, so that a large load keeps no copy of itself.
    void addProgrammatically(const QByteArray &bytes);
    // Appends UTF-8 text, breaking runs longer than kLongestShownLine for display.
    void appendShown(std::string_view utf8);
    void checkInsertion(int type, const char *text, int length);

    ILoader *m_document = nullptr;
    std::future<void> m_release;

    bool m_programmatic = false;
    Encoding m_encoding = Encoding::Windows1252;
    QString m_designToolTip; // the tooltip before an encoding was told
    bool m_toolTipKept = false;
    // Characters since the last line end at the end of the document, for the display breaks.
    std::size_t m_tailRun = 0;
    bool m_hasDisplayBreaks = false;
};

} // namespace quendo
