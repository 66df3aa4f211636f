// The helper writes only into its own copies and the clean only into the files, so neither
// waits for the other: a file the helper has not finished is read by the clean itself, and the
// helper goes on from the clean's place.
#include "statuses_ahead.h"

#include <algorithm>
#include <system_error>

namespace tesvane {

namespace {

// Below this many pending statuses, starting a thread costs about what it saves.
constexpr std::size_t kPendingForHelper = 16;

}  // namespace

StatusesAhead::StatusesAhead(const platform::OpenFolder& folder,
                             std::vector<platform::DirEntry>& files)
    : folder_(folder), files_(files) {
    const auto pending =
        std::count_if(files.begin(), files.end(),
                      [](const platform::DirEntry& file) { return file.status_pending; });
    if (static_cast<std::size_t>(pending) < kPendingForHelper) {
        return;
    }
    try {
        ahead_ = files;
        read_ = std::vector<std::atomic<bool>>(files.size());
        helper_ = std::thread([this] { read_ahead(); });
    } catch (const std::exception&) {
        // No thread or room to be had: every status is read by the clean itself.
        read_.clear();
    }
}

StatusesAhead::~StatusesAhead() {
    asked_.store(files_.size());  // the helper starts no further reading
    if (helper_.joinable()) {
        helper_.join();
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
            folder_.read_status(ahead_[index]);
        } catch (...) {
            return;  // out of memory: the clean reads the rest itself
        }
        read_[index].store(true, std::memory_order_release);
    }
}

const platform::DirEntry& StatusesAhead::at(std::size_t index) {
    asked_.store(index + 1, std::memory_order_relaxed);
    platform::DirEntry& file = files_[index];
    if (!read_.empty() && read_[index].load(std::memory_order_acquire)) {
        file = std::move(ahead_[index]);
    } else {
        folder_.read_status(file);
    }
    return file;
}

}  // namespace tesvane
