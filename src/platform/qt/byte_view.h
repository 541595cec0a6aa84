#pragma once
// A multi-line view of code-page bytes on the editing component: the bytes are held as UTF-8
// inside it, one character a byte, drawn in a fixed cell of kCellWidth pixels.
#include "platform/surface.h"

#include <Qsci/qsciscintillabase.h>

#include <cstdint>

namespace quendo {

class ByteView : public QsciScintillaBase, public TextView
{
    Q_OBJECT
public:
    // The width of one character cell; the column ruler counts on it.
    static constexpr int kCellWidth = 8;

    explicit ByteView(QWidget *parent = nullptr);
    using QWidget::setFocus;

    QByteArray bytes() const override;
    void setBytes(const QByteArray &bytes) override;
    void appendBytes(const QByteArray &bytes) override;
    void setFocus() override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    long send(unsigned int message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) const;
    void newDocument();
    // Adds text without an undo step, so that a large load keeps no copy of itself; fresh
    // when the document has just been made for it.
    void addProgrammatically(const QByteArray &bytes, bool fresh);
    void checkInsertion(int type, const char *text, int length);

    bool m_programmatic = false;
};

} // namespace quendo
