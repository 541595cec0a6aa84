// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/frm_clear.h"

#include "app/messages.h"

#include <iterator>

namespace quendo {

namespace {

// What each state enables; File and Exit are enabled in all of them. While a run holds the
// source, no other run or load may begin, so New and the operations' menus are greyed.
struct Enabled
{
    bool frames; // Frame_work and Frame_path
    bool nuovo;
    bool operations; // mnuFiltri and mnuUtility
    bool stop;
    bool busy; // the pointer
};

// One row per state, in the order of WindowState.
constexpr Enabled kEnabledIn[] = {
    { false, true, false, false, false }, // StartUp
    { true, true, false, false, false }, // Choosing
    { true, false, false, false, false }, // Loading
    { true, false, true, true, false }, // Loaded
    { true, false, false, true, true }, // Running
    { true, true, true, false, false }, // AfterRun
};
static_assert(std::size(kEnabledIn) == std::size_t(WindowState::AfterRun) + 1);

} // namespace

Frm_clear::Frm_clear(Surface &surface)
    : m_surface(surface)
    , m_c(surface.controls())
{
}

void Frm_clear::enterState(WindowState state)
{
    const Enabled &e = kEnabledIn[std::size_t(state)];
    m_c.Frame_path.setEnabled(e.frames);
    m_c.Frame_work.setEnabled(e.frames);
    m_c.mnu_stop.setEnabled(e.stop);
    m_c.mnuFiltri.setEnabled(e.operations);
    m_c.mnuUtility.setEnabled(e.operations);
    m_c.mnu_nuovo.setEnabled(e.nuovo);
    m_surface.setBusyPointer(e.busy);
}

void Frm_clear::Form_Load()
{
    enterState(WindowState::StartUp);
    m_state.text_buffer.clear();
    m_state.source_path.clear();
    m_c.ProgressBar1.setValue(0);
    m_surface.showMessage(text::kWelcome);
    m_c.StatusBar1.setPanelText(1, text::kHomeDir + m_surface.appDirectory());
}

void Frm_clear::command(Command command)
{
    // While a run lasts only Stop and Exit act: the run holds the one source channel.
    if (command == Command::Exit) {
        mnuEsci_Click();
        return;
    }
    if (command == Command::Stop) {
        mnu_stop_Click();
        return;
    }
    if (m_running)
        return;
    if (const std::optional<Operation> operation = command.operation())
        clickOperation(*operation);
    else
        mnu_nuovo_Click();
}

bool Frm_clear::acceptsSource() const
{
    return !m_running && !m_choosing && m_c.mnuFile.isEnabled() && m_c.mnu_nuovo.isEnabled();
}

void Frm_clear::openSource(const QString &path, const QByteArray &bytes)
{
    if (!acceptsSource())
        return;
    m_givenSource = path;
    m_givenBytes = bytes;
    mnu_nuovo_Click();
    m_givenSource.reset();
    m_givenBytes.clear();
}

void Frm_clear::mnu_nuovo_Click()
{
    m_c.ed_file.setBytes({});
    m_c.ed_path.setText(text::kPlaceholder);
    m_c.ed_path_dest.setText({});
    m_c.ProgressBar1.setValue(0);
    enterState(WindowState::Choosing);
    m_c.ed_file.setFocus();
    SelectSource();
}

void Frm_clear::mnu_stop_Click()
{
    m_state.stop_request = text::kTrue;
    m_stopRequested = true;
}

void Frm_clear::mnuEsci_Click()
{
    // A job may be within a write: it stops at its next pause, and the program ends then.
    if (m_runJob) {
        m_exitRequested = true;
        m_stopRequested = true;
        return;
    }
    m_surface.endProgram();
}

// A chosen item stores its operation's name, and the run is given the operation itself.
void Frm_clear::clickOperation(Operation operation)
{
    m_state.operation = QString::fromUtf8(rowOf(operation).windowName);
    RunOperation(operation);
}

} // namespace quendo
