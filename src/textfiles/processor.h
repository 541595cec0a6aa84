// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the processor runs, for the block paths built for instructions that not every x86-64 has.

namespace quendo {

// Whether this processor runs the AVX2 paths (AVX2, and POPCNT, which they count with); asked
// once by each caller.
bool hasAvx2();

} // namespace quendo
