// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/batch.h"

#include "cli/messages.h"
#include "cli/run_job.h"
#include "operations/stop_signals.h"
#include "textfiles/commit_batch.h"
#include "textfiles/file_messages.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quendo::cli {
namespace {

// How often the bar on a terminal is drawn again while files are worked on.
constexpr auto kBarEvery = std::chrono::milliseconds(100);

std::size_t openFilesLimit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1024;
    return std::size_t(limit.rlim_cur);
}

// The descriptors open before the batch begins: the standard streams, and what the program was
// started with beside them.
std::size_t openDescriptors()
{
    DIR *fds = ::opendir("/proc/self/fd");
    if (!fds)
        return 3;
    std::size_t open = 0;
    while (const dirent *entry = ::readdir(fds))
        open += entry->d_name[0] != '.';
    ::closedir(fds);
    return open > 0 ? open - 1 : 3; // the folder's own descriptor is not counted
}

// How much of a batch is under way at once: jobs running, jobs begun (running or finished and
// waiting for their turn) and destinations waiting to be put in place.
struct BatchSize
{
    std::size_t workers, ahead, placing;
};

// Each running job holds its source, its destination's folder and its new file; a job that is
// finished, and a destination waiting to be placed, the folder and the file. Beside those open
// already some descriptors are kept for the libraries where the limit is not small. Under the
// smallest limit that lets one call do one file, the batch does one file at a time.
BatchSize batchSizeFor(std::size_t openFiles, std::size_t openAlready, std::size_t wanted)
{
    constexpr std::size_t kRunning = 3, kHeld = 2, kMostPlacing = 1024;
    const std::size_t spare = std::min<std::size_t>(64, openFiles / 8);
    const std::size_t budget
        = openFiles > openAlready + spare ? openFiles - openAlready - spare : 0;
    BatchSize size {};
    size.workers = std::clamp<std::size_t>(budget / 8, 1, std::max<std::size_t>(wanted, 1));
    const std::size_t rest
        = budget > kRunning * size.workers ? budget - kRunning * size.workers : 0;
    const std::size_t extra = std::min(size.workers, rest / (2 * kHeld));
    size.ahead = size.workers + extra;
    // A full group is placed before the next job begins, so it holds one less meanwhile.
    size.placing = 1 + std::min(kMostPlacing - 1, (rest - kHeld * extra) / kHeld);
    return size;
}

std::size_t processorCount()
{
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? std::size_t(n) : 1;
}

// What names a destination for comparing those of a call: the file it reaches, or the folder
// and name it would be made as; else its path as written, made absolute.
FileIdentity identity(const std::string &path, FolderLookups &folders)
{
    if (std::optional<FileIdentity> file = folders.identityOf(path))
        return *file;
    std::error_code error;
    return { 0, 0, std::filesystem::absolute(path, error).lexically_normal().string() };
}

struct Job
{
    std::string source, destination;
    FileIdentity reaches; // the destination's identity, taken before any job writes
    std::string messages;
    int status = kSucceeded;
    explicit Job(SharedFolders &folders)
        : replaced(1, &folders)
    {
    }
    CommitBatch replaced; // the job's replaced destination, until it is its turn
    bool done = false;
    bool skipped = false; // a stop signal came before it began
    bool refused = false; // its destination was refused; counted among the refused sources
};

// The bar and the summary, on a terminal only and not under -q.
class BatchView
{
public:
    BatchView(std::size_t files, std::uint64_t bytes, bool quiet)
        : m_files(files)
        , m_bytes(bytes)
        , m_shown(!quiet && ::isatty(STDERR_FILENO) == 1)
    {
    }

    // At most one drawing a kBarEvery, but the first at once.
    void bar(std::size_t done, std::uint64_t read)
    {
        const auto now = std::chrono::steady_clock::now();
        if (!m_shown || (m_drawn && now - m_lastDrawn < kBarEvery))
            return;
        m_drawn = true;
        m_lastDrawn = now;
        std::fprintf(stderr, "\r\033[Kquendo-cli: %zu di %zu file, %s di %s", done, m_files,
            byteCount(std::min(read, m_bytes)).c_str(), byteCount(m_bytes).c_str());
        std::fflush(stderr);
        m_onScreen = true;
    }
    // Before other lines are written below the bar.
    void clear()
    {
        if (!m_onScreen)
            return;
        std::fputs("\r\033[K", stderr);
        m_onScreen = false;
    }
    void summary(std::size_t done, std::size_t refused, std::size_t failed)
    {
        clear();
        if (m_shown)
            std::fprintf(
                stderr, "quendo-cli: %s\n", text::batchSummary(done, refused, failed).c_str());
        std::fflush(stderr);
    }

private:
    std::size_t m_files;
    std::uint64_t m_bytes;
    bool m_shown; // the bar and the summary
    bool m_onScreen = false, m_drawn = false;
    std::chrono::steady_clock::time_point m_lastDrawn;
};

} // namespace

std::string byteCount(std::uint64_t bytes)
{
    if (bytes < 1000)
        return std::to_string(bytes) + " byte";
    constexpr const char *kUnits[] = { "kB", "MB", "GB", "TB", "PB", "EB" };
    double value = double(bytes) / 1000;
    std::size_t unit = 0;
    while (value >= 999.95 && unit + 1 < std::size(kUnits)) {
        value /= 1000;
        ++unit;
    }
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.1f %s", value, kUnits[unit]);
    std::string text = shown;
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

bool destinationsMeet(const std::vector<FileIdentity> &reached)
{
    return std::set<FileIdentity>(reached.begin(), reached.end()).size() < reached.size();
}

int runSources(const Options &options, const CallContext &started)
{
    if (options.sources.size() == 1) {
        // One source: its messages and its own bar as it goes.
        const std::string &source = options.sources.front();
        return runJob(options, source,
            options.output ? *options.output : defaultDestination(source), started);
    }

    SharedFolders sharedFolders; // where the jobs make their destinations
    std::vector<std::unique_ptr<Job>> jobs;
    std::vector<FileIdentity> reached; // by the destinations but "-"
    std::uint64_t total = 0;
    SourceFiles sources;
    FolderLookups folders;
    std::error_code noFolder;
    std::filesystem::path here = std::filesystem::current_path(noFolder);
    if (noFolder)
        here.clear();
    for (const std::string &source : options.sources) {
        auto job = std::make_unique<Job>(sharedFolders);
        job->source = source;
        job->destination = options.output ? *options.output : defaultDestination(source, here);
        if (job->destination != "-") {
            job->reaches = identity(job->destination, folders);
            reached.push_back(job->reaches);
        }
        // One look at each source gives both its size for the bar and the file it is.
        struct stat st
        {
        };
        if (source != "-" && ::stat(source.c_str(), &st) == 0) {
            sources.add({ st.st_dev, st.st_ino, {} });
            total += S_ISREG(st.st_mode) ? std::uint64_t(st.st_size) : 0;
        }
        jobs.push_back(std::move(job));
    }

    const bool meet = destinationsMeet(reached);
    const std::size_t wanted = meet
        ? 1 // the later one must find what the earlier one wrote
        : std::min(options.jobs > 0 ? std::size_t(options.jobs) : processorCount(), jobs.size());
    const BatchSize size = batchSizeFor(openFilesLimit(), openDescriptors(), wanted);
    const std::size_t workers = size.workers, ahead = size.ahead;
    CommitBatch placing(size.placing);
    // Sources that share a destination run in turn: an appended one gathers the records of
    // each, but a replaced one would lose the earlier result, so the later source is refused.
    const WriteMode mode = rowOf(options.operation).write;
    const bool keepsWritten
        = meet && (mode == WriteMode::Replace || (mode == WriteMode::Append && options.truncate));
    std::map<FileIdentity, std::string> written; // replaced destinations, with their source

    std::mutex lock;
    // Each waits only for what it needs: the main thread for the source whose turn it is, the
    // jobs for room ahead of the turn, so that a file costs no wake-up of every thread.
    std::condition_variable turnDone, roomAhead;
    std::size_t next = 0, shown = 0;
    std::atomic<std::uint64_t> bytesRead { 0 };
    auto work = [&] {
        for (;;) {
            std::size_t i;
            std::string earlier; // the source whose result the destination holds
            {
                std::unique_lock guard(lock);
                roomAhead.wait(guard, [&] { return next >= jobs.size() || next < shown + ahead; });
                if (next >= jobs.size())
                    return;
                i = next++;
                if (const auto at = written.find(jobs[i]->reaches); at != written.end())
                    earlier = at->second;
            }
            Job &job = *jobs[i];
            CallContext call = started;
            call.nameInSummary = true;
            call.batch = &job.replaced;
            call.sources = &sources;
            call.messages = &job.messages;
            call.bytesRead = &bytesRead;
            call.destinationRefused = &job.refused;
            try {
                // After a stop signal no source begins; those under way end at a whole record.
                if (quendo::stopSignal() != 0) {
                    job.skipped = true;
                } else if (!earlier.empty()) {
                    job.messages += "quendo-cli: "
                        + text::destinationWrittenAlready(job.source, job.destination, earlier)
                        + "\n";
                    job.status = kFileFailed;
                    job.refused = true;
                } else {
                    job.status = runJob(options, job.source, job.destination, call);
                }
            } catch (const std::bad_alloc &) {
                job.status = kFileFailed;
                job.messages += "quendo-cli: " + reasonText(ENOMEM) + ".\n";
            }
            std::lock_guard guard(lock);
            if (keepsWritten && job.status == kSucceeded && !job.skipped)
                written.emplace(job.reaches, job.source);
            job.done = true;
            if (i == shown)
                turnDone.notify_one();
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < workers; ++t)
        threads.emplace_back(work);

    BatchView view(jobs.size(), total, options.quiet);
    std::size_t done = 0, refused = 0, failed = 0;
    int status = kSucceeded;
    std::vector<Job *> waiting; // whose destinations wait in placing, in order
    // Shown since the last placing: their messages wait until what they wrote is on disk.
    std::vector<Job *> pending;
    // A file is done only once its new content has taken its place and is on disk.
    auto place = [&] {
        for (const auto &[i, message] : placeBatch(placing)) {
            if (waiting[i]->status == kSucceeded) {
                --done;
                ++failed;
            }
            waiting[i]->messages += message;
            status = std::max(status, kFileFailed);
        }
        for (const Job *job : pending) {
            if (!job->messages.empty()) {
                view.clear();
                std::fputs(job->messages.c_str(), stderr);
            }
        }
        waiting.clear();
        pending.clear();
    };
    {
        std::unique_lock guard(lock);
        view.bar(0, 0);
        while (shown < jobs.size()) {
            turnDone.wait_for(guard, kBarEvery);
            // Each source's turn comes once it and every source before it are done, as if
            // they had been worked on one after another.
            const std::size_t before = shown;
            for (; shown < jobs.size() && jobs[shown]->done; ++shown) {
                Job &job = *jobs[shown];
                if (job.replaced.size() > 0 || !pending.empty()) {
                    pending.push_back(&job);
                } else if (!job.messages.empty()) {
                    view.clear();
                    std::fputs(job.messages.c_str(), stderr);
                }
                waiting.insert(waiting.end(), job.replaced.size(), &job);
                placing.takeFrom(job.replaced);
                status = std::max(status, job.status);
                if (!job.skipped)
                    ++(job.status == kSucceeded                     ? done
                            : job.status == kRefused || job.refused ? refused
                                                                    : failed);
                // Before the next job begins, which needs the descriptors that the group holds.
                if (placing.full() || pending.size() >= size.placing)
                    place();
            }
            if (shown != before)
                roomAhead.notify_all();
            std::size_t finished = shown;
            for (std::size_t i = shown; i < jobs.size(); ++i)
                finished += jobs[i]->done;
            if (shown < jobs.size())
                view.bar(finished, bytesRead.load());
        }
    }
    for (std::thread &t : threads)
        t.join();
    // The files done before a stop signal are complete: they take their place.
    place();
    if (quendo::stopSignal() == 0)
        view.summary(done, refused, failed);
    return status;
}

} // namespace quendo::cli
