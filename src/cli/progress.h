// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A percentage on the terminal while a large file is worked through, unless under -q; nothing
// anywhere else.
// It is the run's pacer: the run counts the bytes it reads, and every so often the bar moves.
// Within a batch it shows nothing itself and adds the bytes read to the batch's count.
#include "operations/run_driver.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace quendo::cli {

class Progress final : public Pacer
{
public:
    // total is the source's size, 0 when it has none (a pipe, a device); before, the bytes of
    // it read before the run (a mark). With batchBytes the bytes read go there instead of to a
    // bar of the file's own; quiet shows no bar.
    Progress(const std::string &name, std::uint64_t total, std::uint64_t before = 0,
        std::atomic<std::uint64_t> *batchBytes = nullptr, bool quiet = false);
    ~Progress() override { clear(); }

    // Shows where the run ended, then clears the bar.
    void clear();

protected:
    bool pause() override;

private:
    void show();

    std::string m_name;
    std::uint64_t m_total;
    std::uint64_t m_before;
    int m_shownPercent = -1;
    std::atomic<std::uint64_t> *m_batchBytes;
    std::uint64_t m_counted = 0; // already added to the batch's count
};

} // namespace quendo::cli
