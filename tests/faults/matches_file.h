// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A sink that compares what the reference rewrites put with a file's content, a piece at a
// time, so that a result of hundreds of megabytes is never held whole.
#include "reference.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace quendo::faults {

class MatchesFile final : public reference::Sink
{
public:
    explicit MatchesFile(const std::string &path)
        : m_in(path, std::ios::binary)
    {
        m_exists = m_in.is_open();
    }
    void put(std::string_view bytes) override
    {
        while (!bytes.empty() && m_equal) {
            if (m_pos == m_len && !refill()) {
                m_equal = false;
                break;
            }
            const std::size_t n = std::min(bytes.size(), m_len - m_pos);
            if (bytes.substr(0, n) != std::string_view(m_buffer).substr(m_pos, n)) {
                for (std::size_t i = 0; bytes[i] == m_buffer[m_pos + i]; ++i)
                    ++m_offset;
                m_equal = false;
                break;
            }
            m_pos += n;
            m_offset += n;
            bytes.remove_prefix(n);
        }
    }
    // True when what was put is the file's whole content.
    bool matched() { return m_equal && m_pos == m_len && !refill(); }
    bool fileExists() const { return m_exists; }
    // Where the first difference is.
    std::uint64_t offset() const { return m_offset; }

private:
    bool refill()
    {
        m_buffer.resize(1 << 20);
        m_in.read(m_buffer.data(), std::streamsize(m_buffer.size()));
        m_len = std::size_t(m_in.gcount());
        m_pos = 0;
        return m_len > 0;
    }

    std::ifstream m_in;
    bool m_exists = false;
    std::string m_buffer;
    std::size_t m_pos = 0, m_len = 0;
    std::uint64_t m_offset = 0;
    bool m_equal = true;
};

} // namespace quendo::faults
