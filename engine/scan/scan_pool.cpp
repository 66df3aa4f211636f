#include "scan_pool.h"

#include <algorithm>

namespace tesvane {

void ScanPool::start(std::size_t jobs, std::function<void(std::size_t)> job) {
    job_ = std::move(job);
    jobs_ = jobs;
    for (std::size_t t = 0; t < thread_count_; ++t) {
        threads_.emplace_back([this] { work(); });
    }
}

ScanPool::~ScanPool() {
    threads_.clear();  // joins them: each ends once no job is left to start or running
}

std::size_t ScanPool::take(Shared& shared) {
    const std::size_t index = shared.next++;
    if (shared.next == shared.count) {
        shared_.erase(std::find(shared_.begin(), shared_.end(), &shared));
    }
    return index;
}

void ScanPool::finish_piece(Shared& shared) {
    std::lock_guard lock(mutex_);
    if (--shared.unfinished == 0) {
        wake_.notify_all();  // the job that shared it waits for this
    }
}

void ScanPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Pieces first: they belong to scanners already under way, which end the scan last.
        wake_.wait(lock,
                   [this] { return !shared_.empty() || next_job_ < jobs_ || running_jobs_ == 0; });
        if (!shared_.empty()) {
            Shared& shared = *shared_.front();
            const std::size_t index = take(shared);
            lock.unlock();
            (*shared.piece)(index);
            finish_piece(shared);
            lock.lock();
        } else if (next_job_ < jobs_) {
            const std::size_t index = next_job_++;
            ++running_jobs_;
            lock.unlock();
            job_(index);
            lock.lock();
            if (--running_jobs_ == 0 && next_job_ == jobs_) {
                wake_.notify_all();  // nothing can be shared any more: the threads end
            }
        } else {
            return;
        }
    }
}

void ScanPool::share(std::size_t pieces, const std::function<void(std::size_t)>& piece) {
    if (pieces == 0) {
        return;
    }
    Shared shared{&piece, pieces, 1, pieces};  // the first is this thread's
    if (pieces > 1) {
        std::lock_guard lock(mutex_);
        shared_.push_back(&shared);
    }
    wake_.notify_all();
    piece(0);
    finish_piece(shared);
    // The pieces nobody has taken yet are this thread's to read.
    std::unique_lock lock(mutex_);
    while (shared.next < shared.count) {
        const std::size_t index = take(shared);
        lock.unlock();
        piece(index);
        finish_piece(shared);
        lock.lock();
    }
    wake_.wait(lock, [&shared] { return shared.unfinished == 0; });
}

}  // namespace tesvane
