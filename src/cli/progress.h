#pragma once
// A percentage on the terminal while a large file is worked through; nothing anywhere else.
// It is the run's pacer: the run counts the bytes it reads, and every so often the bar moves.
#include "operations/run_driver.h"

#include <cstdint>
#include <string>

namespace quendo::cli {

class Progress final : public Pacer
{
public:
    // total is the source's size, 0 when it has none (a pipe, a device).
    Progress(std::string name, std::uint64_t total);
    ~Progress() override { clear(); }

    void clear();

protected:
    bool pause() override;

private:
    std::string m_name;
    std::uint64_t m_total;
    int m_shownPercent = -1;
};

} // namespace quendo::cli
