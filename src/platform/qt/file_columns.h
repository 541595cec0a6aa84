// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
#include <QIdentityProxyModel>

namespace quendo {

// The file dialog's model writes sizes and dates in the system's locale and takes the folder
// type from a catalogue without Italian; these columns follow the program's locale instead.
class ItalianFileColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override;
};

} // namespace quendo
