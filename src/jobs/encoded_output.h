// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The output of a run on a UTF-16 source: the cores write the UTF-8 form that the source channel
// hands them, and the destination gets it encoded back in the source's byte order.
#include "jobs/job_output.h"
#include "textfiles/source_channel.h"
#include "textfiles/utf16.h"

#include <memory>
#include <string>
#include <string_view>

namespace quendo {

class Utf16Output final : public Output
{
public:
    // out: where the UTF-16 goes, its byte-order mark already set as its start; source: the
    // channel that decodes the source, which knows the value of its last odd byte.
    Utf16Output(Output &out, bool little, const SourceChannel &source)
        : m_out(out)
        , m_encoder(little)
        , m_source(source)
    {
    }
    bool write(std::string_view bytes, const RecordEnds &recordEnds) override;
    bool finish() override;
    bool abandon() override { return m_out.abandon(); }
    void describe(JobOutcome &outcome) const override { m_out.describe(outcome); }
    bool readerGone() const override { return m_out.readerGone(); }

private:
    Output &m_out;
    Utf16Encoder m_encoder;
    const SourceChannel &m_source;
    std::string m_encoded;
    std::unique_ptr<char[]> m_room;
    std::size_t m_roomSize = 0;
    RecordEnds m_ends;
};

} // namespace quendo
