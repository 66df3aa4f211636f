// POSIX: the Wine prefix that stands for the Windows machine, and how Windows path texts
// map into it (drive letters, letter case, the host folders that stay outside).
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "posix_support.h"
#include "tesvane/platform/wine_prefix.h"

namespace tesvane::platform {

namespace posix {

std::string join_native(const std::string& folder, std::string_view name) {
    if (folder.empty()) {
        return std::string(name);
    }
    std::string joined = folder;
    if (joined.back() != '/') {
        joined += '/';
    }
    joined += name;
    return joined;
}

struct FolderIdentity {
    dev_t device;
    ino_t inode;
};

std::vector<FolderIdentity> identify_host_folders() {
    std::vector<FolderIdentity> identities;
    const std::array<const char*, 2> folders = {"/", std::getenv("HOME")};
    for (const char* folder : folders) {
        struct stat info;
        if (folder != nullptr && *folder != '\0' && ::stat(folder, &info) == 0) {
            identities.push_back({info.st_dev, info.st_ino});
        }
    }
    return identities;
}

// Wine links a profile's Downloads, Documents and other shell folders to the user's home
// when it finds no folder of their own, and drive z: to "/". Those two host folders are not
// part of the Windows machine: reached through any path text, they do not exist, so no scan
// lists and no clean empties a home folder or the whole file system.
bool is_host_folder(const struct stat& info) {
    static const std::vector<FolderIdentity> host_folders = identify_host_folders();
    if (!S_ISDIR(info.st_mode)) {
        return false;
    }
    return std::any_of(host_folders.begin(), host_folders.end(), [&](const FolderIdentity& host) {
        return host.device == info.st_dev && host.inode == info.st_ino;
    });
}

// A cheap first test from the "." entry's inode number, before any system call.
bool might_be_host_folder(ino_t inode) {
    static const std::vector<FolderIdentity> host_folders = identify_host_folders();
    return std::any_of(host_folders.begin(), host_folders.end(),
                       [&](const FolderIdentity& host) { return host.inode == inode; });
}

std::optional<std::string> find_ignoring_case(DIR* directory, std::string_view name) {
    if (directory == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> match;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view candidate = entry->d_name;
        if (candidate.size() == name.size() &&
            std::equal(candidate.begin(), candidate.end(), name.begin(),
                       [](char x, char y) { return ascii_lower(x) == ascii_lower(y); })) {
            match = std::string(candidate);
            break;
        }
    }
    ::closedir(directory);
    return match;
}

OsError host_folder_error() {
    return OsError{ErrorKind::not_found,
                   "a host folder (home or root), not part of the Wine drive"};
}

}  // namespace posix

using posix::ascii_lower;
using posix::join_native;

namespace {

std::string default_wine_prefix() {
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix != nullptr && *prefix != '\0') {
        return prefix;
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.wine";
}

std::string& prefix_storage() {
    static std::string prefix = default_wine_prefix();
    return prefix;
}

bool entry_exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.empty() ? "." : path.c_str(), &info) == 0;
}

std::optional<std::string> find_ignoring_case(const std::string& folder, std::string_view name) {
    return posix::find_ignoring_case(::opendir(folder.empty() ? "." : folder.c_str()), name);
}

// Spellings that differed from the folder on disk only in letter case ("C:\\Users" for
// ".../c:/users"), so that the many paths of a walk below them need no search each. An entry
// is only a guess: the caller checks that the result exists.
class CaseFoldings {
  public:
    static CaseFoldings& instance() {
        static CaseFoldings foldings;
        return foldings;
    }

    void remember(std::string spelled, std::string on_disk) {
        std::unique_lock lock(mutex_);
        foldings_[std::move(spelled)] = std::move(on_disk);
    }

    // The path with its longest known misspelled prefix replaced. There are few foldings
    // (a prefix's "Users" and "Windows"), so each is tried in turn.
    std::optional<std::string> apply(const std::string& path) const {
        std::shared_lock lock(mutex_);
        const std::pair<const std::string, std::string>* best = nullptr;
        for (const auto& folding : foldings_) {
            const std::string& spelled = folding.first;
            if (path.starts_with(spelled) &&
                (path.size() == spelled.size() || path[spelled.size()] == '/') &&
                (best == nullptr || spelled.size() > best->first.size())) {
                best = &folding;
            }
        }
        if (best == nullptr) {
            return std::nullopt;
        }
        return best->second + path.substr(best->first.size());
    }

  private:
    mutable std::shared_mutex mutex_;
    std::unordered_map<std::string, std::string> foldings_;
};

}  // namespace

// ---- Prefix and paths --------------------------------------------------------------------

const std::string& wine_prefix() {
    return prefix_storage();
}

void set_wine_prefix(std::string prefix) {
    prefix_storage() = std::move(prefix);
}

namespace {

struct SplitPath {
    std::string base;                          // the drive's folder, or empty when relative
    std::vector<std::string_view> components;  // views into `text` or `native_names`
    std::string text;                          // the path with "/" separators
    std::vector<std::string> native_names;     // components whose escapes were turned back
};

// Splits a Windows path text into the drive's folder in the prefix and its components, in
// place (the components view its text). False for a text that is native already ("/…").
bool split_windows_path(std::string_view windows_path, SplitPath& split) {
    split.text = std::string(windows_path);
    std::replace(split.text.begin(), split.text.end(), '\\', '/');
    if (!split.text.empty() && split.text.front() == '/') {
        return false;
    }
    std::string_view rest = split.text;
    if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        split.base = wine_prefix() + "/dosdevices/" + ascii_lower(rest[0]) + ":";
        rest.remove_prefix(2);
    }
    for (std::size_t start = 0; start <= rest.size();) {
        std::size_t end = rest.find('/', start);
        if (end == std::string_view::npos) {
            end = rest.size();
        }
        if (end > start) {
            split.components.push_back(rest.substr(start, end - start));
        }
        start = end + 1;
    }
    // Escaped bytes (U+F000 + byte, see posix_names.cpp) are only ever in the lead byte EF.
    if (split.text.find('\xEF') != std::string::npos) {
        split.native_names.reserve(split.components.size());  // the views must not move
        for (std::string_view& component : split.components) {
            component = split.native_names.emplace_back(posix::native_name(component));
        }
    }
    return true;
}

// The drive's folder and the components joined by "/", as join_native joins them one by one,
// built in one buffer: every folder of a walk passes through here.
std::string joined(const SplitPath& split) {
    std::string exact;
    exact.reserve(split.base.size() + split.text.size() + 1);
    exact = split.base;
    for (std::string_view component : split.components) {
        if (!exact.empty() && exact.back() != '/') {
            exact += '/';
        }
        exact += component;
    }
    return exact;
}

}  // namespace

namespace posix {

// The native path as spelled, or with a letter-case folding already seen applied: right for
// nearly every path of a walk, found without a single system call. Callers fall back to
// native_path when it names nothing.
std::string guessed_native_path(std::string_view windows_path) {
    SplitPath split;
    if (!split_windows_path(windows_path, split)) {
        return split.text;
    }
    std::string exact = joined(split);
    if (auto known = CaseFoldings::instance().apply(exact)) {
        return *known;
    }
    return exact;
}

std::string disk_spelling(std::string_view windows_path) {
    SplitPath split;
    if (!split_windows_path(windows_path, split) || split.base.empty()) {
        return std::string(windows_path);
    }
    const std::string native = native_path(windows_path);
    if (!native.starts_with(split.base)) {
        return std::string(windows_path);
    }
    std::string spelled(windows_path.substr(0, 2));
    std::size_t names = 0;
    const std::string_view rest = std::string_view(native).substr(split.base.size());
    for (std::size_t start = 0; start < rest.size();) {
        const std::size_t end = std::min(rest.find('/', start), rest.size());
        if (end > start) {
            spelled += '\\';
            spelled += windows_name(rest.substr(start, end - start));
            ++names;
        }
        start = end + 1;
    }
    if (names != split.components.size()) {
        return std::string(windows_path);  // mapped some other way: left as written
    }
    return names == 0 ? spelled + '\\' : spelled;
}

}  // namespace posix

using posix::guessed_native_path;

std::string native_path(std::string_view windows_path) {
    SplitPath split;
    if (!split_windows_path(windows_path, split)) {
        return split.text;
    }
    const std::string exact = joined(split);
    // The empty text names nothing, not the working directory.
    if (exact.empty()) {
        return exact;
    }
    if (auto known = CaseFoldings::instance().apply(exact); known && entry_exists(*known)) {
        return *known;
    }
    if (entry_exists(exact)) {
        return exact;
    }

    std::string resolved = split.base;
    const auto& components = split.components;
    for (std::size_t i = 0; i < components.size(); ++i) {
        std::string_view component = components[i];
        std::string candidate = join_native(resolved, component);
        if (component == "." || component == ".." || entry_exists(candidate)) {
            resolved = std::move(candidate);
        } else if (auto match = find_ignoring_case(resolved, component)) {
            std::string folded = join_native(resolved, *match);
            CaseFoldings::instance().remember(std::move(candidate), folded);
            resolved = std::move(folded);
        } else {
            for (std::size_t j = i; j < components.size(); ++j) {
                resolved = join_native(resolved, components[j]);
            }
            break;
        }
    }
    return resolved;
}

}  // namespace tesvane::platform
