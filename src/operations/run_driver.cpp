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
    if (m_budget != kNever)
        m_deadline = Clock::now() + m_budget;
}

bool Pacer::pauseNow()
{
    const bool goOn = pause();
    if (m_budget != kNever && m_budget != Clock::duration::zero())
        m_deadline = Clock::now() + std::max(m_budget - m_spent, m_budget / 5);
    m_spent = {};
    m_sinceClock = 0;
    return goOn;
}

} // namespace quendo
