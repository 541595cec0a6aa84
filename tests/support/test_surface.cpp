// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "test_surface.h"

namespace quendo::testing {

// Stands in for the window: messages, prompts and dialogs are logged in one ordered list, and a
// test's hooks and queued answers take the place of the user. In the other direction, choose hands
// a command to the handler, which must be set first, if isAvailable finds its switches on.
TestSurface::TestSurface()
    : m_controls { ed_path, ed_file, ed_path_dest, ed_file_new, Frame_work, Frame_path,
        ProgressBar1, StatusBar1, mnuFile, mnu_nuovo, mnuEsci, mnuFiltri, mnuUtility, mnu_stop }
{
    ed_path.setText(QStringLiteral("Seleziona un file di testo da filtrare..."));
}

void TestSurface::showMessage(const QString &text)
{
    events << QStringLiteral("message: ") + text;
    // During the hook the text is already in events but not yet in messages.
    if (onMessage)
        onMessage(text);
    messages << text;
}

QString TestSurface::askText(const QString &prompt)
{
    events << QStringLiteral("prompt: ") + prompt;
    prompts << prompt;
    if (promptAnswers.empty())
        return {};
    QString answer = promptAnswers.front();
    promptAnswers.pop_front();
    return answer;
}

void TestSurface::betweenBatches(
    const std::function<void()> &show, const std::function<void()> &next)
{
    // The hook runs between show and next, so a command it chooses reaches the handler before the
    // job goes on.
    show();
    ++yields;
    if (onYield)
        onYield(yields);
    next();
}

void TestSurface::endProgram()
{
    // Set before the throw, so the flag still holds once a test has caught ProgramEnded.
    ended = true;
    throw ProgramEnded {};
}

std::optional<QString> TestSurface::openFileDialog(
    const QString &initialName, const QString &filter)
{
    events << QStringLiteral("dialog: ") + initialName + QLatin1Char('|') + filter;
    if (onDialog)
        onDialog();
    // Checked after the hook, which can therefore still queue the answer to this very dialog.
    if (dialogAnswers.empty())
        return std::nullopt;
    const bool chosen = dialogAnswers.front().has_value();
    // Copied out before pop_front destroys the entry; a queued nullopt is used up too.
    const QString path = chosen ? *dialogAnswers.front() : QString();
    dialogAnswers.pop_front();
    return chosen ? std::optional<QString>(path) : std::nullopt;
}

bool TestSurface::isAvailable(Command command) const
{
    if (const std::optional<Operation> operation = command.operation())
        return (rowOf(*operation).menu == Menu::Filtri ? mnuFiltri : mnuUtility).isEnabled();
    if (command == Command::New)
        return mnuFile.isEnabled() && mnu_nuovo.isEnabled();
    if (command == Command::Exit)
        return mnuFile.isEnabled() && mnuEsci.isEnabled();
    // Any command left is taken as stop, whose item depends on no menu switch.
    return mnu_stop.isEnabled();
}

bool TestSurface::choose(Command command)
{
    if (!m_handler || !isAvailable(command))
        return false;
    // The handler runs inside this call, so true comes back only after it has returned.
    m_handler->command(command);
    return true;
}

} // namespace quendo::testing
