// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The real window with its modal boxes answered by the test.
#include "platform/qt/qt_window.h"

#include <QAction>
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
    // Starts what a menu item does and waits for its job, if it started one, to end; the hook
    // runs meanwhile between the job's batches.
    void choose(QAction *action)
    {
        action->trigger();
        waitForJob();
    }

    QString path;
    std::deque<QString> answers;
    QStringList messages;
    int yields = 0; // the pauses between a job's batches
    // Runs at each pause between a job's batches, once the batch is shown, with its number.
    std::function<void(int)> onYield;

protected:
    void batchShown() override
    {
        ++yields;
        if (onYield)
            onYield(yields);
    }
};

} // namespace quendo
