// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What --version prints in both programs, as GNU programs give it: name and version, then the
// copyright and the licence.
#include <string>
#include <string_view>

namespace quendo {

inline std::string versionText(std::string_view program)
{
    std::string text(program);
    text += " 1.0\n"
            "Copyright (C) 2026 Gli sviluppatori di Quendo.\n"
            "Licenza GPLv3+: GNU GPL versione 3 o successiva <https://gnu.org/licenses/gpl.html>.\n"
            "Questo è software libero: siete liberi di modificarlo e ridistribuirlo.\n"
            "Non c'è ALCUNA GARANZIA, nei limiti permessi dalla legge.\n";
    return text;
}

} // namespace quendo
