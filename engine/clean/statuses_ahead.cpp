// The helper writes only into its own copies and the clean only into the files, so neither
// waits for the other within a folder: a file the helper has not finished is read by the clean
// itself, and the helper goes on from the clean's place.
#include "statuses_ahead.h"

#include <algorithm>
#include <system_error>

namespace tesvane {

namespace {

// Below this many pending statuses, handing the folder over costs about what it saves.
constexpr std::size_t kPendingForHelper = 16;

}  // namespace

StatusesAhead::~StatusesAhead() {
    if (helper_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            ending_ = true;
        }
        wake_.notify_one();
        helper_.join();
    }
}

bool StatusesAhead::start(const platform::OpenFolder& folder,
                          const std::vector<platform::DirEntry>& files) {
    const auto pending =
        std::count_if(files.begin(), files.end(),
                      [](const platform::DirEntry& file) { return file.status_pending; });
    if (static_cast<std::size_t>(pending) < kPendingForHelper) {
        return false;
    }
    try {
        ahead_ = files;
        read_ = std::make_unique<std::atomic<bool>[]>(files.size());
        if (!helper_.joinable()) {
            helper_ = std::thread([this] { serve(); });
        }
    } catch (const std::exception&) {
        return false;  // no thread or room to be had: the clean reads every status itself
    }
    asked_.store(0);
    {
        const std::lock_guard lock(mutex_);
        folder_ = &folder;
        has_folder_ = true;
    }
    wake_.notify_one();
    return true;
}

void StatusesAhead::finish() {
    asked_.store(ahead_.size());  // the helper starts no further reading
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return !has_folder_; });
}

void StatusesAhead::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return has_folder_ || ending_; });
        if (!has_folder_) {
            return;
        }
        lock.unlock();
        read_ahead();
        lock.lock();
        has_folder_ = false;
        done_.notify_one();
    }
}

void StatusesAhead::read_ahead() {
    for (std::size_t index = 0; index < ahead_.size(); ++index) {
        // A file the clean has already come to is behind it: go on from its place.
        index = std::max(index, asked_.load(std::memory_order_relaxed));
        if (index >= ahead_.size()) {
            return;
        }
        try {
            folder_->read_status(ahead_[index]);
        } catch (...) {
            return;  // out of memory: the clean reads the rest itself
        }
        read_[index].store(true, std::memory_order_release);
    }
}

StatusesAhead::Folder::Folder(StatusesAhead& ahead, const platform::OpenFolder& folder,
                              std::vector<platform::DirEntry>& files)
    : ahead_(ahead), folder_(folder), files_(files), helped_(ahead.start(folder, files)) {}

StatusesAhead::Folder::~Folder() {
    if (helped_) {
        ahead_.finish();
    }
}

const platform::DirEntry& StatusesAhead::Folder::at(std::size_t index) {
    platform::DirEntry& file = files_[index];
    if (helped_) {
        ahead_.asked_.store(index + 1, std::memory_order_relaxed);
        if (ahead_.read_[index].load(std::memory_order_acquire)) {
            file = std::move(ahead_.ahead_[index]);
            return file;
        }
    }
    folder_.read_status(file);
    return file;
}

}  // namespace tesvane
