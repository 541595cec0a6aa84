// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// SIGINT, SIGTERM and SIGHUP, once caught, end a run at its next whole record instead of
// killing the program in the middle of a write; the program then ends as the signal would have
// ended it. SIGXFSZ is ignored, so that a write past the file size limit fails like any other.
namespace quendo {

void catchStopSignals();
// The stop signal caught, or 0.
int stopSignal();
// The reader of the standard output has gone: the program stops as at a stop signal, and ends
// by SIGPIPE, as the shell's tools end, without a message.
void stopByClosedOutput();
// When a stop signal was caught, ends the program by it, with its default action; otherwise
// returns.
void endByStopSignal();

} // namespace quendo
