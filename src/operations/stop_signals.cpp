// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "operations/stop_signals.h"

#include <atomic>
#include <csignal>
#include <initializer_list>

namespace quendo {
namespace {

// Lock-free, so that both the handler and the threads of a batch may set it.
std::atomic<int> g_caught = 0;
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onStopSignal(int signal)
{
    g_caught = signal;
}

} // namespace

void catchStopSignals()
{
    struct sigaction action
    {
    };
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Restarted, so that no read or write is cut short by the signal.
    action.sa_flags = SA_RESTART;
    for (int signal : { SIGINT, SIGTERM, SIGHUP })
        ::sigaction(signal, &action, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
}

int stopSignal()
{
    return g_caught;
}

void stopByClosedOutput()
{
    int none = 0;
    g_caught.compare_exchange_strong(none, SIGPIPE);
}

void endByStopSignal()
{
    const int signal = g_caught;
    if (signal == 0)
        return;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace quendo
