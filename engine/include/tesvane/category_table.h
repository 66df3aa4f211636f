// The category table: for each category its key, its names and tooltip texts in English and
// Simplified Chinese, and its scanner, either the locations the location rules read or a
// function with logic of its own. Keys, scan tasks and the window's texts all follow from it.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "tesvane/category.h"
#include "tesvane/engine_context.h"
#include "tesvane/location_rules.h"
#include "tesvane/scan_results.h"

namespace tesvane {

// A scanner with logic of its own; it appends to its own category's list and to no other.
using CategoryScanner = void (*)(const EngineContext& context, ScanResults& results);

struct CategoryText {
    std::string_view name;
    std::string_view tip;  // a sentence on what the category holds and what deleting it means
};

struct CategoryRow {
    Category category = Category::temp;
    std::string_view key = {};           // the text items files, JSON and settings carry
    std::string_view scanner_name = {};  // the scanner's name, as the log lines give it
    CategoryText en = {};
    CategoryText zh = {};
    LocationScanner location_scan = {};
    // Runs instead of location_scan, which it may read; null: location_scan is the scanner.
    CategoryScanner custom_scan = nullptr;
};

// Every row, in the fixed order of the categories.
const std::array<CategoryRow, kCategoryCount>& category_rows();
inline const CategoryRow& category_row(Category category) {
    return category_rows()[index_of(category)];
}

// The category of a key; nullopt for a text that is no category key.
std::optional<Category> category_of(std::string_view key);

// Runs the category's scanner into its list of `results`.
void scan_category(const EngineContext& context, Category category, ScanResults& results);

// The rows by kind, each kind in a file of its own and in any order; category_rows() puts
// them in place, and a category without its one row ends the program at its start.
std::vector<CategoryRow> system_category_rows();
std::vector<CategoryRow> profile_category_rows();

}  // namespace tesvane
