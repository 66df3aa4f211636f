/*
 * Walks a folder tree on several threads, which share a queue of folders waiting to be listed.
 * Each thread takes a folder, opens and lists it, and queues the subfolders the filter lets in,
 * each with its parent's walk position extended by its place. The thread then passes the folder's
 * files to the visitor. The walk ends when the queue is empty and no thread is busy, or after the
 * first failure, which is rethrown once every thread has stopped.
 */
#include "parallel_walk.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "tesvane/path_text.h"

namespace tesvane {

namespace {

// A folder still to be opened, together with where it comes in the sequential walk.
struct PositionedFolder {
    PendingFolder folder;
    WalkPosition position;
};

// Folders waiting to be listed, shared by the walking threads. The walk ends when none is
// waiting and no thread is listing one (which could add more).
class FolderQueue {
  public:
    // Moves the elements out of folders, leaving them moved-from; the caller clears the vector
    // before reusing it.
    void push(std::vector<PositionedFolder>& folders) {
        if (folders.empty()) {
            return;
        }
        {
            std::lock_guard lock(mutex_);
            for (PositionedFolder& folder : folders) {
                pending_.push_back(std::move(folder));
            }
        }
        more_.notify_all();
    }

    // The next folder, or false when the walk is over.
    bool pop(PositionedFolder& folder) {
        std::unique_lock lock(mutex_);
        // Waking when busy_ reaches 0 lets every waiting thread end together once the last listing
        // adds nothing.
        more_.wait(lock, [this] { return !pending_.empty() || busy_ == 0 || failed_; });
        if (pending_.empty() || failed_) {
            return false;
        }
        // Takes from the back, so the folder taken is the most recently queued one.
        folder = std::move(pending_.back());
        pending_.pop_back();
        // Counted busy until done(), so other threads keep waiting while this folder may still add
        // subfolders.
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
            // Only the first failure is kept; every later one only sets failed_ again.
            if (!failure_) {
                failure_ = failure;
            }
            failed_ = true;
        }
        more_.notify_all();
    }

    // Read only after every walker thread has been joined, so no lock is taken.
    std::exception_ptr failure() const { return failure_; }

  private:
    std::mutex mutex_;
    std::condition_variable more_;
    std::vector<PositionedFolder> pending_;
    int busy_ = 0;
    bool failed_ = false;
    std::exception_ptr failure_;
};

void walk_one(PositionedFolder& next, const PositionedFolderVisitor& visit,
              const SubfolderFilter& enter, const ListFolder& list, HeldFolders& held,
              std::vector<PositionedFolder>& subfolders) {
    // A folder that cannot be opened is skipped silently, with everything beneath it.
    auto folder = next.folder.open();
    if (!folder) {
        return;  // skipped silently, with everything beneath it
    }
    auto listing = list_walked(folder.value(), list);
    if (!listing) {
        return;
    }
    std::vector<platform::DirEntry>& files = listing.value();
    std::vector<std::string> names = take_subfolder_names(files);
    // Which names the filter lets in, so that each keeps its place among its siblings.
    std::vector<std::uint32_t> places;
    // Moves the admitted names to the front and records their original indices. For names a, b, c
    // with b refused, names become a, c and places become 0, 2.
    for (std::uint32_t index = 0; index < names.size(); ++index) {
        if (!enter || enter(join_path(next.folder.path(), names[index]))) {
            if (places.size() != index) {
                names[places.size()] = std::move(names[index]);
            }
            places.push_back(index);
        }
    }
    names.resize(places.size());
    std::vector<PendingFolder> opened =
        held.subfolders(std::move(folder.value()), next.folder.path(), names, nullptr);
    // In the sequential walk a folder's subfolders come after all of its files.
    const auto first_subfolder = static_cast<std::uint32_t>(files.size());
    for (std::size_t index = 0; index < opened.size(); ++index) {
        WalkPosition position = next.position;
        position.push_back(first_subfolder + places[index]);
        subfolders.push_back({std::move(opened[index]), std::move(position)});
    }
    // The subfolders are only queued by the caller after this returns, so a folder is visited
    // before any of its children is opened.
    visit(next.folder.path(), next.position, files);
}

}  // namespace

void parallel_walk_folder(platform::OpenFolder root, unsigned threads,
                          const PositionedFolderVisitor& visit, const SubfolderFilter& enter,
                          const ListFolder& list) {
    HeldFolders held;
    FolderQueue queue;
    std::vector<PositionedFolder> first;
    first.push_back({PendingFolder(std::move(root)), {}});
    queue.push(first);
    {
        std::vector<std::jthread> walkers;
        // At least one thread walks, even when threads is 0.
        for (unsigned t = 0; t < std::max(1u, threads); ++t) {
            walkers.emplace_back([&] {
                PositionedFolder folder;
                std::vector<PositionedFolder> subfolders;
                while (queue.pop(folder)) {
                    try {
                        subfolders.clear();
                        walk_one(folder, visit, enter, list, held, subfolders);
                        // push comes before done: the other way round, busy_ could reach 0 with an
                        // empty queue, and the other threads would end before these subfolders
                        // were queued.
                        queue.push(subfolders);
                        queue.done();
                    } catch (...) {
                        // Subfolders found before the failure are never queued; the failure then
                        // ends every thread's loop.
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
