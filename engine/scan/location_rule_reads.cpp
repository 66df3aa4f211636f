// The reads of each kind of location: a folder's total, its files one by one, a file or folder
// named by its path, and the names a wildcard matches.
#include <algorithm>
#include <iterator>

#include "tesvane/engine_log.h"
#include "tesvane/folder_walk.h"
#include "tesvane/location_rules.h"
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

void LocationScan::aggregate(OpenFolder folder) {
    std::string path = folder.path();
    // The path is copied first because the folder is moved into the total. A folder with no
    // counted bytes adds no item.
    const TreeTotal total = total_of_tree(
        std::move(folder), [this](const OpenFolder& open) { return list(open); }, older_than_);
    if (total.bytes > 0) {
        ScanItem item{.path = std::move(path),
                      .size = total.bytes,
                      .type = std::string(key_),
                      .older_than = older_than_};
        // The file count is only filled in for scanners that ask for it.
        if (scanner_.count_files) {
            item.file_count = total.files;
        }
        items_.push_back(std::move(item));
    }
}

// With an admission, the suffix filter and passes_filters are not applied. The cutoff is checked
// here instead, and admit decides on a prepared ScanItem. Without one, files go through the
// filters and append.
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
            // Unreadable files are logged only when the scanner asks for it. Every other file that
            // is not counted is skipped without a word.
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
    // The parent of a drive's root is the root itself, so a whole drive is never read as one
    // location.
    if (!canonical || *canonical == platform::parent_path_text(*canonical)) {
        return;  // no path on a drive, or a drive's root
    }
    const auto parent = open_location(platform::parent_path_text(*canonical));
    if (!parent) {
        return;
    }
    // Named as the location spells it, whatever letter case the disk has.
    const auto name = parent->spelling_of(file_name_of(*canonical));
    // A missing name means there is nothing to report. Any other error from spelling_of goes on as
    // the status and is thrown as OsFailure.
    if (!name && name.error().kind == ErrorKind::not_found) {
        return;
    }
    const auto status = name ? parent->entry_status(name.value())
                             : platform::Result<platform::EntryStatus>(name.error());
    if (!status) {
        throw OsFailure(status.error());
    }
    // A link is reported as not contained and never followed.
    if (status.value().is_link) {
        warn_not_contained(path, OsError{ErrorKind::not_contained, "a link, not followed"});
    } else if (status.value().type == FileType::file) {
        FileFacts facts{path, file_name_of(path), status.value().size, status.value().last_write};
        // An empty file adds no item.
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
        // Any OsFailure thrown in this loop ends the whole pattern: later matches are not looked
        // at, and one warning is logged.
        for (const DirEntry& entry : listing.value()) {
            if (!wildcard_match(name_pattern, entry.name)) {
                continue;
            }
            const std::string match = join_path(folder, entry.name);
            FileFacts facts{match, entry.name, entry.size, entry.last_write};
            // A file entry whose status could not be read is warned about and skipped when the
            // error is expected. Any other error is thrown.
            if (entry.status_error && entry.type == FileType::file) {
                if (!is_expected(*entry.status_error)) {
                    throw OsFailure(*entry.status_error);
                }
                engine_log::warning(std::string(scanner_.match_warning) + " " + match + ": " +
                                    entry.status_error->description);
                continue;
            }
            // Only non-empty regular files that are not links, that the safety policy allows and
            // that pass the filters are added.
            if (entry.type == FileType::file && !entry.is_link && !entry.status_error &&
                context_.safety.allows(match) && entry.size > 0 && passes_filters(facts)) {
                append(std::move(facts));
            }
        }
    } catch (const OsFailure& failure) {
        engine_log::warning("处理通配符模式时出错 " + pattern + ": " + failure.error().description);
    }
}

// Unlike wildcard, nothing is logged: a listing that fails gives no matches, and entries need only
// be counted and older than the cutoff. passes_filters is not applied.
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
