// The records a scan produces: scan items, the 33 category keys in their fixed order, and
// the scan results that always hold one list per category in that order.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tesvane/age_cutoff.h"
#include "tesvane/age_rules.h"
#include "tesvane/category.h"
#include "tesvane/optional_text.h"

namespace tesvane {

class ScanMonitor;
class ScanPool;
class SharedListings;

// One cleanable file or folder. The optional fields belong to single categories; the texts
// among them take one pointer each, so that an item is about 120 bytes on 64-bit builds
// (216 with std::optional<std::string>), which a window holding a million items feels.
struct ScanItem {
    std::string path{};
    std::uint64_t size = 0;  // bytes: a file's size, or the counted files beneath a folder
    std::string type{};      // the key of the category that holds the item
    // Measured with an age rule: only what was last written (the recycle bin: deleted) before
    // this time counts, and only that goes in the clean. kNoAgeCutoff: everything.
    AgeCutoff older_than = kNoAgeCutoff;

    std::optional<std::uint64_t> file_count{};  // downloads
    OptionalText subtype{};                     // installer_cache
    OptionalText modified{};                    // large_files: "%Y-%m-%d %H:%M:%S", local time
    OptionalText extension{};                   // large_files: lower case, dot included

    bool operator==(const ScanItem&) const = default;
};

// The keys of the categories in their fixed order (category.h), from the category table.
const std::array<std::string_view, kCategoryCount>& category_keys();
inline const std::array<std::string_view, kCategoryCount>& CATEGORY_KEYS = category_keys();

inline std::string_view category_key(Category category) {
    return CATEGORY_KEYS[index_of(category)];
}

// The position of a key in the fixed order; nullopt for a text that is no category key.
std::optional<std::size_t> category_index(std::string_view key);

// A list of scan items for every category key. The set of keys never changes, so lists of
// different categories can be filled from different threads without a lock.
class ScanResults {
  public:
    // Throws std::out_of_range for a text that is no category key.
    std::vector<ScanItem>& operator[](std::string_view key);
    const std::vector<ScanItem>& operator[](std::string_view key) const;

    std::vector<ScanItem>& list(std::size_t index) { return lists_[index]; }
    const std::vector<ScanItem>& list(std::size_t index) const { return lists_[index]; }
    std::vector<ScanItem>& list(Category category) { return lists_[index_of(category)]; }
    const std::vector<ScanItem>& list(Category category) const {
        return lists_[index_of(category)];
    }

    std::size_t total_items() const;

    // The cutoff each category's list was measured with; kNoAgeCutoff for those without a
    // rule. Set before the scanners run, from the scan's rules and its start time.
    AgeCutoff age_cutoff(Category category) const { return cutoffs_[index_of(category)]; }
    void set_age_rules(const AgeRules& rules, std::chrono::system_clock::time_point now);

    // While a scan that runs the large-file scanner fills these lists, the listings its other
    // scanners hand on to that scanner; null otherwise. Not owned.
    SharedListings* shared_listings() const { return shared_listings_; }
    void set_shared_listings(SharedListings* listings) { shared_listings_ = listings; }

    // While a scan fills these lists, what its walks report to and stop by; null otherwise, and
    // then nothing is reported or stopped. Not owned.
    ScanMonitor* monitor() const { return monitor_; }
    void set_monitor(ScanMonitor* monitor) { monitor_ = monitor; }

    // While a scan fills these lists, the pool its scanners run on, to which they can hand
    // pieces of their work; null otherwise, and then they do all of it themselves. Not owned.
    ScanPool* pool() const { return pool_; }
    void set_pool(ScanPool* pool) { pool_ = pool; }

  private:
    std::array<std::vector<ScanItem>, kCategoryCount> lists_;
    std::array<AgeCutoff, kCategoryCount> cutoffs_{};
    SharedListings* shared_listings_ = nullptr;
    ScanMonitor* monitor_ = nullptr;
    ScanPool* pool_ = nullptr;
};

}  // namespace tesvane
