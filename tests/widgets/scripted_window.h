// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The real window with its modal boxes answered by the test.
#include "platform/qt/qt_window.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

namespace quendo {

class ScriptedWindow : public QtWindow
{
public:
    void showMessage(const QString &text) override { messages << text; }
    QString askText(const QString &) override
    {
        if (answers.empty())
            return {};
        QString a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<QString> openFileDialog(const QString &, const QString &) override
    {
        return path;
    }
    void yieldToEvents() override
    {
        ++yields;
        if (onYield)
            onYield(yields);
        QtWindow::yieldToEvents();
    }

    QString path;
    std::deque<QString> answers;
    QStringList messages;
    int yields = 0;
    std::function<void(int)> onYield;
};

} // namespace quendo
