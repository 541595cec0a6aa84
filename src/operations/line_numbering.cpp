// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "operations/line_numbering.h"

namespace quendo {

LineNumberingCore::LineNumberingCore()
    : m_first(kDigitsEnd - 1)
{
    m_prefix[kDigitsEnd - 1] = '0';
    m_prefix[kDigitsEnd] = ':';
    m_prefix[kDigitsEnd + 1] = '\t';
}

} // namespace quendo
