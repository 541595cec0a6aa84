// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/same_file.h"

#include <sys/stat.h>

namespace quendo {

bool sameFile(const std::string &a, const std::string &b)
{
    struct stat sa
    {
    }, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace quendo
