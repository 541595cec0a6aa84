// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
#include "sanitizers.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <sys/resource.h>

namespace quendo::testing {

// Lets this process map at most `more` bytes beyond what it maps now, while this lives: an
// allocation past that fails as on a machine out of memory. Under AddressSanitizer, whose
// shadow memory needs address space of its own, no limit is set and active() is false.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(std::size_t more)
    {
        ::getrlimit(RLIMIT_AS, &m_before);
        // Large blocks mapped and unmapped one by one, so that memory freed earlier does not
        // stay in the heap, counted as mapped, beyond what the limit means to leave.
        ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        const std::size_t now = mappedNow();
        if (kUnderAddressSanitizer || now == 0)
            return;
        const rlimit limit { rlim_t(now + more), m_before.rlim_max };
        m_active = ::setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~AddressSpaceLimit()
    {
        if (m_active)
            ::setrlimit(RLIMIT_AS, &m_before);
    }
    AddressSpaceLimit(const AddressSpaceLimit &) = delete;
    AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;

    bool active() const { return m_active; }

private:
    // The address space mapped now, from the kernel's account of this process; 0 if unknown.
    static std::size_t mappedNow()
    {
        std::size_t kb = 0;
        if (FILE *status = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, status))
                if (std::sscanf(line, "VmSize: %zu kB", &kb) == 1)
                    break;
            std::fclose(status);
        }
        return kb * 1024;
    }

    rlimit m_before {};
    bool m_active = false;
};

} // namespace quendo::testing
