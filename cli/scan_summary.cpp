/*
 * Builds the scan summary text: each category index that has items gets a line with its item count
 * and its item sizes summed by saturating addition, and a last "total" line pairs the summed item
 * counts with distinct_total(results).
 */
#include "scan_summary.h"

#include <cstdio>

#include "tesvane/distinct_sizes.h"
#include "tesvane/saturating.h"
#include "tesvane/size_text.h"

namespace tesvane::cli {

namespace {

std::string summary_line(std::string_view label, std::size_t count, std::uint64_t bytes) {
    // The label goes in through a precision, so a string_view need not end in a null; snprintf
    // cuts any line longer than 127 characters.
    char line[128];
    std::snprintf(line, sizeof line, "%-18.*s %8zu  %s\n", static_cast<int>(label.size()),
                  label.data(), count, format_size(static_cast<double>(bytes)).c_str());
    return line;
}

}  // namespace

std::string scan_summary(const ScanResults& results) {
    std::string summary;
    std::size_t total_items = 0;
    for (std::size_t index = 0; index < CATEGORY_KEYS.size(); ++index) {
        const auto& items = results.list(index);
        if (items.empty()) {
            continue;
        }
        std::uint64_t bytes = 0;
        for (const ScanItem& item : items) {
            bytes = saturating_add(bytes, item.size);
        }
        summary += summary_line(CATEGORY_KEYS[index], items.size(), bytes);
        total_items += items.size();
    }
    // Categories overlap; the total is what a clean of everything frees, each byte once.
    return summary + summary_line("total", total_items, distinct_total(results));
}

}  // namespace tesvane::cli
