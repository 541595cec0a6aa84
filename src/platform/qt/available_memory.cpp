// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/available_memory.h"

#include <cstdio>
#include <cstring>

namespace quendo {

std::uint64_t memoryAvailable()
{
    std::uint64_t availableKb = 0;
    if (FILE *info = std::fopen("/proc/meminfo", "r")) {
        char key[64];
        unsigned long long value = 0;
        // The kernel's own decimal numbers, which need no check of the conversion.
        // NOLINTNEXTLINE(cert-err34-c)
        while (std::fscanf(info, "%63s %llu kB", key, &value) == 2) {
            if (std::strcmp(key, "MemAvailable:") == 0) {
                availableKb = value;
                break;
            }
        }
        std::fclose(info);
    }
    return availableKb * 1024;
}

} // namespace quendo
