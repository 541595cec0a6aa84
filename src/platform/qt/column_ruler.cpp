// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/column_ruler.h"

#include "platform/qt/byte_view.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QPainter>

namespace quendo {
namespace {

// One picture to a screen reader: the numbers are part of the drawing, not elements of their
// own.
class RulerInterface : public QAccessibleWidget
{
public:
    explicit RulerInterface(QWidget *ruler)
        : QAccessibleWidget(ruler, QAccessible::Graphic)
    {
    }
    // The captions are child QLabels, which the base class would report, so the count, the access
    // by index and the reverse lookup all have to deny them together.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
};

// Qt offers each accessibility factory a class name and an object; a null result leaves the object
// to the other factories.
QAccessibleInterface *rulerInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String("quendo::ColumnRuler") && object && object->isWidgetType())
        return new RulerInterface(static_cast<QWidget *>(object));
    return nullptr;
}

struct RulerLabel
{
    // Goes only into the object name: caption "1" becomes Label2_7 although it is placed first.
    int index; // of the label array Label2
    const char *caption;
    int left;
};

constexpr RulerLabel kLabels[] = {
    { 7, "1", 16 },
    { 0, "10", 80 },
    { 1, "20", 160 },
    { 2, "30", 240 },
    { 3, "40", 320 },
    { 4, "50", 400 },
    { 5, "60", 480 },
    { 6, "70", 560 },
    { 8, "80", 640 },
    { 9, "90", 720 },
};
constexpr int kLabelSize = 17;

} // namespace

int ColumnRuler::tickX(int i)
{
    // With 8 px cells, tick 1 stands at 8 + 80 = 88 and tick 9 at 728.
    return kFirstTickX + 10 * ByteView::kCellWidth * i;
}

ColumnRuler::ColumnRuler(QWidget *frame)
    : QWidget(frame)
{
    // installFactory returns nothing, so the comma expression supplies the value of a static that
    // is initialised once, with the first ruler.
    static const bool installed = (QAccessible::installFactory(rulerInterface), true);
    (void)installed;
    setObjectName(QStringLiteral("ColumnRuler"));
    setAccessibleName(QStringLiteral("Righello delle colonne"));
    setAccessibleDescription(
        QStringLiteral("Numera le colonne dei riquadri dei file da 1 a 90, di dieci in dieci"));
    // The width is read only here, so the frame needs its geometry before the ruler is built. The
    // + 1 keeps the ticks' last row: 264 - 232 = 32 is the 33rd row.
    setGeometry(0, kTop, frame->width(), kTickBottom - kTop + 1);
    // A static drawing, not a control: it keeps its colour when the frame is disabled.
    QPalette steady = palette();
    // The labels inherit this palette and paintEvent reads it, so captions and lines keep the same
    // colour.
    steady.setColor(QPalette::Disabled, QPalette::WindowText,
        steady.color(QPalette::Active, QPalette::WindowText));
    setPalette(steady);
    for (const RulerLabel &label : kLabels) {
        auto *caption = new QLabel(QString::fromLatin1(label.caption), this);
        caption->setObjectName(QStringLiteral("Label2_%1").arg(label.index));
        caption->setGeometry(label.left, 0, kLabelSize, kLabelSize);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
}

void ColumnRuler::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    // The widget starts at x 0 and y kTop of the frame, so only the y values are shifted: 256
    // becomes 24.
    painter.drawLine(tickX(0), kLineY - kTop, tickX(kTickCount - 1), kLineY - kTop);
    for (int i = 0; i < kTickCount; ++i)
        painter.drawLine(tickX(i), kTickTop - kTop, tickX(i), kTickBottom - kTop);
}

} // namespace quendo
