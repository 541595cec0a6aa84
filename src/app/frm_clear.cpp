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
    switch (command) {
    case Command::Exit:
        mnuEsci_Click();
        return;
    case Command::Stop:
        mnu_stop_Click();
        return;
    default:
        break;
    }
    if (m_running)
        return;
    switch (command) {
    case Command::New:
        mnu_nuovo_Click();
        break;
    case Command::Ascii:
        mnuASCII_Click();
        break;
    case Command::Split:
        mnuDividi_Click();
        break;
    case Command::FixLen:
        mnuFixLen_Click();
        break;
    case Command::NumberLines:
        mnuNumeriRiga_Click();
        break;
    case Command::FindReplace:
        mnuTRovaSostituisci_Click();
        break;
    case Command::Unix:
        mnuUnix_Click();
        break;
    case Command::Exit:
    case Command::Stop:
        break;
    }
}

bool Frm_clear::acceptsSource() const
{
    return !m_running && !m_choosing && m_c.mnuFile.isEnabled() && m_c.mnu_nuovo.isEnabled();
}

void Frm_clear::openSource(const QString &path)
{
    if (!acceptsSource())
        return;
    m_givenSource = path;
    mnu_nuovo_Click();
    m_givenSource.reset();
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
}

void Frm_clear::mnuEsci_Click()
{
    m_surface.endProgram();
}

void Frm_clear::mnuASCII_Click()
{
    clickOperation(Operation::Ascii);
}

void Frm_clear::mnuFixLen_Click()
{
    clickOperation(Operation::FixLen);
}

void Frm_clear::mnuUnix_Click()
{
    clickOperation(Operation::Unix);
}

void Frm_clear::mnuTRovaSostituisci_Click()
{
    clickOperation(Operation::FindReplace);
}

void Frm_clear::mnuDividi_Click()
{
    clickOperation(Operation::Split);
}

void Frm_clear::mnuNumeriRiga_Click()
{
    clickOperation(Operation::NumberLines);
}

// Each menu item stores its operation's name, which the dispatcher then compares.
void Frm_clear::clickOperation(Operation operation)
{
    m_state.operation = QString::fromLatin1(rowOf(operation).windowName);
    RunOperation();
}

} // namespace quendo
