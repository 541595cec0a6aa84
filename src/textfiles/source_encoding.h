// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// How a run reads its source and writes its destination in the source's encoding: the
// decision on an open source, the UTF-8 byte-order mark passed over in the source and put
// first into a destination that the run writes from its start. Both programs go through here.
#include "textfiles/encoding.h"
#include "textfiles/file_errors.h"
#include "textfiles/source_channel.h"
#include "textfiles/utf16.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quendo {

struct SourceEncoding
{
    Encoding encoding = Encoding::Windows1252;
    // A UTF-8 source that begins with the byte-order mark. The mark is no part of its text: it
    // is not shown, counted or searched, and it goes first into a destination written from
    // its start.
    bool bom = false;

    // What a destination written from its start begins with: the source's mark, in its
    // encoding.
    std::string_view destinationStart() const
    {
        if (!bom)
            return {};
        return encoding == Encoding::Utf16Le ? kUtf16LeMark
            : encoding == Encoding::Utf16Be  ? kUtf16BeMark
                                             : kUtf8Bom;
    }
};

// A pipe is judged on this much of its beginning; a regular file on all of it.
inline constexpr std::size_t kJudgedBeginning = std::size_t(1) << 20;

// The UTF-16 or UTF-32 encoding that the source open on source is in, from its first bytes
// (which stay unread); nullopt for any other source.
std::optional<WideSource> wideEncodingOf(SourceChannel &source);

// The encoding of the source open on source at its start, which stays unread. A regular file
// of kJudgedBeginning bytes or more is read whole through a channel of its own on path; read, when
// given, is told the size of each piece of it judged, where the window takes its events.
SourceEncoding judgeSource(SourceChannel &source, const std::string &path,
    const std::function<void(std::size_t)> &read = {});

// UTF-16 found by wideEncodingOf.
SourceEncoding sourceIn(const WideSource &wide);

// The decision fixed by the user: the source's byte-order mark is still looked for.
SourceEncoding sourceIn(Encoding encoding, SourceChannel &source);

// Passes over the byte-order mark at the start of the source when the encoding has one; from
// there a UTF-16 source is read as its UTF-8 form.
void skipByteOrderMark(SourceChannel &source, const SourceEncoding &encoding);

// Whether appending to path writes from the start of the file: it is missing or empty.
bool appendsFromStart(const std::string &path);

} // namespace quendo
