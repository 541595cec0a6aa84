// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The static ruler between the source view and the destination field: a line, a tick every
// ten character cells of the views and the column numbers above the ticks.
#include <QWidget>

namespace quendo {

class ColumnRuler : public QWidget
{
    Q_OBJECT
public:
    // Geometry inside the work frame, whose coordinates the constants below use.
    static constexpr int kTop = 232;
    static constexpr int kLineY = 256;
    static constexpr int kTickTop = 248;
    static constexpr int kTickBottom = 264;
    static constexpr int kFirstTickX = 8;
    static constexpr int kTickCount = 10;

    // Tick i stands 10 * i cells right of the views' left edge.
    static int tickX(int i);

    explicit ColumnRuler(QWidget *frame);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quendo
