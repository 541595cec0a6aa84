// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "operations/run_driver.h"

#include <algorithm>

namespace quendo {

Pacer::Pacer(Clock::duration budget)
    : m_budget(budget)
{
    restart();
}

void Pacer::restart()
{
    m_done = 0;
    m_sinceClock = 0;
    m_spent = {};
    m_workStart = Clock::now();
    if (m_budget != kNever)
        m_deadline = m_workStart + m_budget;
}

bool Pacer::pauseNow()
{
    const auto workEnd = Clock::now();
    const bool goOn = pause();
    if (m_budget != kNever && m_budget != Clock::duration::zero()) {
        // The time spent in the pause grows with the work before it: the next work takes the
        // share of the budget that leaves room for its own pause, so that work and pause
        // together stay near the budget.
        Clock::duration next = m_budget;
        const Clock::duration work = workEnd - m_workStart;
        if (m_spent > Clock::duration::zero() && work > Clock::duration::zero())
            next = std::chrono::duration_cast<Clock::duration>(
                m_budget * (double(work.count()) / double((work + m_spent).count())));
        m_workStart = Clock::now();
        m_deadline = m_workStart + std::max(next, m_budget / 5);
    }
    m_spent = {};
    m_sinceClock = 0;
    return goOn;
}

} // namespace quendo
