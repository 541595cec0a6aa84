// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// Copies a file and puts the copy on disk the way the command line puts an appended destination
// there: pieces of 1 MiB, the device's write-back requested every 8 MiB from a second thread,
// fdatasync at the end. What the disk allows a durable write of those bytes, beside `dd`.
//   durable_copy SOURCE DESTINATION
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

int fail(const char *what, const char *path)
{
    std::fprintf(stderr, "durable_copy: %s %s: %s\n", what, path, std::strerror(errno));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "uso: %s ORIGINE DESTINAZIONE\n", argv[0]);
        return 1;
    }
    const int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail("impossibile aprire", argv[1]);
    const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        return fail("impossibile creare", argv[2]);
    std::atomic<off_t> requested { 0 };
    std::atomic<bool> done { false };
    std::thread writeBack([&] {
        off_t from = 0;
        while (!done) {
            const off_t to = requested;
            if (to > from) {
                ::sync_file_range(out, from, to - from, SYNC_FILE_RANGE_WRITE);
                from = to;
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        }
    });
    std::vector<char> piece(std::size_t(1) << 20);
    off_t written = 0, lastRequest = 0;
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, piece.data(), piece.size());
        if (n <= 0) {
            ok = n == 0 || !fail("impossibile leggere", argv[1]);
            break;
        }
        if (::write(out, piece.data(), std::size_t(n)) != n) {
            ok = !fail("impossibile scrivere", argv[2]);
            break;
        }
        written += n;
        if (written - lastRequest >= (8 << 20))
            requested = lastRequest = written;
    }
    done = true;
    writeBack.join();
    if (ok && ::fdatasync(out) != 0)
        ok = !fail("impossibile sincronizzare", argv[2]);
    ::close(out);
    ::close(in);
    return ok ? 0 : 1;
}
