/*
 * Removes from scan results the items a keep list keeps. Items that only hold kept paths beneath
 * them lose the sizes of the newly kept items inside them. The returned moves give, per category,
 * each old index's new index, or kLeftOut for an item removed. The newly kept items are first cut
 * down to the outermost ones, so no size is subtracted twice.
 */
#include "tesvane/kept_results.h"

#include <algorithm>
#include <deque>
#include <string>

#include "tesvane/path_key.h"

namespace tesvane {

namespace {

struct KeptSize {
    std::string key;
    std::uint64_t size = 0;
};

// The newly kept items that no other of them holds, each once: a kept folder's size already
// counts the kept files inside it.
std::vector<KeptSize> outermost(const std::vector<ScanItem>& items) {
    std::vector<KeptSize> kept;
    std::deque<std::string> spare;
    for (const ScanItem& item : items) {
        kept.push_back({std::string(path_key(item.path, spare)), item.size});
    }
    // Sorting by path key puts a folder directly before everything beneath it. A single pass
    // against the last kept entry then drops the nested ones: c:\a, c:\a\b, c:\c keeps c:\a and
    // c:\c.
    std::sort(kept.begin(), kept.end(), [](const KeptSize& a, const KeptSize& b) {
        return compare_path_keys(a.key, b.key) < 0;
    });
    std::vector<KeptSize> outer;
    for (KeptSize& entry : kept) {
        if (outer.empty() || !path_key_covers(outer.back().key, entry.key)) {
            outer.push_back(std::move(entry));
        }
    }
    return outer;
}

}  // namespace

ItemMoves remove_kept_items(ScanResults& results, const KeepList& keep,
                            const std::vector<ScanItem>& newly_kept) {
    const std::vector<KeptSize> kept = outermost(newly_kept);
    ItemMoves moves;
    std::deque<std::string> spare;
    for (std::size_t category = 0; category < kCategoryCount; ++category) {
        std::vector<ScanItem>& list = results.list(category);
        moves[category].assign(list.size(), kLeftOut);
        std::uint32_t kept_count = 0;
        for (std::size_t index = 0; index < list.size(); ++index) {
            ScanItem& item = list[index];
            const std::string_view key = path_key(item.path, spare);
            // A kept item is removed, and its move stays kLeftOut.
            if (keep.keeps(key)) {
                continue;
            }
            if (keep.keeps_beneath(key)) {
                for (const KeptSize& inside : kept) {
                    if (path_key_covers(key, inside.key)) {
                        // Capped at the item's own size, so the unsigned size stops at zero
                        // instead of wrapping.
                        item.size -= std::min(item.size, inside.size);
                    }
                }
            }
            // Remaining items are packed to the front in their old order.
            moves[category][index] = kept_count;
            if (kept_count != index) {
                list[kept_count] = std::move(item);
            }
            ++kept_count;
        }
        list.resize(kept_count);
        // The keys of this category are no longer used, so the canonical forms made for them can
        // go.
        spare.clear();
    }
    return moves;
}

}  // namespace tesvane
