// How scanners turn locations into scan items. A table-driven scanner is data
// (LocationScanner): its locations each with a rule, its filters and its warning texts. A
// LocationScan runs one for a category; the scanners with logic of their own use its building
// blocks.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tesvane/age_cutoff.h"
#include "tesvane/category.h"
#include "tesvane/engine_context.h"
#include "tesvane/excluded_tree.h"
#include "tesvane/folder_walk.h"
#include "tesvane/keep_list.h"
#include "tesvane/local_time.h"
#include "tesvane/location_text.h"
#include "tesvane/platform/open_folder.h"
#include "tesvane/platform/platform.h"
#include "tesvane/scan_results.h"

namespace tesvane {

enum class LocationRule {
    aggregate,          // one item for the location: the total size of the files beneath it
    per_file,           // one item per file beneath the location
    file_or_aggregate,  // a single file, or else a folder by the aggregate rule
    file_or_per_file,   // a single file, or else a folder by the per-file rule
    file_only,          // a single file; anything else yields nothing
    wildcard,           // a pattern in its last component, expanded in one folder
    folder_wildcard,    // a folder location, with `name_pattern` expanded inside it
};

struct Location {
    std::string_view text;  // may hold {TEMP}, {LOCALAPPDATA}, {APPDATA}, {USERNAME}, {HOME}
    LocationRule rule = LocationRule::aggregate;
    std::string_view name_pattern = {};  // folder_wildcard only
};

// Names ending in one of the suffixes, letter case as listed.
struct SuffixFilter {
    std::vector<std::string_view> suffixes;
    bool matches(std::string_view name) const;
};

enum class AgeTest {
    none,
    older_than_cutoff,   // modified before the scanner's start time less 30 days
    over_30_whole_days,  // more than 30 whole days between modification and now
};

struct LocationScanner {
    std::vector<Location> locations = {};
    std::optional<SuffixFilter> suffix_filter = std::nullopt;
    AgeTest age_test = AgeTest::none;
    // Logged when a location fails with access denied or not found outside the walk: the
    // text, the location, ": " and the description; with location_warning_has_path false the
    // description follows the text directly.
    std::string_view location_warning = {};
    bool location_warning_has_path = true;
    std::string_view match_warning = {};  // per wildcard match, with the match's path
    bool warn_unreadable_files = false;   // "无法访问文件" for each file that cannot be read
    bool safe_path_test = true;           // false: the location test is existence only
    bool count_files = false;             // aggregate items carry file_count
};

// Facts about one counted file, handed to an admission test.
struct FileFacts {
    std::string path;
    std::string_view name;
    std::uint64_t size = 0;
    platform::FileTime last_write{};
};

// Decides whether a file is listed, and may fill the item's extra fields.
using FileAdmission = std::function<bool(const FileFacts& file, ScanItem& item)>;

// What the listing says of a file candidate: a regular file with its size and time, anything
// else (a link too, whatever it leads to: it is never an item and counts for nothing), or a
// file whose metadata could not be read (access denied or not found). Any other failure to
// read it is thrown as OsFailure.
enum class Examination { counted, not_counted, unreadable };
Examination examine(const platform::DirEntry& entry);

// The files beneath a folder that examine counts: their number and total size. Folders that
// cannot be listed are left out; an unexpected failure is thrown as OsFailure. With a cutoff,
// only the files last written before it count. The tree is read on several threads at once:
// `list` must be thread-safe.
struct TreeTotal {
    std::uint64_t bytes = 0;
    std::uint64_t files = 0;
};
TreeTotal total_of_tree(platform::OpenFolder root, const ListFolder& list = nullptr,
                        AgeCutoff older_than = kNoAgeCutoff);

// One run of one scanner: its start time, its output list and its messages.
class LocationScan {
  public:
    // With `shared`, the folders it lists are also kept for the large-file scanner; with
    // `monitor`, each folder it lists reports the items so far and stops a cancelled scan.
    // `items` is the category's own list. With a cutoff, only files last written before it
    // are measured, and the items carry it.
    LocationScan(const EngineContext& context, Category category, const LocationScanner& scanner,
                 std::vector<ScanItem>& items, SharedListings* shared = nullptr,
                 ScanMonitor* monitor = nullptr, AgeCutoff older_than = kNoAgeCutoff);

    // Reads every location of the row by its rule; with `pool`, side by side on its idle
    // threads. The items come in the order of the locations either way.
    void run(ScanPool* pool = nullptr);

    // When shared, tells the large-file walk that this scan is going to read the folder tree
    // at `path`, so that what the walk lists there first is kept for it.
    void expect_tree(const std::string& path) const;
    // expect_tree for each location of the row that is a folder tree.
    void expect_trees() const;

    std::string expand(std::string_view text) const;
    // Lies outside the backup store and the user's keep list and (unless the row says
    // existence only) the safety policy allows it.
    bool passes_location_test(const std::string& path) const;

    // The folder at a location, opened as a clean opens it: beneath drive C:, through no link
    // or junction and onto no other file system. Nothing when it is not there or cannot be
    // opened, or for a text that is no path on a drive; one warning when the location lies on
    // another drive, or is (or lies beneath) a link, junction or mount point.
    std::optional<platform::OpenFolder> open_location(const std::string& path) const;

    // Reads one expanded location by `rule` after the location test, logging the location
    // warning when it fails with access denied or not found. Files of the per-file rule are
    // admitted by `admit` when given, else by the row's filters.
    void read(const std::string& path, LocationRule rule, const FileAdmission& admit = nullptr,
              std::string_view name_pattern = {});

    // The row's filters: suffix, then age, then the age rule's cutoff.
    bool passes_filters(const FileFacts& file) const;
    // Modified before the start time less 30 days, both as local wall-clock times.
    bool older_than_cutoff(platform::FileTime last_write) const;
    void warn_location(const std::string& path, const platform::OsError& error) const;

    // Lists one folder, keeping the listing for the large-file scanner when shared. The
    // backup store is left out: a folder in it lists as empty, and its parent's listing
    // lacks it.
    platform::Result<std::vector<platform::DirEntry>> list(
        const platform::OpenFolder& folder) const;

    // The backup folder and everything beneath it, which no scanner reads.
    const ExcludedTree& backup_store() const { return backup_store_; }

    // Lists `folder` with `list` as every scanner sees it: without the backup store (see
    // ExcludedTree::list) and without what the user keeps, so that no walk enters a kept
    // folder, lists a kept file or counts either in a folder's size.
    template <typename List>
    platform::Result<std::vector<platform::DirEntry>> fenced_list(
        const platform::OpenFolder& folder, List&& list) const {
        auto listing =
            backup_store_.list(folder.path(), [&](const std::string&) { return list(folder); });
        if (listing) {
            leave_out_kept(keep_, folder.path(), listing.value());
        }
        return listing;
    }

  private:
    // The same scan, for one location whose items go to `items`.
    LocationScan(const LocationScan& whole, std::vector<ScanItem>& items);

    void walk(platform::OpenFolder root, const FolderVisitor& visit) const;
    void aggregate(platform::OpenFolder folder);
    void per_file(platform::OpenFolder folder, const FileAdmission& admit);
    void file_or_folder(const std::string& path, LocationRule rule);
    void wildcard(const std::string& pattern);
    void folder_wildcard(const platform::OpenFolder& folder, std::string_view name_pattern);
    void warn_not_contained(const std::string& path, const platform::OsError& error) const;
    void append(FileFacts&& file);       // takes the path
    void reserve_for(std::size_t more);  // room for `more` items

    const EngineContext& context_;
    const LocationScanner& scanner_;
    std::vector<ScanItem>& items_;  // the scanner's own category list; not owned
    SharedListings* shared_;        // not owned; may be null
    ScanMonitor* monitor_;          // not owned; may be null
    Category category_;
    std::string_view key_;       // the category's, the items' type
    WallClock cutoff_;           // the start time, read once, less 30 days
    AgeCutoff older_than_;       // the age rule's, kNoAgeCutoff without one
    ExcludedTree backup_store_;  // the context's backup folder, folded once
    const KeepList& keep_;       // the context's; not owned
};

}  // namespace tesvane
