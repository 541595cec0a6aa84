// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Readable Qt values in test failures.
#include <QByteArray>
#include <QString>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"';
    for (unsigned char b : bytes) {
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\')
            *os << char(b);
        else
            *os << "\\x"
                << "0123456789abcdef"[b >> 4] << "0123456789abcdef"[b & 15];
    }
    *os << '"';
}
