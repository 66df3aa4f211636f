#include "parallel_walk.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "path_text.h"

namespace tesvane {

namespace {

struct PendingFolder {
    std::string path;
    WalkPosition position;
};

// Folders waiting to be listed, shared by the walking threads. The walk ends when none is
// waiting and no thread is listing one (which could add more).
class FolderQueue {
  public:
    void push(std::vector<PendingFolder>& folders) {
        if (folders.empty()) {
            return;
        }
        {
            std::lock_guard lock(mutex_);
            for (PendingFolder& folder : folders) {
                pending_.push_back(std::move(folder));
            }
        }
        more_.notify_all();
    }

    // The next folder, or false when the walk is over.
    bool pop(PendingFolder& folder) {
        std::unique_lock lock(mutex_);
        more_.wait(lock, [this] { return !pending_.empty() || busy_ == 0 || failed_; });
        if (pending_.empty() || failed_) {
            return false;
        }
        folder = std::move(pending_.back());
        pending_.pop_back();
        ++busy_;
        return true;
    }

    void done() {
        {
            std::lock_guard lock(mutex_);
            --busy_;
        }
        more_.notify_all();
    }

    void fail(std::exception_ptr failure) {
        {
            std::lock_guard lock(mutex_);
            if (!failure_) {
                failure_ = failure;
            }
            failed_ = true;
        }
        more_.notify_all();
    }

    std::exception_ptr failure() const { return failure_; }

  private:
    std::mutex mutex_;
    std::condition_variable more_;
    std::vector<PendingFolder> pending_;
    int busy_ = 0;
    bool failed_ = false;
    std::exception_ptr failure_;
};

void walk_one(const PendingFolder& folder, const PositionedFolderVisitor& visit,
              const SubfolderFilter& enter, const ListFolder& list,
              std::vector<PendingFolder>& subfolders) {
    auto listing = list ? list(folder.path) : platform::list_directory(folder.path);
    if (!listing) {
        return;  // skipped silently, with everything beneath it
    }
    std::vector<platform::DirEntry>& files = listing.value();
    const std::vector<std::string> names = take_subfolder_names(files);
    // In the sequential walk a folder's subfolders come after all of its files.
    const auto first_subfolder = static_cast<std::uint32_t>(files.size());
    for (std::uint32_t index = 0; index < names.size(); ++index) {
        std::string path = join_path(folder.path, names[index]);
        if (enter && !enter(path)) {
            continue;
        }
        WalkPosition position = folder.position;
        position.push_back(first_subfolder + index);
        subfolders.push_back({std::move(path), std::move(position)});
    }
    visit(folder.path, folder.position, files);
}

}  // namespace

void parallel_walk_folder(const std::string& root, unsigned threads,
                          const PositionedFolderVisitor& visit, const SubfolderFilter& enter,
                          const ListFolder& list) {
    FolderQueue queue;
    std::vector<PendingFolder> first{{root, {}}};
    queue.push(first);
    {
        std::vector<std::jthread> walkers;
        for (unsigned t = 0; t < std::max(1u, threads); ++t) {
            walkers.emplace_back([&] {
                PendingFolder folder;
                std::vector<PendingFolder> subfolders;
                while (queue.pop(folder)) {
                    try {
                        subfolders.clear();
                        walk_one(folder, visit, enter, list, subfolders);
                        queue.push(subfolders);
                        queue.done();
                    } catch (...) {
                        queue.done();
                        queue.fail(std::current_exception());
                    }
                }
            });
        }
    }
    if (queue.failure()) {
        std::rethrow_exception(queue.failure());
    }
}

}  // namespace tesvane
