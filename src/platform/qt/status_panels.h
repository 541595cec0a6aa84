// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The status bar: three sunken panels of fixed width side by side from the left edge. The
// third one runs past the bar's right edge and is cut there.
#include "platform/surface.h"

#include <QWidget>
#include <array>

class QLabel;

namespace quendo {

class StatusPanels : public QWidget, public StatusBar
{
    Q_OBJECT
public:
    static constexpr std::array<int, 3> kWidths = { 363, 296, 96 };

    explicit StatusPanels(QWidget *parent = nullptr);

    void setPanelText(int index, const QString &text) override;
    QString panelText(int index) const override;
    void setSimpleText(const QString &text) override { m_simpleText = text; }
    QString simpleText() const override { return m_simpleText; }

private:
    QLabel *panel(int index) const;

    std::array<QLabel *, 3> m_panels {};
    QString m_simpleText;
};

} // namespace quendo
