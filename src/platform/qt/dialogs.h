// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The dialogs as the window opens them; exec() shows them modally.
#include <QString>
#include <memory>

class QFileDialog;
class QInputDialog;
class QMessageBox;
class QWidget;

namespace quendo {

std::unique_ptr<QMessageBox> makeMessageBox(QWidget *parent, const QString &text);
std::unique_ptr<QInputDialog> makePrompt(QWidget *parent, const QString &prompt);
std::unique_ptr<QFileDialog> makeOpenFileDialog(
    QWidget *parent, const QString &initialName, const QString &filter);
// The filter and the name that an open-file dialog shown before starts from again.
void aimOpenFileDialog(QFileDialog &dialog, const QString &initialName, const QString &filter);
// Hides a dialog that has been answered, to be shown again, and what it showed beside it.
void putAwayOpenFileDialog(QFileDialog &dialog);

} // namespace quendo
