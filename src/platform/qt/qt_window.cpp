// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/qt_window.h"

#include "platform/qt/available_memory.h"
#include "platform/qt/byte_view.h"
#include "platform/qt/column_ruler.h"
#include "platform/qt/controls.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/program_look.h"
#include "platform/qt/status_panels.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QInputDialog>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <utility>

namespace quendo {
namespace {

constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
    | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

} // namespace

QRect placeOnScreen(const QRect &wanted, const QRect &available)
{
    const QSize size = wanted.size().boundedTo(available.size());
    const int x = std::clamp(
        wanted.x(), available.left(), available.left() + available.width() - size.width());
    const int y = std::clamp(
        wanted.y(), available.top(), available.top() + available.height() - size.height());
    return QRect(QPoint(x, y), size);
}

QtWindow::QtWindow(QWidget *parent)
    : QMainWindow(withProgramLook(parent), kWindowFlags)
{
    setObjectName(QStringLiteral("Frm_clear"));
    setWindowTitle(QStringLiteral("Quendo 1.0"));
    setWindowIcon(programIcon());

    auto *client = new QWidget(this);
    client->setFixedSize(kClientSize);
    setCentralWidget(client);
    createMenus();
    createWorkFrame(client);
    createStatusFrame(client);

    m_statusBar = new StatusPanels(client);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setGeometry(0, 529, 736, 17);
    m_statusBar->setPanelText(2, QStringLiteral("Filtri per file di testo"));
    m_statusBar->setPanelText(3, QStringLiteral("Line:"));

    m_controls = std::make_unique<Controls>(Controls { *m_edPath, *m_edFile, *m_edPathDest,
        *m_edFileNew, *m_frameWork, *m_framePath, *m_progress, *m_statusBar, *m_mnuFile,
        *m_mnuNuovo, *m_mnuEsci, *m_mnuFiltri, *m_mnuUtility, *m_mnuStop });

    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // A file dragged onto any part of the window is the window's, also over a view or a
    // field, which would otherwise take its name as text.
    setAcceptDrops(true);
    for (QWidget *child : findChildren<QWidget *>())
        if (child->acceptDrops())
            child->installEventFilter(this);
}

QtWindow::~QtWindow()
{
    // The job may be showing something: it ends with the window's events taken.
    waitForJob();
}

QAction *QtWindow::addCommand(
    QMenu *menu, const QString &name, const QString &caption, Command command)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, [this, command] {
        if (m_handler)
            m_handler->command(command);
    });
    return action;
}

void QtWindow::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    bar->setAccessibleName(QStringLiteral("Barra dei menu"));

    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    file->setAccessibleName(QStringLiteral("File"));
    QAction *nuovo
        = addCommand(file, QStringLiteral("mnu_nuovo"), QStringLiteral("&Nuovo"), Command::New);
    file->addSeparator()->setObjectName(QStringLiteral("mnutag"));
    QAction *esci
        = addCommand(file, QStringLiteral("mnuEsci"), QStringLiteral("&Esci"), Command::Exit);

    QMenu *filtri = bar->addMenu(QStringLiteral("Fil&tri"));
    filtri->setObjectName(QStringLiteral("mnuFiltri"));
    filtri->setAccessibleName(QStringLiteral("Filtri"));

    QMenu *utility = bar->addMenu(QStringLiteral("&Utility"));
    utility->setObjectName(QStringLiteral("mnuUtility"));
    utility->setAccessibleName(QStringLiteral("Utility"));
    // Each operation's item, in its menu in the order of the table's rows; it gives the
    // operation itself.
    for (const OperationRow &row : kOperations)
        addCommand(row.menu == Menu::Filtri ? filtri : utility,
            QStringLiteral("mnu") + QString::fromUtf8(row.windowName), QString::fromUtf8(row.item),
            row.operation);

    // Stop is a command of the bar itself: clicking it or its access key gives the command.
    QAction *stop = bar->addAction(QStringLiteral("&Stop"));
    stop->setObjectName(QStringLiteral("mnu_stop"));
    connect(stop, &QAction::triggered, this, [this] {
        if (m_handler)
            m_handler->command(Command::Stop);
    });

    m_mnuFile = std::make_unique<ActionSwitch>(*file->menuAction());
    m_mnuNuovo = std::make_unique<ActionSwitch>(*nuovo);
    m_mnuEsci = std::make_unique<ActionSwitch>(*esci);
    m_mnuFiltri = std::make_unique<ActionSwitch>(*filtri->menuAction());
    m_mnuUtility = std::make_unique<ActionSwitch>(*utility->menuAction());
    m_mnuStop = std::make_unique<ActionSwitch>(*stop);
    m_mnuFiltri->setEnabled(false);
    m_mnuUtility->setEnabled(false);
    m_mnuStop->setEnabled(false);
}

void QtWindow::createWorkFrame(QWidget *client)
{
    auto *frame = new QGroupBox(client);
    frame->setObjectName(QStringLiteral("Frame_work"));
    frame->setGeometry(0, 0, 737, 489);
    // The frame has no caption to take its name from.
    frame->setAccessibleName(QStringLiteral("File di origine e di destinazione"));

    m_edPath = new LineField(frame);
    m_edPath->setObjectName(QStringLiteral("ed_path"));
    m_edPath->setGeometry(8, 16, 721, 19);
    m_edPath->setText(QStringLiteral("Seleziona un file di testo da filtrare..."));
    m_edPath->setAccessibleName(QStringLiteral("Percorso del file di origine"));

    m_edFile = new ByteView(frame);
    m_edFile->setObjectName(QStringLiteral("ed_file"));
    m_edFile->setGeometry(8, 32, 721, 193);
    m_edFile->setToolTip(QStringLiteral("File originario"));
    m_edFile->setAccessibleName(QStringLiteral("File originario"));

    new ColumnRuler(frame);

    m_edPathDest = new LineField(frame);
    m_edPathDest->setObjectName(QStringLiteral("ed_path_dest"));
    m_edPathDest->setGeometry(8, 264, 721, 19);
    m_edPathDest->setAccessibleName(QStringLiteral("Percorso del file di destinazione"));

    m_edFileNew = new ByteView(frame);
    m_edFileNew->setObjectName(QStringLiteral("ed_file_new"));
    m_edFileNew->setGeometry(8, 280, 721, 201);
    m_edFileNew->setToolTip(QStringLiteral("File generato"));
    m_edFileNew->setAccessibleName(QStringLiteral("File generato"));

    frame->setEnabled(false);
    m_frameWork = std::make_unique<WidgetSwitch>(*frame);
}

void QtWindow::createStatusFrame(QWidget *client)
{
    auto *frame = new QGroupBox(QStringLiteral("Stato"), client);
    frame->setObjectName(QStringLiteral("Frame_path"));
    frame->setGeometry(0, 488, 737, 41);
    QFont caption(QStringLiteral("DejaVu Sans"));
    caption.setPointSizeF(8.25);
    frame->setFont(caption);
    // The caption is blue whether or not the frame takes input.
    QPalette blue = frame->palette();
    for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        blue.setColor(group, QPalette::WindowText, QColor(0, 0, 255));
    frame->setPalette(blue);

    auto *bar = new QProgressBar(frame);
    bar->setObjectName(QStringLiteral("ProgressBar1"));
    bar->setGeometry(8, 16, 721, 17);
    bar->setPalette(QApplication::palette());
    bar->setAccessibleName(QStringLiteral("Avanzamento dell'operazione"));
    m_progress = std::make_unique<FloatProgress>(*bar);

    frame->setEnabled(false);
    m_framePath = std::make_unique<WidgetSwitch>(*frame);
}

void QtWindow::showAtStoredPosition()
{
    layout()->activate();
    placeAtStoredPosition();
    show();
    // A window manager tells the size of its frame only once it has taken the window, which
    // can be after the first turn of the event loop but always before the window is first
    // drawn: there the window is placed again for the frame it really has.
    if (windowHandle())
        windowHandle()->installEventFilter(this);
}

void QtWindow::placeAtStoredPosition()
{
    QScreen *screen = QGuiApplication::screenAt(kClientPosition);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The platform window, so that the frame around the client is known where it can be.
    create();
    m_frameMargins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (!m_shrunk)
        m_naturalSize = size();
    const QRect wanted(kClientPosition - centralWidget()->pos(), m_naturalSize);
    if (!screen) {
        setGeometry(wanted);
        return;
    }
    const QRect frame = placeOnScreen(
        wanted.translated(screen->geometry().topLeft()).marginsAdded(m_frameMargins),
        screen->availableGeometry());
    const QRect placed = frame.marginsRemoved(m_frameMargins);
    if (placed.size() != size())
        shrinkTo(placed.size());
    setGeometry(placed);
}

void QtWindow::shrinkTo(QSize size)
{
    // The client keeps its fixed layout and scrolls inside a window that the screen can hold.
    if (!m_shrunk) {
        m_shrunk = true;
        QWidget *client = takeCentralWidget();
        auto *area = new QScrollArea(this);
        area->setObjectName(QStringLiteral("clientArea"));
        area->setFrameShape(QFrame::NoFrame);
        area->setAccessibleName(QStringLiteral("Contenuto della finestra"));
        area->setWidget(client);
        setCentralWidget(area);
        layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    }
    setFixedSize(size);
}

namespace {

// The path of the one local address in a list of addresses, as bytes, as its giver wrote it:
// QUrl takes a byte that is no part of a UTF-8 character for U+FFFD. Empty when the list holds
// no such address.
QByteArray localPathAsWritten(const QMimeData &data)
{
    QByteArray address;
    for (const QByteArray &line : data.data(QStringLiteral("text/uri-list")).split('\n')) {
        const QByteArray item = line.trimmed();
        if (item.isEmpty() || item.startsWith('#'))
            continue;
        if (!address.isEmpty())
            return {};
        address = item;
    }
    if (!address.startsWith("file:///"))
        return {};
    return QByteArray::fromPercentEncoding(address.mid(int(std::strlen("file://"))));
}

} // namespace

std::optional<QtWindow::DroppedFile> QtWindow::droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return std::nullopt;
    return DroppedFile { fullPath(urls.first().toLocalFile()), localPathAsWritten(*data) };
}

QString QtWindow::fullPath(const QString &file)
{
    return QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
}

bool QtWindow::handleDrag(QDropEvent *event, bool drop)
{
    const std::optional<DroppedFile> file = droppedFile(event->mimeData());
    // Never a move: the file manager would then delete the source.
    const Qt::DropActions allowed = event->possibleActions() & (Qt::CopyAction | Qt::LinkAction);
    if (!file || !allowed || !m_handler || !m_handler->acceptsSource()) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return false;
    }
    event->setDropAction(allowed & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction);
    event->accept();
    // The dialog and the messages of a load must not run inside the drag's own handling.
    if (drop)
        QMetaObject::invokeMethod(
            this,
            [this, dropped = *file] {
                if (m_handler)
                    m_handler->openSource(dropped.path, dropped.bytes);
            },
            Qt::QueuedConnection);
    return true;
}

void QtWindow::dragEnterEvent(QDragEnterEvent *event)
{
    handleDrag(event, false);
}

void QtWindow::dragMoveEvent(QDragMoveEvent *event)
{
    handleDrag(event, false);
}

void QtWindow::dropEvent(QDropEvent *event)
{
    handleDrag(event, true);
}

bool QtWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle()) {
        if (event->type() == QEvent::Expose && windowHandle()->frameMargins() != m_frameMargins)
            placeAtStoredPosition();
        return QMainWindow::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto *drag = static_cast<QDropEvent *>(event);
        // Text dragged inside or between the views stays theirs.
        if (!drag->mimeData() || !drag->mimeData()->hasUrls())
            break;
        handleDrag(drag, event->type() == QEvent::Drop);
        return true;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

QWidget *QtWindow::dialogParent()
{
    return isVisible() ? this : nullptr;
}

void QtWindow::showMessage(const QString &text)
{
    makeMessageBox(dialogParent(), text)->exec();
}

QString QtWindow::askText(const QString &prompt)
{
    auto dialog = makePrompt(dialogParent(), prompt);
    return dialog->exec() == QDialog::Accepted ? dialog->textValue() : QString();
}

void QtWindow::startJob(std::function<void()> work)
{
    if (m_job.joinable())
        m_job.join();
    m_jobRunning = true;
    const std::uint64_t number = ++m_jobNumber;
    m_job = std::thread([this, work = std::move(work), number] {
        work();
        // The end of an earlier job, told after a later one has started, is not the later's.
        QMetaObject::invokeMethod(
            this,
            [this, number] {
                if (number != m_jobNumber)
                    return;
                m_jobRunning = false;
                if (m_wakeWaiting)
                    m_wakeWaiting();
            },
            Qt::QueuedConnection);
    });
}

void QtWindow::runOnWindow(const std::function<void()> &call)
{
    QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
}

void QtWindow::betweenBatches(const std::function<void()> &show, const std::function<void()> &next)
{
    runOnWindow([&] {
        show();
        batchShown();
    });
    // What the user did meanwhile is taken before next: it is queued behind it.
    runOnWindow(next);
}

void QtWindow::waitTakingNoInput(const std::function<bool()> &done)
{
    if (done())
        return;
    QEventLoop loop;
    std::function<void()> outer = std::exchange(m_wakeWaiting, [&] {
        if (done())
            loop.quit();
    });
    for (ByteView *view : { m_edFile, m_edFileNew })
        connect(view, &ByteView::filled, &loop, [this] { m_wakeWaiting(); });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_wakeWaiting = std::move(outer);
}

void QtWindow::waitForJob()
{
    waitTakingNoInput([this] { return !m_jobRunning; });
    if (m_job.joinable())
        m_job.join();
}

void QtWindow::waitForViews()
{
    waitTakingNoInput([this] { return !m_edFile->filling() && !m_edFileNew->filling(); });
}

void QtWindow::setBusyPointer(bool on)
{
    if (on == m_busy)
        return;
    m_busy = on;
    if (on)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

QString QtWindow::appDirectory() const
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

std::uint64_t QtWindow::availableMemory() const
{
    return memoryAvailable();
}

void QtWindow::endProgram()
{
    // At once: no event, no destructor runs after this point.
    std::fflush(nullptr);
    ::_exit(0);
}

std::optional<QString> QtWindow::openFileDialog(const QString &initialName, const QString &filter)
{
    // One dialog serves every choice: a dialog that closes for good writes its settings to disk
    // and takes down its model of the folders, which kept the window from its events for 15 to
    // 35 ms as the load that follows began.
    if (!m_openDialog || m_openDialog->parentWidget() != dialogParent())
        m_openDialog = makeOpenFileDialog(dialogParent(), initialName, filter);
    else
        aimOpenFileDialog(*m_openDialog, initialName, filter);
    QFileDialog *dialog = m_openDialog.get();
    const bool accepted = dialog->exec() == QDialog::Accepted;
    putAwayOpenFileDialog(*dialog);
    if (!accepted)
        return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return fullPath(chosen.first());
}

void QtWindow::closeEvent(QCloseEvent *event)
{
    // As Exit: a run's job ends at its next pause, and the program with it.
    if (m_handler) {
        event->ignore();
        m_handler->command(Command::Exit);
        return;
    }
    event->accept();
    endProgram();
}

} // namespace quendo
