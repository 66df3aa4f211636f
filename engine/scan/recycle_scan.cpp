// The recycle bin's measurement for the scan: C:\$Recycle.Bin plus what the shell keeps
// elsewhere, as one item that stands for the whole bin, or for its old entries under an age
// rule.
#include "recycle_entries.h"
#include "scanners.h"
#include "tesvane/category_table.h"
#include "tesvane/location_rules.h"

namespace tesvane {

void scan_recycle_bin(const EngineContext& context, ScanResults& results) {
    // The row's one location is the bin's folder, which stands for the whole bin.
    const std::string_view folder =
        category_row(Category::recycle).location_scan.locations.front().text;
    // Emptying takes the whole bin: with anything in it kept, it is no item (the clean refuses
    // it too).
    if (context.keep.keeps(folder) || context.keep.keeps_beneath(folder)) {
        return;
    }
    // With an age rule the bin is measured entry by entry, as the clean then empties it.
    if (const AgeCutoff cutoff = results.age_cutoff(Category::recycle); cutoff != kNoAgeCutoff) {
        // Its folders are listed as the scan lists them: reported, stopped when cancelled,
        // without the backup store.
        const LocationScan scan(context, Category::recycle,
                                category_row(Category::recycle).location_scan,
                                results.list(Category::recycle), nullptr, results.monitor());
        const ListFolder list = [&scan](const platform::OpenFolder& open) {
            return scan.list(open);
        };
        if (const std::uint64_t bytes = recycled_bytes_before(cutoff, list); bytes > 0) {
            results.list(Category::recycle)
                .push_back(ScanItem{.path = std::string(folder),
                                    .size = bytes,
                                    .type = std::string(category_key(Category::recycle)),
                                    .older_than = cutoff});
        }
        return;
    }
    scan_locations(context, Category::recycle, results);
    // The shell keeps part of the bin outside the folder (on POSIX, the Trash entries of the
    // prefix's files). Emptying removes it too, so the one item measures both, and stands
    // for the bin even when the folder is absent or empty.
    const std::uint64_t elsewhere = platform::shell_recycled_bytes();
    if (elsewhere == 0) {
        return;
    }
    std::vector<ScanItem>& items = results.list(Category::recycle);
    if (items.empty()) {
        items.push_back(ScanItem{.path = std::string(folder),
                                 .size = 0,
                                 .type = std::string(category_key(Category::recycle))});
    }
    items.front().size += elsewhere;
}

}  // namespace tesvane
