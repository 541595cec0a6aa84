// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A large regular file's encoding judged as judgeSource judges it, by several threads at once,
// each reading and judging a range of the file. The ranges meet right after an ASCII byte, where
// a character always begins, so that each is judged as the whole file's reading would judge it.
#include "textfiles/encoding.h"

#include <optional>
#include <string>

namespace quendo {

// The encoding of the file at path judged in threads ranges; nothing where the file cannot be
// opened or read, which the caller then judges the usual way.
std::optional<Encoding> judgeInRanges(const std::string &path, unsigned threads);

} // namespace quendo
