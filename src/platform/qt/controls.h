// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Small adapters that give Qt's widgets the surface's control interfaces.
#include "platform/surface.h"

#include <QLineEdit>

class QAction;
class QProgressBar;

namespace quendo {

// A single-line path field.
class LineField : public QLineEdit, public TextField
{
    Q_OBJECT
public:
    explicit LineField(QWidget *parent = nullptr);
    using QWidget::setFocus;

    QString text() const override { return QLineEdit::text(); }
    void setText(const QString &text) override;
    void setFocus() override;
};

// A frame: while disabled, Qt keeps every control inside it from taking input.
class WidgetSwitch : public Switch
{
public:
    explicit WidgetSwitch(QWidget &widget)
        : m_widget(widget)
    {
    }
    void setEnabled(bool on) override;
    bool isEnabled() const override;

private:
    QWidget &m_widget;
};

// A menu (through its menu-bar action) or a menu item.
class ActionSwitch : public Switch
{
public:
    explicit ActionSwitch(QAction &action)
        : m_action(action)
    {
    }
    void setEnabled(bool on) override;
    bool isEnabled() const override;

private:
    QAction &m_action;
};

// Keeps the float range and value and shows them on an integer bar of kSteps steps.
class FloatProgress : public ProgressBar
{
public:
    static constexpr int kSteps = 10000;

    explicit FloatProgress(QProgressBar &bar);
    void setMin(float value) override;
    void setMax(float value) override;
    float max() const override { return m_max; }
    void setValue(float value) override;
    float value() const override { return m_value; }
    float min() const override { return m_min; }

private:
    void display();

    QProgressBar &m_bar;
    float m_min = 0;
    float m_max = 100;
    float m_value = 0;
};

} // namespace quendo
