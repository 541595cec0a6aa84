// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A source made ready for a run in both programs: its encoding decided before anything is
// written, and its reading placed past its byte-order mark (a UTF-16 source then read as its
// UTF-8 form).
#include "textfiles/source_channel.h"
#include "textfiles/source_encoding.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quendo {

// How the encoding is decided.
struct EncodingChoice
{
    std::optional<Encoding> forced; // fixed by the user; the mark is still looked for
    // False where the encoding cannot change the result: the default is taken unjudged.
    bool judge = true;
};

struct PreparedSource
{
    SourceEncoding encoding;
    // The UTF-32 encoding of a source, or the UTF-16 one of a source that the user fixed in an
    // encoding of bytes, which the operations would corrupt: it is refused, nothing of it read.
    std::optional<std::string_view> wide;
};

// source is open on path at its start. read, when given, is told the size of each piece of the
// source judged, where the window takes its events.
PreparedSource prepareSource(SourceChannel &source, const std::string &path,
    const EncodingChoice &choice, const std::function<void(std::size_t)> &read = {});

} // namespace quendo
