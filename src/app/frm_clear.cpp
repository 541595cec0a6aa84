#include "app/frm_clear.h"

#include "app/messages.h"

namespace quendo {

Operation operationFromName(const QString &name)
{
    // The order of the rows decides; names compare whole and case-sensitive.
    if (name == QLatin1String("ASCII"))
        return Operation::Ascii;
    if (name == QLatin1String("Dividi"))
        return Operation::Split;
    if (name == QLatin1String("FixLen"))
        return Operation::FixLen;
    if (name == QLatin1String("NumeriRiga"))
        return Operation::NumberLines;
    if (name == QLatin1String("TRovaSostituisci"))
        return Operation::FindReplace;
    if (name == QLatin1String("Unix"))
        return Operation::Unix;
    return Operation::None;
}

Frm_clear::Frm_clear(Surface &surface)
    : m_surface(surface)
    , m_c(surface.controls())
{
}

void Frm_clear::Form_Load()
{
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
    case Command::FixLen:
        mnuFixLen_Click();
        break;
    case Command::Unix:
        mnuUnix_Click();
        break;
    case Command::FindReplace:
        mnuTRovaSostituisci_Click();
        break;
    case Command::Split:
        mnuDividi_Click();
        break;
    case Command::NumberLines:
        mnuNumeriRiga_Click();
        break;
    case Command::Exit:
    case Command::Stop:
        break;
    }
}

void Frm_clear::mnu_nuovo_Click()
{
    m_c.ed_file.setBytes({});
    m_c.ed_path.setText(text::kPlaceholder);
    m_c.ed_path_dest.setText({});
    m_c.ProgressBar1.setValue(0);
    m_c.Frame_path.setEnabled(true);
    m_c.Frame_work.setEnabled(true);
    m_c.mnu_stop.setEnabled(false);
    m_c.mnuFiltri.setEnabled(false);
    m_c.mnuUtility.setEnabled(false);
    m_c.mnu_nuovo.setEnabled(true);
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
    m_state.operation = QStringLiteral("ASCII");
    RunOperation();
}

void Frm_clear::mnuFixLen_Click()
{
    m_state.operation = QStringLiteral("FixLen");
    RunOperation();
}

void Frm_clear::mnuUnix_Click()
{
    m_state.operation = QStringLiteral("Unix");
    RunOperation();
}

void Frm_clear::mnuTRovaSostituisci_Click()
{
    m_state.operation = QStringLiteral("TRovaSostituisci");
    RunOperation();
}

void Frm_clear::mnuDividi_Click()
{
    m_state.operation = QStringLiteral("Dividi");
    RunOperation();
}

void Frm_clear::mnuNumeriRiga_Click()
{
    m_state.operation = QStringLiteral("NumeriRiga");
    RunOperation();
}

} // namespace quendo
