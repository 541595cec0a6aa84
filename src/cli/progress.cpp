// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/progress.h"

#include "textfiles/file_messages.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace quendo::cli {
namespace {

// Smaller sources are done before a bar would be read.
constexpr std::uint64_t kMinimumSize = 8u << 20;
constexpr auto kShowEvery = std::chrono::milliseconds(100);

} // namespace

// A batch's count takes precedence over everything, quiet included. A bar of its own needs a total
// of at least kMinimumSize, which also keeps show() from dividing by zero.
Progress::Progress(const std::string &name, std::uint64_t total, std::uint64_t before,
    std::atomic<std::uint64_t> *batchBytes, bool quiet)
    : m_name(messages::shownName(name))
    , m_total(total)
    , m_before(before)
    , m_batchBytes(batchBytes)
{
    if (batchBytes) {
        setBudget(kShowEvery);
        restart();
    } else if (!quiet && total >= kMinimumSize && ::isatty(STDERR_FILENO)) {
        setBudget(kShowEvery);
        restart();
        endBudget(); // the bar shows from the first check on
    }
}

bool Progress::pause()
{
    show();
    return true;
}

void Progress::show()
{
    const std::uint64_t read = m_before + done();
    // Only the growth since the last call is added: readings of 5 and then 8 add 5 and 3.
    if (m_batchBytes) {
        *m_batchBytes += read - m_counted;
        m_counted = read;
        return;
    }
    // The cap holds the bar at 100% if more is read than the size first seen.
    const int percent = static_cast<int>(std::min(read, m_total) * 100 / m_total);
    if (percent != m_shownPercent) {
        m_shownPercent = percent;
        std::fprintf(stderr, "\rquendo-cli: %s %3d%%", m_name.c_str(), percent);
        std::fflush(stderr);
    }
}

void Progress::clear()
{
    setBudget(kNever);
    // Hands over the bytes read since the last pause; a second call, from the destructor, adds
    // zero.
    if (m_batchBytes) {
        show();
        return;
    }
    if (m_shownPercent < 0)
        return;
    show();
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    // Marks the bar as gone, so the destructor's call prints nothing.
    m_shownPercent = -1;
}

} // namespace quendo::cli
