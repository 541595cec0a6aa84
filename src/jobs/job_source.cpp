// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "jobs/job_source.h"

namespace quendo {

PreparedSource prepareSource(SourceChannel &source, const std::string &path,
    const EncodingChoice &choice, const std::function<void(std::size_t)> &read)
{
    PreparedSource prepared;
    // UTF-32 is refused, and so is UTF-16 where the user fixed an encoding of bytes.
    const std::optional<WideSource> wide = wideEncodingOf(source);
    if (wide && (!wide->utf16 || (choice.forced && !isUtf16(*choice.forced)))) {
        prepared.wide = wide->name;
        return prepared;
    }
    prepared.encoding = choice.forced ? sourceIn(*choice.forced, source)
        : wide                        ? sourceIn(*wide)
        : choice.judge                ? judgeSource(source, path, read)
                                      : SourceEncoding {};
    skipByteOrderMark(source, prepared.encoding);
    return prepared;
}

} // namespace quendo
