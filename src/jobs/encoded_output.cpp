// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "jobs/encoded_output.h"

namespace quendo {

bool Utf16Output::write(std::string_view bytes, const RecordEnds &recordEnds)
{
    m_encoded.clear();
    m_ends.clear();
    // Each record is encoded on its own, so that its end is known in the UTF-16 too: a record
    // ends with its CR LF, never within a character.
    // The odd byte's value is asked for only where it stands, at the source's end: a source
    // read on another thread has been read to its end by then.
    const std::optional<unsigned char> odd
        = bytes.find(static_cast<char>(kOddByte)) != std::string_view::npos ? m_source.oddByte()
                                                                            : std::nullopt;
    std::size_t from = 0;
    for (const std::size_t end : recordEnds) {
        m_encoder.encode(bytes.substr(from, end - from), m_encoded, odd);
        m_ends.push_back(m_encoded.size());
        from = end;
    }
    m_encoder.encode(bytes.substr(from), m_encoded, odd);
    return m_out.write(m_encoded, m_ends);
}

bool Utf16Output::finish()
{
    if (m_encoder.waiting()) {
        m_encoded.clear();
        m_encoder.finish(m_encoded);
        if (!m_out.write(m_encoded, {}))
            return false;
    }
    return m_out.finish();
}

} // namespace quendo
