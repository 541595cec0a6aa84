// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/dialogs.h"

#include "platform/qt/file_columns.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace quendo {
namespace {

const QString kTitle = QStringLiteral("Quendo");

} // namespace

std::unique_ptr<QMessageBox> makeMessageBox(QWidget *parent, const QString &text)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(kTitle);
    box->setIcon(QMessageBox::NoIcon);
    box->setTextFormat(Qt::PlainText);
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    box->setText(lines);
    box->setStandardButtons(QMessageBox::Ok);
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

std::unique_ptr<QInputDialog> makePrompt(QWidget *parent, const QString &prompt)
{
    auto dialog = std::make_unique<QInputDialog>(parent);
    dialog->setWindowTitle(kTitle);
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setLabelText(prompt);
    dialog->setTextValue(QString());
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog;
}

std::unique_ptr<QFileDialog> makeOpenFileDialog(
    QWidget *parent, const QString &initialName, const QString &filter)
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    // Qt's own dialog, so that it speaks Italian on every desktop.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setProxyModel(new ItalianFileColumns(dialog.get()));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name need not exist: the program reports a file it cannot open by itself.
    dialog->setFileMode(QFileDialog::AnyFile);
    aimOpenFileDialog(*dialog, initialName, filter);
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog;
}

void aimOpenFileDialog(QFileDialog &dialog, const QString &initialName, const QString &filter)
{
    dialog.setNameFilter(filter);
    dialog.selectFile(initialName);
}

void putAwayOpenFileDialog(QFileDialog &dialog)
{
    // The list that completes the typed name is a window of its own, which hiding the dialog
    // leaves on the screen.
    for (QCompleter *completer : dialog.findChildren<QCompleter *>())
        if (QAbstractItemView *list = completer->popup())
            list->hide();
    dialog.hide();
}

} // namespace quendo
