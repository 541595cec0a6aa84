// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/file_columns.h"

#include <QFileSystemModel>
#include <QLocale>

namespace quendo {

// Answers display requests for size, type and date from the file model itself, formatted in the
// default QLocale, and passes every other role, column or source model on to the base class
// unchanged.
QVariant ItalianFileColumns::data(const QModelIndex &index, int role) const
{
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    const QModelIndex source = mapToSource(index);
    if (role != Qt::DisplayRole || !files || !source.isValid())
        return QIdentityProxyModel::data(index, role);
    const QLocale locale;
    switch (index.column()) {
    case 1:
        // A folder gets no computed size and falls through to the model's own text.
        if (!files->isDir(source))
            return locale.formattedDataSize(files->size(source));
        break;
    case 2:
        if (files->isDir(source))
            return QStringLiteral("Cartella");
        break;
    case 3:
        return locale.toString(files->lastModified(source), QLocale::ShortFormat);
    }
    return QIdentityProxyModel::data(index, role);
}

} // namespace quendo
