// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The program's one window on Qt: a fixed-size main window that owns every control the logic
// drives and implements the surface over them. Its menus hand their commands to the handler.
//
//   byte_view      the source and result views (code-page bytes, fixed 8 px cells)
//   column_ruler   the ruler between them, ticking every ten cells
//   status_panels  the three-panel status bar
//   controls       path fields, frame and menu switches, the float progress bar
//   dialogs        the message box, the prompt and the open-file dialog (file_columns: its
//                  Italian columns)
//   program_look   the font, style and icon of the window and its dialogs
//   translations   Qt's own texts in Italian
//   available_memory  what memory is left
#include "platform/surface.h"

#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QDropEvent;
class QFileDialog;
class QMimeData;

namespace quendo {

class ActionSwitch;
class ByteView;
class FloatProgress;
class LineField;
class StatusPanels;
class WidgetSwitch;

// Where a window of this frame goes on a screen's free area: where it is wanted when it fits,
// else moved the least that makes it fit, and made smaller only along a side longer than the
// area.
QRect placeOnScreen(const QRect &wanted, const QRect &available);

class QtWindow : public QMainWindow, public Surface
{
    Q_OBJECT
public:
    static constexpr QSize kClientSize { 736, 546 };
    static constexpr QPoint kClientPosition { 149, 120 };

    explicit QtWindow(QWidget *parent = nullptr);
    ~QtWindow() override;

    // Shows the window with its client area (below the menu bar) at the stored position, or
    // as near to it as the screen allows (see placeOnScreen).
    void showAtStoredPosition();
    // A file's full path, as the open-file dialog gives it.
    static QString fullPath(const QString &file);
    struct DroppedFile
    {
        QString path;
        QByteArray bytes; // the path as bytes, where the address gives them; else empty
    };
    // The local file that a drag would hand over, or nothing (several files, a remote URL).
    static std::optional<DroppedFile> droppedFile(const QMimeData *data);

    Controls &controls() override { return *m_controls; }
    void setCommandHandler(CommandHandler *handler) override { m_handler = handler; }
    void showMessage(const QString &text) override;
    QString askText(const QString &prompt) override;
    void startJob(std::function<void()> work) override;
    void runOnWindow(const std::function<void()> &call) override;
    void betweenBatches(
        const std::function<void()> &show, const std::function<void()> &next) override;
    void waitForJob() override;
    void waitForViews() override;
    void setBusyPointer(bool on) override;
    QString appDirectory() const override;
    std::uint64_t availableMemory() const override;
    [[noreturn]] void endProgram() override;
    std::optional<QString> openFileDialog(
        const QString &initialName, const QString &filter) override;

protected:
    // On the window's thread, after a batch of the job's work was shown.
    virtual void batchShown() { }
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createMenus();
    void createWorkFrame(QWidget *client);
    void createStatusFrame(QWidget *client);
    QAction *addCommand(QMenu *menu, const QString &name, const QString &caption, Command command);
    QWidget *dialogParent();
    // Accepts or refuses a drag or drop of a file; a drop is taken once the drag has ended.
    bool handleDrag(QDropEvent *event, bool drop);
    void placeAtStoredPosition();
    // The one wait of the window: its events but none of the user's input until done.
    void waitTakingNoInput(const std::function<bool()> &done);
    // Puts the client area into a scroll area, for a screen too small for the window.
    void shrinkTo(QSize size);

    CommandHandler *m_handler = nullptr;
    std::thread m_job;
    // The job started last has not yet ended, as the window's thread knows.
    bool m_jobRunning = false;
    std::uint64_t m_jobNumber = 0;
    // Looks again whether the wait is over, while the window waits.
    std::function<void()> m_wakeWaiting;
    bool m_busy = false;
    bool m_shrunk = false;
    QSize m_naturalSize;
    QMargins m_frameMargins;

    LineField *m_edPath = nullptr;
    ByteView *m_edFile = nullptr;
    LineField *m_edPathDest = nullptr;
    ByteView *m_edFileNew = nullptr;
    StatusPanels *m_statusBar = nullptr;
    std::unique_ptr<WidgetSwitch> m_frameWork;
    std::unique_ptr<WidgetSwitch> m_framePath;
    std::unique_ptr<FloatProgress> m_progress;
    std::unique_ptr<ActionSwitch> m_mnuFile;
    std::unique_ptr<ActionSwitch> m_mnuNuovo;
    std::unique_ptr<ActionSwitch> m_mnuEsci;
    std::unique_ptr<ActionSwitch> m_mnuFiltri;
    std::unique_ptr<ActionSwitch> m_mnuUtility;
    std::unique_ptr<ActionSwitch> m_mnuStop;
    std::unique_ptr<Controls> m_controls;
    std::unique_ptr<QFileDialog> m_openDialog;
};

} // namespace quendo
