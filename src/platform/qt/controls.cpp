// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/controls.h"

#include <QAction>
#include <QProgressBar>
#include <cmath>

namespace quendo {

LineField::LineField(QWidget *parent)
    : QLineEdit(parent)
{
}

void LineField::setText(const QString &text)
{
    QLineEdit::setText(text);
    // A long path shows from its beginning, where its folder is.
    setCursorPosition(0);
}

void LineField::setFocus()
{
    QWidget::setFocus(Qt::OtherFocusReason);
}

void WidgetSwitch::setEnabled(bool on)
{
    m_widget.setEnabled(on);
}

bool WidgetSwitch::isEnabled() const
{
    return m_widget.isEnabled();
}

void ActionSwitch::setEnabled(bool on)
{
    m_action.setEnabled(on);
}

bool ActionSwitch::isEnabled() const
{
    return m_action.isEnabled();
}

FloatProgress::FloatProgress(QProgressBar &bar)
    : m_bar(bar)
{
    m_bar.setRange(0, kSteps);
    m_bar.setTextVisible(false);
    display();
}

void FloatProgress::setMin(float value)
{
    m_min = value;
    display();
}

void FloatProgress::setMax(float value)
{
    m_max = value;
    display();
}

void FloatProgress::setValue(float value)
{
    m_value = value;
    display();
}

void FloatProgress::display()
{
    double fraction = 0;
    if (m_max > m_min)
        fraction = (double(m_value) - m_min) / (double(m_max) - m_min);
    // Also catches NaN: a value the bar cannot place shows as empty.
    if (!(fraction > 0))
        fraction = 0;
    fraction = std::min(fraction, 1.0);
    m_bar.setValue(int(std::lround(fraction * kSteps)));
}

} // namespace quendo
