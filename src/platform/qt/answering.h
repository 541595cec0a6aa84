// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace quendo {

// Handles the pending events that do not come from the user: repaints, timers, the desktop's
// pings. Keys, clicks and close requests stay queued, in order, for the next full yield.
void answerWithoutInput();

} // namespace quendo
