#include "cli/progress.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <unistd.h>

namespace quendo::cli {
namespace {

// Smaller sources are done before a bar would be read.
constexpr std::uint64_t kMinimumSize = 8u << 20;
constexpr std::uint64_t kCheckEvery = 256u << 10;
constexpr auto kShowEvery = std::chrono::milliseconds(100);

} // namespace

Progress::Progress(std::string name, std::uint64_t total)
    : m_name(std::move(name))
    , m_total(total)
    , m_nextCheck(std::numeric_limits<std::uint64_t>::max())
{
    if (total >= kMinimumSize && ::isatty(STDERR_FILENO)) {
        m_nextCheck = 0;
        m_nextShow = std::chrono::steady_clock::now();
    }
}

void Progress::check(std::uint64_t done)
{
    m_nextCheck = done + kCheckEvery;
    const auto now = std::chrono::steady_clock::now();
    if (now < m_nextShow)
        return;
    m_nextShow = now + kShowEvery;
    const int percent = static_cast<int>(std::min<std::uint64_t>(done, m_total) * 100 / m_total);
    if (percent == m_shownPercent)
        return;
    m_shownPercent = percent;
    std::fprintf(stderr, "\rquendo-cli: %s %3d%%", m_name.c_str(), percent);
    std::fflush(stderr);
}

void Progress::clear()
{
    m_nextCheck = std::numeric_limits<std::uint64_t>::max();
    if (m_shownPercent < 0)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_shownPercent = -1;
}

} // namespace quendo::cli
