// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
#include <cstdint>

namespace quendo {

// Bytes of memory that the program could still take without the system swapping, as the
// kernel estimates them; 0 when unknown. The one reading of it, for the window and its views.
std::uint64_t memoryAvailable();

} // namespace quendo
