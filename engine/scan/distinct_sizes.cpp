/*
 * Counts the bytes of scan items so that anything lying beneath another item's path is counted
 * once, through its outermost item. The constructor sorts every item of every category by path key
 * into ranks. For each rank it records where the run of paths beneath it ends. Per category, it
 * sums the outermost items whose whole subtree belongs to that category, and lists the ranks of
 * subtrees shared with other categories. of() marks the chosen ranks in a bitset and adds up only
 * marked ranks that no earlier marked rank covers.
 */
#include "tesvane/distinct_sizes.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <string_view>

#include "path_sort.h"
#include "tesvane/path_key.h"
#include "tesvane/saturating.h"

namespace tesvane {

namespace {

// The first marked rank at or after `from`; `count` when there is none.
std::uint32_t next_marked(const std::vector<std::uint64_t>& marks, std::uint32_t from,
                          std::uint32_t count) {
    // A start at or past the end finds nothing.
    if (from >= count) {
        return count;
    }
    std::size_t word = from / 64;
    // Clears the bits below `from` in its own word: from 70 is word 1 with bits 0 to 5 cleared.
    std::uint64_t bits = marks[word] & (~std::uint64_t{0} << (from % 64));
    while (bits == 0) {
        if (++word == marks.size()) {
            return count;
        }
        bits = marks[word];
    }
    // The lowest set bit is the next mark. No bit at or past `count` is ever set.
    return static_cast<std::uint32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
}

}  // namespace

DistinctSizes::DistinctSizes(const ScanResults& results) {
    const std::size_t count = results.total_items();
    std::vector<PathSortEntry> order;
    order.reserve(count);
    std::deque<std::string> spare;  // the canonical forms of paths spelt otherwise
    std::vector<std::uint64_t> sizes;
    sizes.reserve(count);
    std::vector<std::uint8_t> categories;  // per item
    categories.reserve(count);
    for (std::size_t category = 0; category < kCategoryCount; ++category) {
        // Item i of a category has original index first_of_category_[c] + i. The entry at
        // kCategoryCount closes the last category's range.
        first_of_category_[category] = static_cast<std::uint32_t>(order.size());
        for (const ScanItem& item : results.list(category)) {
            // The deque keeps its strings in place as it grows, so keys that point into it stay
            // valid inside `order`.
            const std::string_view key = path_key(item.path, spare);
            order.emplace_back(key, static_cast<std::uint32_t>(order.size()));
            sizes.push_back(item.size);
            categories.push_back(static_cast<std::uint8_t>(category));
        }
    }
    first_of_category_[kCategoryCount] = static_cast<std::uint32_t>(count);

    // By path, letter case ignored, a folder directly before what lies beneath it; equal
    // paths in category and list order.
    sort_by_path_key(order);

    rank_of_.resize(count);
    size_at_.resize(count);
    cover_end_.resize(count);
    // The ranks whose paths may still hold the next one, innermost last: everything beneath a
    // path sorts directly after it, so a path that does not hold one rank holds no later one.
    std::vector<std::uint32_t> open;
    // cover_end_ of a rank becomes the first rank that is not beneath it. For a, a\b, a\b\c, a\d,
    // reaching a\d closes a\b\c and a\b at rank 3 and leaves a open.
    for (std::uint32_t rank = 0; rank < count; ++rank) {
        const PathSortEntry& path = order[rank];
        rank_of_[path.index()] = rank;
        size_at_[rank] = sizes[path.index()];
        while (!open.empty() && !path_key_covers(order[open.back()].key(), path.key())) {
            cover_end_[open.back()] = rank;
            open.pop_back();
        }
        open.push_back(rank);
    }
    // Paths still open hold everything up to the last rank.
    for (const std::uint32_t rank : open) {
        cover_end_[rank] = static_cast<std::uint32_t>(count);
    }
    // Jumps from each outermost rank to the end of what it covers, so only outermost sizes go into
    // the total.
    for (std::uint32_t rank = 0; rank < count; rank = cover_end_[rank]) {
        total_ = saturating_add(total_, size_at_[rank]);
        const std::uint8_t category = categories[order[rank].index()];
        const std::uint32_t end = cover_end_[rank];
        // A subtree of one category alone goes into that category's alone_ sum. A mixed subtree
        // has each of its ranks listed under its own category, so of() can decide per selection.
        const bool alone = std::all_of(
            order.begin() + rank, order.begin() + end,
            [&](const PathSortEntry& path) { return categories[path.index()] == category; });
        if (alone) {
            alone_[category] = saturating_add(alone_[category], size_at_[rank]);
            continue;
        }
        for (std::uint32_t covered = rank; covered < end; ++covered) {
            shared_[categories[order[covered].index()]].push_back(covered);
        }
    }
}

std::uint64_t DistinctSizes::total() const {
    return total_;
}

std::uint64_t DistinctSizes::of(std::span<const ItemPlace> places) const {
    return of(places, {});
}

// A category in `whole` brings its alone_ sum and marks its shared ranks. Single places from those
// categories, and places with an out-of-range category, are skipped.
std::uint64_t DistinctSizes::of(std::span<const ItemPlace> places, const CategorySet& whole) const {
    const auto count = static_cast<std::uint32_t>(size_at_.size());
    if (count == 0) {
        return 0;
    }
    std::vector<std::uint64_t> marks((count + 63) / 64);
    const auto mark = [&marks](std::uint32_t rank) {
        marks[rank / 64] |= std::uint64_t{1} << (rank % 64);
    };
    std::uint64_t sum = 0;
    for (std::size_t category = 0; category < kCategoryCount; ++category) {
        if (whole[category]) {
            sum = saturating_add(sum, alone_[category]);
            std::for_each(shared_[category].begin(), shared_[category].end(), mark);
        }
    }
    for (const ItemPlace& place : places) {
        if (place.category >= kCategoryCount || whole[place.category]) {
            continue;
        }
        const std::uint32_t first = first_of_category_[place.category];
        // The unsigned difference is the category's item count. A place past it is ignored.
        if (place.item < first_of_category_[place.category + 1u] - first) {
            mark(rank_of_[first + place.item]);
        }
    }
    // After counting a marked rank, the search resumes at its cover end, so marked ranks beneath
    // it are not added again. For example, marked ranks 0 (cover end 3), 1 and 2 add only
    // size_at_[0].
    for (std::uint32_t rank = next_marked(marks, 0, count); rank < count;
         rank = next_marked(marks, cover_end_[rank], count)) {
        sum = saturating_add(sum, size_at_[rank]);
    }
    return sum;
}

std::uint64_t distinct_total(const ScanResults& results) {
    return DistinctSizes(results).total();
}

}  // namespace tesvane
