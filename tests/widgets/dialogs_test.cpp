// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's boxes, prompts and file dialog, in Italian, and the program's end.
#include "platform/qt/dialogs.h"
#include "platform/qt/qt_window.h"
#include "qt_printers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace quendo {
namespace {

// Gives the labels as the user reads them, with the mnemonic mark taken out so that "&OK" compares
// as "OK". They are sorted because the order of buttons in a button box depends on the platform's
// style: the tests check which buttons exist, not where they stand. The dialog must hold a
// QDialogButtonBox, as the pointer found is used unchecked.
QStringList buttonTexts(QWidget &dialog)
{
    QStringList texts;
    for (QAbstractButton *button : dialog.findChild<QDialogButtonBox *>()->buttons())
        texts << button->text().remove(u'&');
    texts.sort();
    return texts;
}

// Matches the label by the same rule as buttonTexts. Gives nullptr when no button reads so, which
// callers check before they click.
QAbstractButton *buttonReading(QWidget &dialog, const QString &text)
{
    for (QAbstractButton *button : dialog.findChild<QDialogButtonBox *>()->buttons())
        if (button->text().remove(u'&') == text)
            return button;
    return nullptr;
}

// Acts on the modal dialog once it is up, as the user would.
void whenModal(std::function<void(QWidget &)> act)
{
    // A zero timer fires only when an event loop runs, so this must be called before the blocking
    // call that opens the dialog; that dialog's own loop then runs act. The function is captured
    // by value because whenModal has returned by then.
    QTimer::singleShot(0, [act] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

TEST(DialogsTest, PromptIsItalianWithAnEmptyEntry)
{
    auto prompt = makePrompt(nullptr, QStringLiteral("Lunghezza della riga:"));
    // open() shows the prompt without blocking, so the checks can follow in the test body, with no
    // need of whenModal.
    prompt->open();
    EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Quendo"));
    EXPECT_EQ(prompt->labelText(), QStringLiteral("Lunghezza della riga:"));
    EXPECT_EQ(prompt->findChild<QLineEdit *>()->text(), QString());
    EXPECT_EQ(buttonTexts(*prompt), (QStringList { "Annulla", "OK" }));
    prompt->reject();
}

TEST(DialogsTest, AskTextGivesTheEntryOrNothingOnCancel)
{
    struct Row
    {
        QString typed;
        QString button;
        QString given;
    };
    // Cancelling discards what was typed, and accepting an empty entry gives an empty text too:
    // the caller cannot tell the last two rows apart.
    const Row table[] = {
        { "80", "OK", "80" },
        { "80", "Annulla", "" },
        { "", "OK", "" },
    };
    QtWindow window;
    for (const Row &row : table) {
        SCOPED_TRACE(row.button.toStdString());
        whenModal([&row](QWidget &dialog) {
            dialog.findChild<QLineEdit *>()->setText(row.typed);
            QAbstractButton *button = buttonReading(dialog, row.button);
            ASSERT_NE(button, nullptr);
            button->click();
        });
        EXPECT_EQ(window.askText(QStringLiteral("Carattere di fine riga:")), row.given);
    }
}

TEST(DialogsTest, MessageHasItsLinesAndOneOkButtonWithoutIcon)
{
    QtWindow window;
    // Set inside the box's callback, so the test also fails when showMessage returns without
    // having shown a box.
    bool seen = false;
    whenModal([&seen](QWidget &dialog) {
        auto *box = qobject_cast<QMessageBox *>(&dialog);
        ASSERT_NE(box, nullptr);
        seen = true;
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Quendo"));
        // The message is passed with a CR LF line end, and the box must hold a plain LF.
        EXPECT_EQ(box->text(), QStringLiteral("Benvenuto su\nQUENDO 1.5"));
        EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
        EXPECT_EQ(buttonTexts(*box), QStringList { "OK" });
        // The click ends the box's modal loop; until then showMessage does not return.
        box->buttons().first()->click();
    });
    window.showMessage(QStringLiteral("Benvenuto su\r\nQUENDO 1.5"));
    EXPECT_TRUE(seen);
}

TEST(DialogsTest, FileDialogIsQtsOwnWithTheNameAndFilter)
{
    auto dialog = makeOpenFileDialog(
        nullptr, QStringLiteral("Seleziona un file..."), QStringLiteral("*.txt"));
    dialog->open();
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    // AnyFile lets the user accept a name that does not exist yet, as the test of the full path
    // below does with nuovo.txt.
    EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(dialog->nameFilters(), QStringList { "*.txt" });
    // This object name belongs to Qt's own dialog, so the lookup works only while the native one
    // is off.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Seleziona un file..."));
    EXPECT_EQ(buttonTexts(*dialog), (QStringList { "Annulla", "Apri" }));
    dialog->reject();
}

TEST(DialogsTest, FileDialogListsSizesTypesAndDatesInItalian)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("archivio")));
    QFile file(folder.filePath(QStringLiteral("dati.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 1500 / 1024 = 1.4648..., which the size column shows as "1,46 KiB", with the Italian decimal
    // comma.
    file.write(QByteArray(1500, 'x'));
    // The bytes must reach the file before its time is set: a buffered write at close would change
    // the modification time again.
    file.flush();
    file.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7)), QFileDevice::FileModificationTime);
    file.close();

    auto dialog = makeOpenFileDialog(nullptr, file.fileName(), QStringLiteral("*.txt"));
    dialog->open();
    auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    QAbstractItemModel *model = view->model();
    // The folder is read in the background.
    QDeadlineTimer deadline(10000);
    // Waits for both entries, the folder and the file. Past ten seconds the loop gives up and the
    // checks below fail with "(not listed)" instead of hanging.
    while (model->rowCount(view->rootIndex()) < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Looks the row up by its name in column 0, since the order of rows is not fixed here. Rows
    // are counted under the view's root index, which stands for the folder shown. Column 1 is the
    // size, 2 the type and 3 the date.
    auto cell = [&](const QString &name, int column) {
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
            if (model->index(row, 0, view->rootIndex()).data().toString() == name)
                return model->index(row, column, view->rootIndex()).data().toString();
        return QStringLiteral("(not listed)");
    };
    EXPECT_EQ(cell(QStringLiteral("archivio"), 2), QStringLiteral("Cartella"));
    EXPECT_EQ(cell(QStringLiteral("dati.txt"), 1), QStringLiteral("1,46 KiB"));
    EXPECT_EQ(cell(QStringLiteral("dati.txt"), 3), QStringLiteral("05/03/24 14:07"));
    dialog->reject();
}

TEST(DialogsTest, OpenFileDialogGivesTheFullPathOrNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString typed = folder.filePath(QStringLiteral("nuovo.txt"));
    QtWindow window;
    struct Row
    {
        bool accept;
        // Empty for a cancelled dialog, which keeps cancelling apart from any path.
        std::optional<QString> given;
    };
    for (const Row &row : { Row { true, typed }, Row { false, std::nullopt } }) {
        SCOPED_TRACE(row.accept);
        whenModal([&row](QWidget &dialog) {
            ASSERT_NE(qobject_cast<QFileDialog *>(&dialog), nullptr);
            QAbstractButton *button = buttonReading(dialog, row.accept ? "Apri" : "Annulla");
            ASSERT_NE(button, nullptr);
            button->click();
        });
        EXPECT_EQ(window.openFileDialog(typed, QStringLiteral("*.txt")), row.given);
    }
}

TEST(DialogsTest, BusyPointerIsBalanced)
{
    QtWindow window;
    // Asked for twice and released once: Qt stacks override cursors, so pushing one at each call
    // would leave a wait cursor behind after the single release.
    window.setBusyPointer(true);
    window.setBusyPointer(true);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    window.setBusyPointer(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(DialogsTest, YieldHandlesPendingEvents)
{
    QtWindow window;
    bool handled = false;
    QTimer::singleShot(0, [&handled] { handled = true; });
    // The job ends only once the window has taken the events queued before its call.
    window.startJob([&window] { window.runOnWindow([] {}); });
    window.waitForJob();
    EXPECT_TRUE(handled);
}

TEST(DialogsTest, TheEndOfAJobToldLateDoesNotEndTheWaitForTheNext)
{
    QtWindow window;
    // Ended, its end still to be told through the event loop when the next one starts (which
    // waits for the first thread to be gone).
    window.startJob([] {});
    bool shown = false;
    window.startJob([&] {
        // Long enough for the window to have taken the first job's end before this call.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        window.runOnWindow([&] { shown = true; });
    });
    // Were the first job's late end taken for the second's, this would return during the 50 ms
    // sleep, with shown still false.
    window.waitForJob();
    EXPECT_TRUE(shown);
}

TEST(DialogsTest, AJobRunsOnAThreadOfItsOwnAndItsCallsOnTheWindowsThread)
{
    QtWindow window;
    const std::thread::id windowThread = std::this_thread::get_id();
    std::thread::id jobThread, callThread, showThread, nextThread;
    // Filled from both threads without a lock, which works only because runOnWindow and
    // betweenBatches hold the job until their callbacks have run. The expected order checks just
    // that: "job goes on" comes last.
    std::vector<std::string> order;
    window.startJob([&] {
        jobThread = std::this_thread::get_id();
        window.runOnWindow([&] {
            callThread = std::this_thread::get_id();
            order.push_back("call");
        });
        window.betweenBatches(
            [&] {
                showThread = std::this_thread::get_id();
                order.push_back("show");
            },
            [&] {
                nextThread = std::this_thread::get_id();
                order.push_back("next");
            });
        order.push_back("job goes on");
    });
    window.waitForJob();
    EXPECT_NE(jobThread, windowThread);
    EXPECT_EQ(callThread, windowThread);
    EXPECT_EQ(showThread, windowThread);
    EXPECT_EQ(nextThread, windowThread);
    EXPECT_EQ(order, (std::vector<std::string> { "call", "show", "next", "job goes on" }));
}

TEST(DialogsTest, ClosingTheWindowEndsTheProgramAtOnce)
{
    // In this style the child process runs the test binary afresh up to the statement, instead of
    // going on from a fork of a process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child, so the end of the program does not end the test run. An
    // abort ends the child by a signal, which ExitedWithCode(0) does not accept.
    EXPECT_EXIT(
        {
            QtWindow window;
            window.showAtStoredPosition();
            window.close();
            // Reached only if closing did not end the program.
            std::abort();
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace quendo
