// A folder tree that the scanners never read: the backup store. Copies in it must never show
// up as cleanable files, wherever the user put it (the temp folder, a profile's Downloads).
// Paths are compared as Windows path texts ignoring ASCII letter case and "/" versus "\".
// Every folder of a walk is tested, so the test compares against a prefix folded once,
// without allocating.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tesvane/platform/platform.h"

namespace tesvane {

class ExcludedTree {
  public:
    // Excludes nothing.
    ExcludedTree() = default;
    // Excludes `root` and everything beneath it; an empty text excludes nothing.
    explicit ExcludedTree(std::string_view root);

    // Whether the path is the root or lies beneath it.
    bool contains(std::string_view path) const { return relation_of(path) == Relation::inside; }

    // Lists `folder` with `list` as if the tree were not there: nothing for a folder inside
    // it, and the root's own entry left out of its parent's listing, so that a walk neither
    // enters it nor counts it as a file.
    template <typename List>
    platform::Result<std::vector<platform::DirEntry>> list(const std::string& folder,
                                                           List&& list) const {
        const Relation relation = relation_of(folder);
        if (relation == Relation::inside) {
            return std::vector<platform::DirEntry>{};
        }
        auto listing = list(folder);
        if (listing && relation == Relation::parent) {
            leave_out_root(listing.value());
        }
        return listing;
    }

  private:
    enum class Relation { outside, inside, parent };

    Relation relation_of(std::string_view path) const;
    Relation relation_of_regular(std::string_view path) const;
    void leave_out_root(std::vector<platform::DirEntry>& listing) const;

    std::string root_;            // folded by normalize_path, no trailing separator
    std::size_t name_start_ = 0;  // where the root's last component begins in root_
};

}  // namespace tesvane
