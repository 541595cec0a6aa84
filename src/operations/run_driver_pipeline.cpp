// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "operations/run_driver_pipeline.h"

#include <algorithm>
#include <cstring>
#include <sys/resource.h>
#include <utility>

namespace quendo::pipeline {

Ring::Ring(std::size_t slots, std::size_t chunkBytes)
    : m_chunks(slots)
    , m_isDone(slots, 0)
{
    // Left unfilled: the reader writes each byte before a worker reads it.
    for (Chunk &c : m_chunks)
        c.in.reset(new char[chunkBytes]);
}

bool Ring::waitFree(std::uint64_t k)
{
    std::unique_lock guard(m_lock);
    m_freed.wait(guard, [&] { return m_halted || k < m_written + m_chunks.size(); });
    return !m_halted;
}

void Ring::filled(std::uint64_t k)
{
    bool noMore = false;
    {
        std::lock_guard guard(m_lock);
        m_filledCount = k + 1;
        const Chunk &c = at(k);
        noMore = m_noMore = c.last || c.serial;
    }
    // One chunk is work for one worker: waking them all costs the reader more than the chunk's
    // read. Once none follows, every waiting worker must hear it.
    if (noMore)
        m_filled.notify_all();
    else
        m_filled.notify_one();
}

std::optional<std::uint64_t> Ring::take()
{
    std::unique_lock guard(m_lock);
    m_filled.wait(guard, [&] { return m_halted || m_taken < m_filledCount || m_noMore; });
    if (m_halted || m_taken == m_filledCount)
        return std::nullopt;
    return m_taken++;
}

std::optional<std::int64_t> Ring::countBefore(std::uint64_t k, std::int64_t count)
{
    std::int64_t before = 0;
    {
        std::unique_lock guard(m_lock);
        m_counted.wait(guard, [&] { return m_halted || m_countedCount == k; });
        if (m_halted)
            return std::nullopt;
        before = m_countEnd;
        m_countEnd += count;
        m_countedCount = k + 1;
    }
    m_counted.notify_all();
    return before;
}

void Ring::done(std::uint64_t k)
{
    {
        std::lock_guard guard(m_lock);
        m_isDone[k % m_chunks.size()] = 1;
    }
    m_done.notify_one();
}

void Ring::waitDone(std::uint64_t k)
{
    std::unique_lock guard(m_lock);
    m_done.wait(guard, [&] { return m_isDone[k % m_chunks.size()] != 0; });
}

void Ring::written(std::uint64_t k)
{
    {
        std::lock_guard guard(m_lock);
        m_isDone[k % m_chunks.size()] = 0;
        m_written = k + 1;
    }
    m_freed.notify_one();
}

void Ring::halt()
{
    {
        std::lock_guard guard(m_lock);
        m_halted = true;
    }
    m_freed.notify_all();
    m_filled.notify_all();
    m_counted.notify_all();
}

namespace {

unsigned unitAt(const char *p, bool little)
{
    const auto a = static_cast<unsigned char>(p[0]), b = static_cast<unsigned char>(p[1]);
    return little ? unsigned(b) << 8 | a : unsigned(a) << 8 | b;
}

// Where a chunk of the bytes [first, end) is cut: after its last CR, with an LF right after it
// (lines), else after its last ASCII byte; nullptr where there is none. In UTF-16 the same by
// units, first and end at units' edges. skipLf: the cut is a CR at the chunk's end, so that an
// LF that begins the next chunk belongs to its line's end.
const char *cutOf(const char *first, const char *end, bool lines, ChunkBytes bytes, bool &skipLf)
{
    if (bytes == ChunkBytes::Form) {
        if (lines) {
            const void *cr = ::memrchr(first, '\r', std::size_t(end - first));
            if (!cr)
                return nullptr;
            const char *cut = static_cast<const char *>(cr) + 1;
            if (cut == end)
                skipLf = true;
            else if (*cut == '\n')
                ++cut;
            return cut;
        }
        for (const char *p = end; p != first; --p)
            if (static_cast<unsigned char>(p[-1]) < 0x80)
                return p;
        return nullptr;
    }
    const bool little = bytes == ChunkBytes::Utf16Le;
    for (const char *p = end; p != first; p -= 2) {
        const unsigned unit = unitAt(p - 2, little);
        if (!lines && unit < 0x80)
            return p;
        if (lines && unit == '\r') {
            if (p == end)
                skipLf = true;
            else if (unitAt(p, little) == '\n')
                p += 2;
            return p;
        }
    }
    return nullptr;
}

} // namespace

void readChunks(
    Ring &ring, SourceChannel &source, std::size_t chunkBytes, bool lines, ChunkBytes bytes)
{
    const bool wide = bytes != ChunkBytes::Form;
    // Whole units in every chunk but the last, which takes the odd byte.
    const std::size_t unit = wide ? 2 : 1;
    if (wide)
        chunkBytes = std::max<std::size_t>(chunkBytes & ~std::size_t(1), 2);
    std::size_t carriedFrom = 0, carried = 0; // the bytes past the last cut, in the last chunk
    bool skipLf = false; // the last chunk ends with a CR: an LF next belongs to its line's end
    for (std::uint64_t k = 0;; ++k) {
        if (!ring.waitFree(k))
            return;
        Chunk &c = ring.at(k);
        if (carried > 0)
            std::memcpy(c.in.get(), ring.at(k - 1).in.get() + carriedFrom, carried);
        c.begin = 0;
        c.size = carried;
        c.last = c.readFailed = c.serial = false;
        c.before = c.reported = 0;
        c.out.clear();
        c.ends.clear();
        c.wideSize = 0;
        c.failure = nullptr;
        while (c.size < chunkBytes) {
            char *const to = c.in.get() + c.size;
            const std::size_t n = wide ? source.readUtf16Into(to, chunkBytes - c.size)
                                       : source.readInto(to, chunkBytes - c.size);
            if (n == 0)
                break;
            c.size += n;
        }
        c.sourceEnd = source.sourceOffset();
        if (std::exchange(skipLf, false) && c.size >= unit
            && (wide ? unitAt(c.in.get(), bytes == ChunkBytes::Utf16Le) : unsigned(c.in[0]))
                == '\n')
            c.begin = unit;
        carried = 0;
        if (c.size < chunkBytes) {
            c.last = true;
            c.readFailed = source.failed();
            ring.filled(k);
            return;
        }
        const char *const cut
            = cutOf(c.in.get() + c.begin, c.in.get() + c.size, lines, bytes, skipLf);
        if (!cut) {
            c.serial = true;
            ring.filled(k);
            return;
        }
        carriedFrom = std::size_t(cut - c.in.get());
        carried = c.size - carriedFrom;
        c.size = carriedFrom;
        ring.filled(k);
    }
}

unsigned workersFor(const PipelineShape &shape, std::size_t size)
{
    // Below a few chunks a thread would wait more than it works.
    if (size < std::max(shape.smallest, 4 * shape.chunk))
        return 0;
    // Each thread reserves address space for its stack and its share of the heap, far more
    // than it uses: under a limit of address space the run keeps to one thread.
    if (rlimit limit {}; ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return 0;
    if (shape.workers > 0)
        return shape.workers;
    const unsigned processors = std::thread::hardware_concurrency();
    const auto forSize = unsigned(std::min<std::size_t>(size >> 23, 8));
    return std::clamp(std::min(forSize, processors > 2 ? processors - 2 : 1U), 1U, 8U);
}

} // namespace quendo::pipeline
