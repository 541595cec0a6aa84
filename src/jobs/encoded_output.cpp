// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "jobs/encoded_output.h"

namespace quendo {

bool Utf16Output::write(std::string_view bytes, const RecordEnds &recordEnds)
{
    m_ends.clear();
    // A record ends with its CR LF, never within a character: its end has its place in the
    // UTF-16 too. The odd byte's value is asked for only where the encoder meets it, at the
    // source's end: a source read on another thread has been read to its end by then.
    const Utf16Encoder::OddByteOf odd = [this] { return m_source.oddByte(); };
    // Grown, never filled: each write overwrites what it hands on.
    if (const std::size_t room = m_encoder.room(bytes.size()); room > m_roomSize) {
        m_room = std::make_unique_for_overwrite<char[]>(room);
        m_roomSize = room;
    }
    const char *const end = m_encoder.encode(bytes, m_room.get(), odd, recordEnds, m_ends);
    return m_out.write(std::string_view(m_room.get(), std::size_t(end - m_room.get())), m_ends);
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
