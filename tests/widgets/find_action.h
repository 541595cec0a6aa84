// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The window's menu items and menus by their names: a menu stands for the action that opens it.
#include <QAction>
#include <QMenu>
#include <QWidget>
#include <gtest/gtest.h>

namespace quendo {

inline QAction *findAction(QWidget &window, const char *name)
{
    QAction *found = window.findChild<QAction *>(QString::fromLatin1(name));
    if (!found)
        if (auto *menu = window.findChild<QMenu *>(QString::fromLatin1(name)))
            found = menu->menuAction();
    EXPECT_NE(found, nullptr) << name;
    return found;
}

} // namespace quendo
