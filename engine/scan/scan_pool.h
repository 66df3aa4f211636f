// The threads one scan runs its scanners on. Between scanners they take up the pieces a
// running scanner hands out, so that the last long scanners do not run on one thread each.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tesvane {

class ScanPool {
  public:
    explicit ScanPool(std::size_t threads) : thread_count_(std::max<std::size_t>(1, threads)) {}
    // Waits until every job has ended.
    ~ScanPool();

    // Once: starts the threads, which run job(i) for every i below `jobs`, each once, started
    // in the order of i. `job` must not throw.
    void start(std::size_t jobs, std::function<void(std::size_t)> job);

    ScanPool(const ScanPool&) = delete;
    ScanPool& operator=(const ScanPool&) = delete;

    // From a job: runs piece(i) for every i below `pieces`, each once, the first on the
    // calling thread and the others on whichever of it and the pool's idle threads comes
    // first; returns once all have ended. `piece` must not throw.
    void share(std::size_t pieces, const std::function<void(std::size_t)>& piece);

  private:
    struct Shared {
        const std::function<void(std::size_t)>* piece;
        std::size_t count;
        std::size_t next = 0;  // the first piece nobody has taken
        std::size_t unfinished;
    };

    void work();
    // Takes the next piece of queued `shared`, under the lock; it leaves the queue with its
    // last.
    std::size_t take(Shared& shared);
    void finish_piece(Shared& shared);

    const std::size_t thread_count_;
    std::function<void(std::size_t)> job_;
    std::size_t jobs_ = 0;
    std::mutex mutex_;  // guards what follows
    std::condition_variable wake_;
    std::size_t next_job_ = 0;
    std::size_t running_jobs_ = 0;
    std::deque<Shared*> shared_;  // with pieces nobody has taken yet
    std::vector<std::jthread> threads_;
};

}  // namespace tesvane
