// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The program's look: its font, its style and its icon, the same for the window and its
// dialogs.
#include <QIcon>

class QWidget;

namespace quendo {

// Sets the program's look before the window exists, so that every widget inherits it; gives
// parent back, for the window's constructor.
QWidget *withProgramLook(QWidget *parent);
QIcon programIcon();

} // namespace quendo
