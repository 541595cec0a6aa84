// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "textfiles/source_encoding.h"

#include <cerrno>
#include <sys/stat.h>

namespace quendo {

std::optional<WideSource> wideEncodingOf(SourceChannel &source)
{
    return wideSourceOf(source.peek(kWideSample));
}

SourceEncoding judgeSource(
    SourceChannel &source, const std::string &path, const std::function<void(std::size_t)> &read)
{
    EncodingJudge judge;
    bool whole = true;
    // A file of kJudgedBeginning bytes or more is read through to its end: its judged
    // beginning would fill the channel, with nothing to tell that nothing follows.
    if (source.sizeHint() >= kJudgedBeginning) {
        SourceChannel own;
        if (own.open(path)) {
            for (std::string_view chunk = own.buffered(); !chunk.empty() && !judge.decided();
                 chunk = own.buffered()) {
                judge.feed(chunk);
                own.consume(chunk.size());
                if (read)
                    read(chunk.size());
            }
        }
    } else {
        const std::string_view beginning = source.peek(kJudgedBeginning);
        judge.feed(beginning);
        whole = beginning.size() < kJudgedBeginning;
    }
    SourceEncoding result;
    result.encoding = judge.decision(whole);
    result.bom = result.encoding == Encoding::Utf8 && startsWithUtf8Bom(source.peek(3));
    return result;
}

namespace {

std::string_view markOf(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return kUtf8Bom;
    case Encoding::Utf16Le:
        return kUtf16LeMark;
    case Encoding::Utf16Be:
        return kUtf16BeMark;
    case Encoding::Windows1252:
        break;
    }
    return {};
}

} // namespace

SourceEncoding sourceIn(const WideSource &wide)
{
    SourceEncoding result;
    result.encoding = wide.little ? Encoding::Utf16Le : Encoding::Utf16Be;
    result.bom = wide.mark;
    return result;
}

SourceEncoding sourceIn(Encoding encoding, SourceChannel &source)
{
    SourceEncoding result;
    result.encoding = encoding;
    const std::string_view mark = markOf(encoding);
    result.bom = !mark.empty() && source.peek(mark.size()).starts_with(mark);
    return result;
}

void skipByteOrderMark(SourceChannel &source, const SourceEncoding &encoding)
{
    // The source may have changed since it was judged: only a mark that is there is passed.
    const std::string_view mark = markOf(encoding.encoding);
    if (encoding.bom && source.peek(mark.size()).starts_with(mark))
        source.consume(mark.size());
    if (isUtf16(encoding.encoding))
        source.decodeUtf16(encoding.encoding == Encoding::Utf16Le);
}

bool appendsFromStart(const std::string &path)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    return st.st_size == 0;
}

} // namespace quendo
