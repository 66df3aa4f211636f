// The space a set of scan items really frees. Categories overlap: one file can be listed by
// two of them, or lie inside a folder item that another category lists too. Sorting all
// paths once lets any set of items be summed with every byte counted once.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <vector>

#include "tesvane/scan_results.h"

namespace tesvane {

// Where a scan item lives in the scan results: its category's index and its place in that list.
struct ItemPlace {
    std::uint8_t category = 0;  // index into CATEGORY_KEYS
    std::uint32_t item = 0;
};

// Categories by their index in CATEGORY_KEYS.
using CategorySet = std::bitset<kCategoryCount>;

// The space a set of scan items really frees: every byte once, whether a file is listed by two
// categories or lies inside a folder item that another category lists too.
class DistinctSizes {
  public:
    DistinctSizes() = default;                           // no items: every size is 0
    explicit DistinctSizes(const ScanResults& results);  // one sorted pass, O(n log n)
    std::uint64_t total() const;                         // of every item
    // Of the items at `places`: any order, repeats allowed; places outside the results ignored.
    std::uint64_t of(std::span<const ItemPlace> places) const;
    // Of every item of the categories in `whole` and of the items at `places` besides. What
    // a whole category shares with no other is summed ahead, so only the overlap is walked.
    std::uint64_t of(std::span<const ItemPlace> places, const CategorySet& whole) const;

  private:
    // Items are ranked by path (letter case ignored, a folder directly before what lies
    // beneath it; equal paths in category and list order). The first of equal paths, or a
    // folder, stands for everything up to its cover_end.
    std::array<std::uint32_t, kCategoryCount + 1> first_of_category_{};  // into rank_of_
    std::vector<std::uint32_t> rank_of_;    // per item, categories one after another
    std::vector<std::uint64_t> size_at_;    // per rank
    std::vector<std::uint32_t> cover_end_;  // per rank: the first rank neither equal nor beneath
    std::uint64_t total_ = 0;
    // A path no other covers stands with all it covers for one category or for several: its
    // size is that category's alone, or the ranks are each category's shared ones.
    std::array<std::uint64_t, kCategoryCount> alone_{};
    std::array<std::vector<std::uint32_t>, kCategoryCount> shared_;
};

std::uint64_t distinct_total(const ScanResults& results);  // DistinctSizes(results).total()

}  // namespace tesvane
