/*
 * Reads one category's locations, expands them with the environment, and adds a ScanItem for each
 * total or file found to a list the caller owns. run gives each location to read, and read picks
 * the method for the location's rule: aggregate totals a folder tree into one item, per_file adds
 * each file, wildcard and folder_wildcard match names in one folder, and file_or_folder handles a
 * path that may be a file or a folder. Every part of a scan shares the scanner, the shared
 * listings, the monitor and one cutoff_. Expected OS failures become warnings; any other failure
 * reaches the caller.
 */
#include "tesvane/location_rules.h"

#include <algorithm>
#include <exception>
#include <iterator>

#include "scan_monitor.h"
#include "scan_pool.h"
#include "shared_listings.h"
#include "tesvane/engine_log.h"
#include "tesvane/folder_walk.h"
#include "tesvane/path_text.h"
#include "wildcard.h"

namespace tesvane {

using platform::DirEntry;
using platform::ErrorKind;
using platform::FileType;
using platform::is_expected;
using platform::OpenFolder;
using platform::OsError;
using platform::OsFailure;

namespace {

// Used only to build the 30-day span subtracted from the start time.
constexpr auto kDay = std::chrono::hours(24);

}  // namespace

// Compares exactly, so letter case counts; with no suffixes listed, no name matches.
bool SuffixFilter::matches(std::string_view name) const {
    return std::any_of(suffixes.begin(), suffixes.end(),
                       [&](std::string_view suffix) { return name.ends_with(suffix); });
}

// items must outlive the scan, since items_ only refers to it; cutoff_ is the local wall-clock
// start time less 30 days.
LocationScan::LocationScan(const EngineContext& context, Category category,
                           const LocationScanner& scanner, std::vector<ScanItem>& items,
                           SharedListings* shared, ScanMonitor* monitor, AgeCutoff older_than)
    : context_(context),
      scanner_(scanner),
      items_(items),
      shared_(shared),
      monitor_(monitor),
      category_(category),
      key_(category_key(category)),
      cutoff_(local_wall_clock(context.now()) - std::chrono::duration_cast<WallClock>(30 * kDay)),
      older_than_(older_than),
      backup_store_(context.backup_dir),
      keep_(context.keep) {}

// Builds the part that reads one location into its own list and shares everything else with whole;
// the delegated constructor reads now() again, which is why cutoff_ is then overwritten.
LocationScan::LocationScan(const LocationScan& whole, std::vector<ScanItem>& items)
    : LocationScan(whole.context_, whole.category_, whole.scanner_, items, whole.shared_,
                   whole.monitor_, whole.older_than_) {
    cutoff_ = whole.cutoff_;  // one start time for the whole scan
}

// Announces in advance the trees that will be read; wildcard, file_only and folder_wildcard
// locations are not announced.
void LocationScan::expect_trees() const {
    for (const Location& location : scanner_.locations) {
        if (location.rule != LocationRule::wildcard && location.rule != LocationRule::file_only &&
            location.rule != LocationRule::folder_wildcard) {
            expect_tree(expand(location.text));
        }
    }
}

void LocationScan::reserve_for(std::size_t more) {
    // A folder of tens of thousands of files would otherwise leave the list twice the size it
    // needs, after holding both sizes at once while it grew; growth stays geometric.
    if (items_.capacity() - items_.size() < more) {
        // With size and capacity both 1000, adding 10 reserves 1500, and adding 5000 reserves
        // 6000.
        items_.reserve(std::max(items_.size() + more, items_.capacity() + items_.capacity() / 2));
    }
}

void LocationScan::run(ScanPool* pool) {
    const std::vector<Location>& locations = scanner_.locations;
    expect_trees();
    // With a pool the first location's items go straight to the list, the others' to lists of
    // their own, joined in order; what follows a location that failed is left out, as one
    // after another it would not have been read.
    std::vector<std::vector<ScanItem>> later(locations.size());
    std::vector<std::exception_ptr> failures(locations.size());
    const auto read_one = [&](std::size_t index) {
        try {
            // Only the part for index 0 touches items_; every other part fills its own later
            // entry, so parts can run at once.
            LocationScan part(*this, index == 0 ? items_ : later[index]);
            part.read(expand(locations[index].text), locations[index].rule, nullptr,
                      locations[index].name_pattern);
        } catch (...) {
            failures[index] = std::current_exception();
        }
    };
    if (pool != nullptr) {
        pool->share(locations.size(), read_one);
    }
    // Without a pool each location is read just before its items are joined, so a failure stops
    // the reading of the locations after it.
    for (std::size_t index = 0; index < locations.size(); ++index) {
        if (pool == nullptr) {
            read_one(index);
        }
        // Items a location added before it failed are kept, and the rethrow then drops every later
        // location.
        reserve_for(later[index].size());
        std::move(later[index].begin(), later[index].end(), std::back_inserter(items_));
        if (failures[index]) {
            std::rethrow_exception(failures[index]);
        }
    }
}

// Braced placeholders such as {APPDATA} are replaced from context_.environment.
std::string LocationScan::expand(std::string_view text) const {
    return expand_location(text, context_.environment);
}

// Does nothing without shared listings or when the path is not a drive path.
void LocationScan::expect_tree(const std::string& path) const {
    const std::optional<std::string> canonical = canonical_drive_path(path);
    if (shared_ != nullptr && canonical) {
        shared_->expect(*canonical);
    }
}

// Rejects a path inside the backup store or one the keep list holds, and, when the scanner asks
// for it, one the safety rules do not allow. A path that is not a drive path is never treated as
// kept, and nothing is made canonical while the keep list is empty.
bool LocationScan::passes_location_test(const std::string& path) const {
    const auto kept = [this](const std::string& location) {
        const auto canonical = keep_.empty() ? std::nullopt : canonical_drive_path(location);
        return canonical && keep_.keeps(*canonical);
    };
    return !backup_store_.contains(path) && !kept(path) &&
           (!scanner_.safe_path_test || context_.safety.allows(path));
}

// Only paths on drive C are opened; a not_contained error is reported with a warning, and any
// other open error gives nothing without a warning.
std::optional<OpenFolder> LocationScan::open_location(const std::string& path) const {
    const std::optional<std::string> canonical = canonical_drive_path(path);
    if (!canonical) {
        return std::nullopt;  // relative texts, from variables that are unset, are never read
    }
    if (canonical->front() != 'C') {
        engine_log::warning("跳过C盘以外的位置 " + path);
        return std::nullopt;
    }
    auto folder = OpenFolder::open_beneath_drive(*canonical);
    if (!folder) {
        if (folder.error().kind == ErrorKind::not_contained) {
            warn_not_contained(path, folder.error());
        }
        return std::nullopt;
    }
    return std::move(folder.value());
}

void LocationScan::warn_not_contained(const std::string& path, const OsError& error) const {
    engine_log::warning("跳过链接或挂载点上的位置 " + path + ": " + error.description);
}

// Checks, in order, the suffix, the requested older_than_ age, and then the scanner's own age
// test.
bool LocationScan::passes_filters(const FileFacts& file) const {
    if (scanner_.suffix_filter && !scanner_.suffix_filter->matches(file.name)) {
        return false;
    }
    if (!before_cutoff(file.last_write, older_than_)) {
        return false;
    }
    switch (scanner_.age_test) {
        case AgeTest::none:
            return true;
        case AgeTest::older_than_cutoff:
            return older_than_cutoff(file.last_write);
        case AgeTest::over_30_whole_days: {
            const WallClock age =
                local_wall_clock(context_.now()) - local_wall_clock(file.last_write);
            // Whole days are counted, so an age of 30 days and 23 hours gives 30 and fails, while
            // 31 days passes.
            return std::chrono::floor<std::chrono::days>(age).count() > 30;
        }
    }
    // Reached only for a value outside the listed AgeTest cases.
    return false;
}

// Strictly before: a file last written exactly at the cutoff is not older.
bool LocationScan::older_than_cutoff(platform::FileTime last_write) const {
    return local_wall_clock(last_write) < cutoff_;
}

void LocationScan::warn_location(const std::string& path, const OsError& error) const {
    if (scanner_.location_warning_has_path) {
        engine_log::warning(std::string(scanner_.location_warning) + " " + path + ": " +
                            error.description);
    } else {
        engine_log::warning(std::string(scanner_.location_warning) + error.description);
    }
}

// Both paths list through the shared listings when there are any. With a monitor, progress is
// reported before the listing, and the listing can be cut short by the cancel flag.
platform::Result<std::vector<DirEntry>> LocationScan::list(const OpenFolder& folder) const {
    if (monitor_ == nullptr) {
        return fenced_list(folder, [this](const OpenFolder& unfenced) {
            return shared_ ? shared_->list_and_keep(unfenced) : unfenced.list();
        });
    }
    monitor_->folder_listed(index_of(category_), items_.size());
    const std::atomic<bool>* stop = monitor_->cancel_flag();
    auto listing = fenced_list(folder, [this, stop](const OpenFolder& unfenced) {
        return shared_ ? shared_->list_and_keep(unfenced, stop) : unfenced.list(stop);
    });
    monitor_->stop_if_cancelled();  // a listing cut short is no folder's contents
    return listing;
}

void LocationScan::walk(OpenFolder root, const FolderVisitor& visit) const {
    walk_folder(std::move(root), visit, nullptr,
                [this](const OpenFolder& folder) { return list(folder); });
}

// Expected OS failures from any rule end this location with a warning, and anything else is
// rethrown. admit is used only by per_file and name_pattern only by folder_wildcard.
void LocationScan::read(const std::string& path, LocationRule rule, const FileAdmission& admit,
                        std::string_view name_pattern) {
    try {
        if (rule == LocationRule::wildcard) {
            wildcard(path);  // a pattern is never tested as a path
            return;
        }
        if (!passes_location_test(path)) {
            return;
        }
        switch (rule) {
            case LocationRule::aggregate:
                if (auto folder = open_location(path)) {
                    aggregate(std::move(*folder));
                }
                return;
            case LocationRule::per_file:
                if (auto folder = open_location(path)) {
                    per_file(std::move(*folder), admit);
                }
                return;
            case LocationRule::folder_wildcard:
                if (auto folder = open_location(path)) {
                    folder_wildcard(*folder, name_pattern);
                }
                return;
            case LocationRule::file_or_aggregate:
            case LocationRule::file_or_per_file:
            case LocationRule::file_only:
                file_or_folder(path, rule);
                return;
            case LocationRule::wildcard:
                return;
        }
    } catch (const OsFailure& failure) {
        if (!is_expected(failure.error())) {
            throw;
        }
        warn_location(path, failure.error());
    }
}

// Each item is tagged with the category key and the requested age.
void LocationScan::append(FileFacts&& file) {
    items_.push_back(ScanItem{.path = std::move(file.path),
                              .size = file.size,
                              .type = std::string(key_),
                              .older_than = older_than_});
}

void LocationScan::aggregate(OpenFolder folder) {
    // The path is taken before folder is moved into total_of_tree.
    std::string path = folder.path();
    const TreeTotal total = total_of_tree(
        std::move(folder), [this](const OpenFolder& open) { return list(open); }, older_than_);
    // An empty tree, or one whose files are all filtered out, adds no item; file_count is filled
    // in only for scanners that count files.
    if (total.bytes > 0) {
        ScanItem item{.path = std::move(path),
                      .size = total.bytes,
                      .type = std::string(key_),
                      .older_than = older_than_};
        if (scanner_.count_files) {
            item.file_count = total.files;
        }
        items_.push_back(std::move(item));
    }
}

void LocationScan::per_file(OpenFolder folder, const FileAdmission& admit) {
    walk(std::move(folder), [&](const std::string& folder, std::vector<DirEntry>& files) {
        reserve_for(files.size());
        for (const DirEntry& file : files) {
            // The suffix is read from the name alone, before anything else.
            if (!admit && scanner_.suffix_filter && !scanner_.suffix_filter->matches(file.name)) {
                continue;
            }
            FileFacts facts{join_path(folder, file.name), file.name, file.size, file.last_write};
            const Examination examination = examine(file);
            // Only unreadable files can be reported, and only for scanners that ask; other files
            // that are not counted are skipped quietly.
            if (examination == Examination::unreadable) {
                if (scanner_.warn_unreadable_files) {
                    engine_log::warning("无法访问文件 " + facts.path + ": " +
                                        file.status_error->description);
                }
                continue;
            }
            if (examination != Examination::counted) {
                continue;
            }
            // With admit, only the older_than_ test applies before it; admit may change the item
            // before accepting it.
            if (admit) {
                if (!before_cutoff(file.last_write, older_than_)) {
                    continue;
                }
                ScanItem item{.path = facts.path,
                              .size = file.size,
                              .type = std::string(key_),
                              .older_than = older_than_};
                if (admit(facts, item)) {
                    items_.push_back(std::move(item));
                }
            } else if (passes_filters(facts)) {
                append(std::move(facts));
            }
        }
    });
}

void LocationScan::file_or_folder(const std::string& path, LocationRule rule) {
    const std::optional<std::string> canonical = canonical_drive_path(path);
    // The parent of a drive root is the root itself.
    if (!canonical || *canonical == platform::parent_path_text(*canonical)) {
        return;  // no path on a drive, or a drive's root
    }
    // The entry's status is read inside the opened parent, so its name is looked up within that
    // folder alone.
    const auto parent = open_location(platform::parent_path_text(*canonical));
    if (!parent) {
        return;
    }
    // Named as the location spells it, whatever letter case the disk has.
    const auto name = parent->spelling_of(file_name_of(*canonical));
    // A missing entry gives nothing; any other lookup error becomes an OsFailure, which read
    // handles like other failures.
    if (!name && name.error().kind == ErrorKind::not_found) {
        return;
    }
    const auto status = name ? parent->entry_status(name.value())
                             : platform::Result<platform::EntryStatus>(name.error());
    if (!status) {
        throw OsFailure(status.error());
    }
    if (status.value().is_link) {
        warn_not_contained(path, OsError{ErrorKind::not_contained, "a link, not followed"});
    } else if (status.value().type == FileType::file) {
        FileFacts facts{path, file_name_of(path), status.value().size, status.value().last_write};
        // Empty files are never added.
        if (facts.size > 0 && passes_filters(facts)) {
            append(std::move(facts));
        }
    } else if (status.value().type == FileType::directory && rule != LocationRule::file_only) {
        auto folder = open_location(*canonical);
        if (folder && rule == LocationRule::file_or_aggregate) {
            aggregate(std::move(*folder));
        } else if (folder) {
            per_file(std::move(*folder), nullptr);
        }
    }
}

void LocationScan::wildcard(const std::string& pattern) {
    // Only the last component is a pattern; the folder before it is used as it stands.
    const std::string folder(parent_of(pattern));
    const std::string_view name_pattern = file_name_of(pattern);
    // A folder that does not exist or cannot be listed gives no matches.
    const auto opened = open_location(folder);
    if (!opened) {
        return;
    }
    const auto listing = list(*opened);
    if (!listing) {
        return;
    }
    try {
        for (const DirEntry& entry : listing.value()) {
            if (!wildcard_match(name_pattern, entry.name)) {
                continue;
            }
            const std::string match = join_path(folder, entry.name);
            FileFacts facts{match, entry.name, entry.size, entry.last_write};
            // An unexpected status error ends the whole pattern with one warning, through the
            // catch below; an expected one skips only that entry.
            if (entry.status_error && entry.type == FileType::file) {
                if (!is_expected(*entry.status_error)) {
                    throw OsFailure(*entry.status_error);
                }
                engine_log::warning(std::string(scanner_.match_warning) + " " + match + ": " +
                                    entry.status_error->description);
                continue;
            }
            // Safety is checked here for every match, whatever the scanner's safe_path_test says.
            if (entry.type == FileType::file && !entry.is_link && !entry.status_error &&
                context_.safety.allows(match) && entry.size > 0 && passes_filters(facts)) {
                append(std::move(facts));
            }
        }
    } catch (const OsFailure& failure) {
        engine_log::warning("处理通配符模式时出错 " + pattern + ": " + failure.error().description);
    }
}

// Reads only this one folder, not its subfolders. Matches need only be counted and old enough,
// because neither the suffix filter nor the scanner's age test is applied.
void LocationScan::folder_wildcard(const OpenFolder& folder, std::string_view name_pattern) {
    auto listing = list(folder);
    if (!listing) {
        return;
    }
    for (const DirEntry& entry : listing.value()) {
        if (wildcard_match(name_pattern, entry.name) && examine(entry) == Examination::counted &&
            before_cutoff(entry.last_write, older_than_)) {
            append(FileFacts{join_path(folder.path(), entry.name), entry.name, entry.size,
                             entry.last_write});
        }
    }
}

}  // namespace tesvane
