// What the scanners count of a listing: which entries are files, and the files beneath a
// folder with their total size.
#include <atomic>

#include "parallel_walk.h"
#include "tesvane/location_rules.h"

namespace tesvane {

using platform::DirEntry;
using platform::FileType;
using platform::is_expected;
using platform::OpenFolder;
using platform::OsFailure;

namespace {

// A few: the scan's pool runs other scanners, and the large-file walk, beside it.
constexpr unsigned kTreeTotalThreads = 4;

}  // namespace

Examination examine(const DirEntry& entry) {
    if (entry.is_link) {
        return Examination::not_counted;  // what it leads to lies elsewhere
    }
    if (entry.status_error) {
        if (entry.type == FileType::file && is_expected(*entry.status_error)) {
            return Examination::unreadable;  // seen as a file, then gone or refused
        }
        if (entry.type == FileType::file) {
            throw OsFailure(*entry.status_error);
        }
        return Examination::not_counted;
    }
    return entry.type == FileType::file ? Examination::counted : Examination::not_counted;
}

TreeTotal total_of_tree(OpenFolder root, const ListFolder& list, AgeCutoff older_than) {
    // A total does not depend on the order the files come in, so the tree is read on several
    // threads: the caches and download folders counted so are the largest trees the scanners
    // read besides the large-file walk, and read on one thread they would end the scan last.
    std::atomic<std::uint64_t> bytes{0};
    std::atomic<std::uint64_t> files{0};
    parallel_walk_folder(
        std::move(root), kTreeTotalThreads,
        [&](const std::string&, const WalkPosition&, std::vector<DirEntry>& listed) {
            TreeTotal folder;
            for (const DirEntry& file : listed) {
                if (examine(file) == Examination::counted &&
                    before_cutoff(file.last_write, older_than)) {
                    folder.bytes += file.size;
                    ++folder.files;
                }
            }
            bytes += folder.bytes;
            files += folder.files;
        },
        nullptr, list);
    return TreeTotal{bytes.load(), files.load()};
}

}  // namespace tesvane
