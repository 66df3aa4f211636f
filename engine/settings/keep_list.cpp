#include "tesvane/keep_list.h"

#include <algorithm>

#include "tesvane/checked_path.h"
#include "tesvane/path_key.h"
#include "tesvane/path_text.h"

namespace tesvane {

namespace {

bool ordered_before(std::string_view a, std::string_view b) {
    return compare_path_keys(a, b) < 0;
}

// A stream of a file ("x.iso:s", "x.iso::$DATA") is that file to Windows: the text before the
// first ":" past the drive's.
std::string_view without_stream(std::string_view path) {
    return path.substr(0, path.find(':', 2));
}

}  // namespace

std::optional<std::string> canonical_keep_path(std::string_view text) {
    const auto written = canonical_drive_path(text);
    if (!written) {
        return std::nullopt;
    }
    // A spelling the system reads as something else entirely (a device name) keeps the
    // written form: keeping too much is the safe side.
    const std::string spelled =
        canonical_drive_path(platform::system_full_path(*written)).value_or(*written);
    // Keeping a stream keeps its file, and the list says so.
    return std::string(without_stream(spelled));
}

std::optional<std::string> keep_entry_for(std::string_view text) {
    auto entry = canonical_keep_path(text);
    return entry && entry->front() == 'C' ? entry : std::nullopt;
}

bool names_kept_path(std::string_view entry, std::string_view text) {
    const std::string written = path_comparison_key(text);
    const std::string spelled = canonical_keep_path(text).value_or(written);
    if (same_path(entry, written) || same_path(entry, spelled)) {
        return true;
    }
    // An entry written by hand may spell its path in a way the system reads otherwise.
    const auto entry_spelled = canonical_keep_path(entry);
    return entry_spelled && same_path(*entry_spelled, spelled);
}

KeepList::KeepList(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        // Kept through a stream's name, the file is kept: a folder clean meets it by its name.
        if (auto canonical = canonical_drive_path(without_stream(path))) {
            paths_.push_back(std::move(*canonical));
        }
    }
    std::stable_sort(paths_.begin(), paths_.end(), ordered_before);
    const auto repeats = std::unique(
        paths_.begin(), paths_.end(),
        [](const std::string& a, const std::string& b) { return compare_path_keys(a, b) == 0; });
    paths_.erase(repeats, paths_.end());
}

bool KeepList::lists(std::string_view path) const {
    const auto found = std::lower_bound(paths_.begin(), paths_.end(), path, ordered_before);
    return found != paths_.end() && compare_path_keys(*found, path) == 0;
}

bool KeepList::keeps(std::string_view path) const {
    if (paths_.empty()) {
        return false;
    }
    // The path, then each folder above it up to the drive's root ("C:\").
    for (std::string_view candidate = without_stream(path);;) {
        if (lists(candidate)) {
            return true;
        }
        const std::size_t separator = candidate.find_last_of("\\/");
        if (candidate.size() <= 3 || separator == std::string_view::npos) {
            return false;
        }
        candidate = candidate.substr(0, separator == 2 ? 3 : separator);
    }
}

bool KeepList::keeps_beneath(std::string_view folder) const {
    // Everything beneath a folder sorts directly after it (compare_path_keys).
    auto next = std::upper_bound(paths_.begin(), paths_.end(), folder, ordered_before);
    return next != paths_.end() && path_key_covers(folder, *next);
}

bool leave_out_kept(const KeepList& keep, std::string_view folder,
                    std::vector<platform::DirEntry>& listing) {
    if (keep.empty() || listing.empty()) {
        return false;
    }
    const auto canonical = canonical_drive_path(folder);
    if (!canonical) {
        return false;
    }
    if (keep.keeps(*canonical)) {
        listing.clear();
        return true;
    }
    if (!keep.keeps_beneath(*canonical)) {
        return false;
    }
    const std::size_t before = listing.size();
    std::erase_if(listing, [&](const platform::DirEntry& entry) {
        // Canonical again: a name Windows would trim ("x.") is the kept "x".
        const auto path = canonical_drive_path(join_path(*canonical, entry.name));
        return path && keep.keeps(*path);
    });
    return listing.size() != before;
}

}  // namespace tesvane
