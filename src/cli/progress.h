#pragma once
// A percentage on the terminal while a large file is worked through; nothing anywhere else.
#include <chrono>
#include <cstdint>
#include <string>

namespace quendo::cli {

class Progress
{
public:
    // total is the source's size, 0 when it has none (a pipe, a device).
    Progress(std::string name, std::uint64_t total);
    ~Progress() { clear(); }
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    // Cheap enough to call for every line: the clock is read only every so many bytes.
    void update(std::uint64_t done)
    {
        if (done >= m_nextCheck)
            check(done);
    }
    void clear();

private:
    void check(std::uint64_t done);

    std::string m_name;
    std::uint64_t m_total;
    std::uint64_t m_nextCheck;
    std::chrono::steady_clock::time_point m_nextShow;
    int m_shownPercent = -1;
};

} // namespace quendo::cli
