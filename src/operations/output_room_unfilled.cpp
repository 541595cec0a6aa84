// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "operations/output_room.h"

namespace quendo {

void growUnfilled(std::string &out, std::size_t size)
{
    out.resize_and_overwrite(size, [](char *, std::size_t n) { return n; });
}

} // namespace quendo
