/*
 * Builds the table of category rows, indexed by category, from the system and profile row lists,
 * and runs a category's scan through its row. placed_rows makes sure each category gets exactly
 * one row and throws std::logic_error otherwise. category_rows and category_keys build their
 * arrays once, on first use. scan_category runs either a row's own scan or the location rules.
 * expect_location_trees only prepares the trees, and only for table-driven rows while listings are
 * shared.
 */
#include "tesvane/category_table.h"

#include <bitset>
#include <stdexcept>
#include <string>

#include "scanners.h"

namespace tesvane {

namespace {

std::array<CategoryRow, kCategoryCount> placed_rows() {
    std::array<CategoryRow, kCategoryCount> rows;
    std::bitset<kCategoryCount> placed;
    for (const auto& kind : {system_category_rows(), profile_category_rows()}) {
        for (const CategoryRow& row : kind) {
            const std::size_t index = index_of(row.category);
            // An index outside the table counts as a second row too, so no row is written past the
            // array.
            if (index >= kCategoryCount || placed[index]) {
                throw std::logic_error("a second row for " + std::string(row.key));
            }
            rows[index] = row;
            placed.set(index);
        }
    }
    // Every category must have received a row.
    if (!placed.all()) {
        throw std::logic_error("a category without a row");
    }
    return rows;
}

}  // namespace

const std::array<CategoryRow, kCategoryCount>& category_rows() {
    // Built on first use. If placed_rows throws, the exception reaches that caller, and the next
    // call tries the build again.
    static const std::array<CategoryRow, kCategoryCount> rows = placed_rows();
    return rows;
}

const std::array<std::string_view, kCategoryCount>& category_keys() {
    static const std::array<std::string_view, kCategoryCount> keys = [] {
        std::array<std::string_view, kCategoryCount> texts;
        for (std::size_t index = 0; index < kCategoryCount; ++index) {
            // Keys sit in table order, so a key's position is its row's index.
            texts[index] = category_rows()[index].key;
        }
        return texts;
    }();
    return keys;
}

std::optional<Category> category_of(std::string_view key) {
    if (const auto index = category_index(key)) {
        // The table index found for the key is converted directly into the Category value.
        return static_cast<Category>(*index);
    }
    return std::nullopt;
}

void scan_category(const EngineContext& context, Category category, ScanResults& results) {
    const CategoryRow& row = category_row(category);
    // A row's own scan replaces the location rules entirely.
    if (row.custom_scan != nullptr) {
        row.custom_scan(context, results);
    } else {
        scan_locations(context, category, results);
    }
}

void scan_locations(const EngineContext& context, Category category, ScanResults& results) {
    // The scan writes into the category's list and uses the shared listings, the monitor and the
    // category's age cutoff, then runs on the results' pool.
    LocationScan(context, category, category_row(category).location_scan, results.list(category),
                 results.shared_listings(), results.monitor(), results.age_cutoff(category))
        .run(results.pool());
}

void expect_location_trees(const EngineContext& context, Category category, ScanResults& results) {
    const CategoryRow& row = category_row(category);
    // Rows with their own scan, and scans without shared listings, have no location trees to
    // announce. The scan is built without monitor or cutoff and only calls expect_trees.
    if (row.custom_scan == nullptr && results.shared_listings() != nullptr) {
        LocationScan(context, category, row.location_scan, results.list(category),
                     results.shared_listings())
            .expect_trees();
    }
}

}  // namespace tesvane
