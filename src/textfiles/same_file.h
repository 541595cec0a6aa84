// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
#include <string>

namespace quendo {

// True when both paths name one existing file (the same path, another spelling, a symbolic or
// a hard link).
bool sameFile(const std::string &a, const std::string &b);

} // namespace quendo
