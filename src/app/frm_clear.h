#pragma once
// The program's one window, Frm_clear, as logic: its work state, start-up, the New, Stop and
// Exit commands, the enabling rules, source selection and loading, the run dispatcher and each
// operation's window steps. It reaches the window only through the Surface; the operations'
// byte work is done by their cores in operations/, and files are read and written through
// textfiles/.
//
// Data flow: New -> SelectSource -> ChooseFile (dialog) -> LoadSource (source view, line count).
// Menu item -> RunOperation -> prompts -> operation (core, result view, destination) -> closing
// steps.
#include "app/work_state.h"
#include "platform/surface.h"
#include "textfiles/source_channel.h"

#include <chrono>
#include <string>

namespace quendo {

// The operations, as their menu items name them.
enum class Operation { Ascii, Split, FixLen, NumberLines, FindReplace, Unix, None };
Operation operationFromName(const QString &name);

class Frm_clear : public CommandHandler
{
public:
    explicit Frm_clear(Surface &surface);

    void Form_Load();
    void command(Command command) override;

    void mnu_nuovo_Click();
    void mnu_stop_Click();
    void mnuEsci_Click();
    void mnuASCII_Click();
    void mnuFixLen_Click();
    void mnuUnix_Click();
    void mnuTRovaSostituisci_Click();
    void mnuDividi_Click();
    void mnuNumeriRiga_Click();

    const WorkState &state() const { return m_state; }
    bool running() const { return m_running; }
    // How often a long run gives the window its events; zero gives them at every step.
    void setYieldInterval(std::chrono::nanoseconds interval) { m_yieldInterval = interval; }

private:
    QString ChooseFile(const QString &initial, const QString &filter);
    void SelectSource();
    bool LoadSource();
    void RunOperation();

    void UnixToWindows();
    void TerminatorToLineEnd(const std::string &terminator_entry);
    void FixedLengthLines();
    void FindAndReplace(const std::string &find, const std::string &replacement);
    void NumberLines();

    // A prompt's answer as code-page bytes; false (after telling the user) when it holds a
    // character that the code page cannot.
    bool askBytes(const QString &prompt, std::string &answer, QString *typed = nullptr);
    // The destination field's path in the file system's encoding.
    std::string destinationPath() const;
    // False (after telling the user) when the destination is not given or names the source
    // file itself.
    bool destinationIsNotSource(const std::string &destination);
    bool yieldDue();
    // Gives the window its events; false when Stop was chosen.
    bool yieldAndContinue();

    class LineRun;

    Surface &m_surface;
    Controls &m_c;
    WorkState m_state;
    SourceChannel m_source;
    bool m_running = false;
    std::chrono::nanoseconds m_yieldInterval = std::chrono::milliseconds(20);
    std::chrono::steady_clock::time_point m_nextYield;
    std::chrono::steady_clock::duration m_lastFlushCost {};
};

} // namespace quendo
