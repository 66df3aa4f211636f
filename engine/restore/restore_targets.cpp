// The folders a restore writes into, the temporary names it writes under, and the check
// that what it reports restored is where it says.
#include "restore_targets.h"

#include <algorithm>
#include <cstdint>

#include "tesvane/path_text.h"

namespace tesvane {

using platform::ErrorKind;
using platform::OpenFolder;
using platform::OsError;
using platform::Result;

// The same name always gives the same temporary name, of fixed length: the 17-character prefix, 16
// digits and ".part".
std::string restore_temporary_name(std::string_view name) {
    // FNV-1a: a fixed-length name that fits wherever the target's name fits.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char byte : name) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
    }
    // Sixteen lowercase hex digits, written by hand: this is made for every file restored.
    std::string text = ".tesvane-restore-0000000000000000.part";
    constexpr std::size_t kDigitsEnd = 17 + 16;
    // Digits are written from the right, lowest four bits first; sixteen shifts of four cover all
    // 64 bits of the hash.
    for (std::size_t at = kDigitsEnd; at > 17; hash >>= 4) {
        text[--at] = "0123456789abcdef"[hash & 0xF];
    }
    return text;
}

bool is_restore_temporary_name(std::string_view name) {
    constexpr std::string_view prefix = ".tesvane-restore-";
    // Comparing the first prefix-length characters with ends_with_ignoring_case amounts to a whole
    // match ignoring case.
    return name.size() >= prefix.size() &&
           ends_with_ignoring_case(name.substr(0, prefix.size()), prefix) &&
           ends_with_ignoring_case(name, ".part");
}

// The last dot splits off the extension: "a.tar.gz", 3 gives "a.tar (restored 3).gz"; a dot at
// index 0 is no extension, so ".profile", 2 gives ".profile (restored 2)".
std::string beside_name(std::string_view name, int number) {
    const std::size_t dot = name.rfind('.');
    const bool has_extension = dot != std::string_view::npos && dot > 0;
    const std::string_view stem = has_extension ? name.substr(0, dot) : name;
    const std::string_view extension = has_extension ? name.substr(dot) : "";
    const std::string mark =
        number == 1 ? " (restored)" : " (restored " + std::to_string(number) + ")";
    return std::string(stem) + mark + std::string(extension);
}

Result<const OpenFolder*> TargetFolders::at(const std::string& path) {
    // A folder kept by spelling_in without creation and found missing is kept again with creation;
    // one kept with creation stays as it is, so in a simulation a missing folder gives nullptr
    // again without another attempt.
    if (path != cached_path_ || (!cached_ && !cached_created_)) {
        if (auto kept = keep(path, true); !kept) {
            return kept.error();
        }
    }
    return cached_.get();
}

std::optional<std::string> TargetFolders::spelling_in(const std::string& path,
                                                      const std::string& name) {
    // The listing of the kept folder is reused when the path is the same; otherwise the folder is
    // only opened, never created.
    if (path != cached_path_ && !keep(path, false)) {
        return std::nullopt;
    }
    const auto match = names_.find(lower_ascii(name));
    if (match == names_.end()) {
        return std::nullopt;
    }
    // A folder that tells letter case apart may hold the name as written beside another
    // spelling: the one as written is the entry the name names.
    return alternates_.contains(name) ? name : match->second;
}

bool TargetFolders::taken(std::string_view name) const {
    return names_.contains(lower_ascii(name));
}

// The first spelling of a folded name stays in names_, and any other goes to alternates_: "A.txt"
// then "a.txt" leaves "a.txt" -> "A.txt" and "a.txt" among the alternates.
void TargetFolders::add(const std::string& name) {
    if (const auto [entry, added] = names_.emplace(lower_ascii(name), name);
        !added && entry->second != name) {
        alternates_.insert(name);
    }
}

Result<void> TargetFolders::keep(const std::string& path, bool create) {
    // Clearing first means a failed keep leaves no path kept, so the next call opens the folder
    // again.
    cached_path_.clear();
    cached_.reset();
    names_.clear();
    alternates_.clear();
    Result<std::optional<OpenFolder>> opened = std::optional<OpenFolder>();
    if (create) {
        opened = open_or_create(path);
    } else if (auto existing = OpenFolder::open_beneath_drive(path)) {
        opened = std::optional(std::move(existing.value()));
    } else if (existing.error().kind != ErrorKind::not_found) {
        return existing.error();
    }
    if (!opened) {
        return opened.error();
    }
    if (opened.value()) {
        auto listed = opened.value()->list_names();
        if (!listed) {
            return listed.error();
        }
        names_.reserve(listed.value().size());
        for (const std::string& name : listed.value()) {
            add(name);
        }
    }
    if (opened.value()) {
        // Shared so that held() keeps the folder open after another one is kept.
        cached_ = std::make_shared<OpenFolder>(std::move(*opened.value()));
    }
    cached_path_ = path;
    cached_created_ = create;
    return {};
}

Result<std::optional<OpenFolder>> TargetFolders::open_or_create(const std::string& path) {
    auto opened = OpenFolder::open_beneath_drive(path);
    if (opened || opened.error().kind != ErrorKind::not_found) {
        if (!opened) {
            return opened.error();
        }
        return std::optional(std::move(opened.value()));
    }
    // Names are gathered deepest first: for C:\a\b\c where only C:\a exists, missing becomes "c",
    // "b" and existing stops at C:\a.
    std::vector<std::string> missing{std::string(file_name_of(path))};
    std::string existing = platform::parent_path_text(path);
    for (;;) {
        opened = OpenFolder::open_beneath_drive(existing);
        if (opened) {
            break;
        }
        // Climbing stops at a path of three characters or fewer, returning its error.
        if (opened.error().kind != ErrorKind::not_found || existing.size() <= 3) {
            return opened.error();
        }
        missing.emplace_back(file_name_of(existing));
        existing = platform::parent_path_text(existing);
    }
    OpenFolder folder = std::move(opened.value());
    // A file where a folder is missing is no folder to create.
    if (folder.entry_status(missing.back())) {
        return OsError{ErrorKind::other, "not a folder: " + folder.path_of(missing.back())};
    }
    // A simulation creates nothing, and at() then gives nullptr.
    if (simulate_) {
        return std::optional<OpenFolder>();
    }
    // The new names reach the disk with the first batch of files written into them, one flush
    // for the lot: until then no file in them has a name.
    for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
        auto made = folder.create_subfolder(*name, platform::NewFolderFlush::by_caller);
        if (!made) {
            return made.error();
        }
        // The new subfolder becomes the one to create in next; the folder it was made in is held
        // among the changed parents.
        auto parent = std::make_shared<OpenFolder>(std::exchange(folder, std::move(made.value())));
        changed_parents_.push_back(std::move(parent));
    }
    return std::optional(std::move(folder));
}

std::vector<std::size_t> displaced_files(std::vector<PlacedFile> placed) {
    // Grouping by path lets each folder be opened once; stable sorting keeps the order within a
    // folder.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const PlacedFile& a, const PlacedFile& b) { return a.folder < b.folder; });
    std::vector<std::size_t> displaced;
    std::string open_path;
    std::optional<OpenFolder> folder;
    for (const PlacedFile& file : placed) {
        if (file.folder != open_path) {
            open_path = file.folder;
            auto opened = OpenFolder::open_beneath_drive(file.folder);
            // A folder that fails to open stays empty, so each file recorded in it counts as
            // displaced.
            folder.reset();
            if (opened) {
                folder = std::move(opened.value());
            }
        }
        const auto identity =
            folder && folder->identity() == file.folder_identity
                ? folder->entry_identity(file.name)
                : Result<platform::FileIdentity>(OsError{ErrorKind::other, "moved"});
        if (!identity || !(identity.value() == file.identity)) {
            displaced.push_back(file.report_index);
        }
    }
    // Sorted back into report order, since the grouping by folder mixed them.
    std::sort(displaced.begin(), displaced.end());
    return displaced;
}

}  // namespace tesvane
