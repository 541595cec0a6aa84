// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Every write to a destination is a record: the text followed by CR LF.
#include <string_view>

namespace quendo {

inline constexpr std::string_view kRecordEnd = "\r\n";

} // namespace quendo
