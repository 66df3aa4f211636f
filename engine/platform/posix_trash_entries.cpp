// POSIX: which Trash entries belong to the Windows machine. The Trash holds what the host
// threw away too; an entry is the prefix's when the Path= of its record names a place on one
// of the prefix's drives, and those drives never include the host's root or home (Wine's z:).
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>

#include "posix_support.h"
#include "posix_trash.h"
#include "tesvane/platform/wine_prefix.h"

namespace tesvane::platform::posix {

namespace {

namespace fs = std::filesystem;

std::string with_slash(const fs::path& folder) {
    std::string text = folder.string();
    if (text.empty() || text.back() != '/') {
        text += '/';
    }
    return text;
}

// Whether the real folder is the host's root or home, or holds the home: a drive there
// would claim the host's own files.
bool exposes_host_home(const fs::path& folder, const struct stat& info) {
    if (is_host_folder(info) || folder == "/") {
        return true;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        return false;
    }
    std::error_code error;
    const fs::path real_home = fs::canonical(home, error);
    return !error && with_slash(real_home).starts_with(with_slash(folder));
}

// The folders under which a recorded place lies on one of the prefix's drives, each ending
// in "/": every drive's real folder, and its dosdevices spelling, which Wine's shell writes.
std::vector<std::string> prefix_drive_roots() {
    std::vector<std::string> roots;
    const fs::path devices = fs::path(wine_prefix()) / "dosdevices";
    std::error_code error;
    const fs::path real_devices = fs::canonical(devices, error);
    for (fs::directory_iterator entry(devices, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.size() != 2 || name[1] != ':' ||
            !std::isalpha(static_cast<unsigned char>(name[0]))) {
            continue;  // com1, c:: and the like are devices, not drives
        }
        std::error_code unresolved;
        const fs::path drive = fs::canonical(entry->path(), unresolved);
        struct stat info;
        if (unresolved || ::stat(drive.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            exposes_host_home(drive, info)) {
            continue;
        }
        roots.push_back(with_slash(drive));
        roots.push_back(with_slash(entry->path()));
        if (!real_devices.empty()) {
            roots.push_back(with_slash(real_devices / name));
        }
    }
    return roots;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = ascii_lower(c);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Undoes the percent-encoding of a Path= value; nothing for a broken escape or a NUL.
std::optional<std::string> decode_trash_path(std::string_view encoded) {
    std::string decoded;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            decoded += encoded[i];
            continue;
        }
        const int high = i + 2 < encoded.size() ? hex_digit(encoded[i + 1]) : -1;
        const int low = high >= 0 ? hex_digit(encoded[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0)) {
            return std::nullopt;
        }
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// A DeletionDate= value, "YYYY-MM-DDThh:mm:ss" in local time as the Trash writes it; nothing
// for any other text.
std::optional<FileTime> parse_deletion_date(std::string_view text) {
    // Digits only where the pattern has them: no sign, no space, as a record is written.
    constexpr std::string_view kPattern = "dddd-dd-ddTdd:dd:dd";
    if (text.size() != kPattern.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i]) {
            return std::nullopt;
        }
    }
    const auto number = [text](std::size_t at, std::size_t count) {
        int value = 0;
        for (std::size_t i = at; i < at + count; ++i) {
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    std::tm local{};
    local.tm_year = number(0, 4);
    local.tm_mon = number(5, 2);
    local.tm_mday = number(8, 2);
    local.tm_hour = number(11, 2);
    local.tm_min = number(14, 2);
    local.tm_sec = number(17, 2);
    if (local.tm_mon < 1 || local.tm_mon > 12 || local.tm_mday < 1 || local.tm_mday > 31 ||
        local.tm_hour > 23 || local.tm_min > 59 || local.tm_sec > 60) {
        return std::nullopt;
    }
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    local.tm_isdst = -1;  // whichever the date had
    const std::time_t time = std::mktime(&local);
    if (time == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    return std::chrono::system_clock::from_time_t(time);
}

struct TrashRecord {
    std::optional<std::string> path;  // decoded
    std::optional<FileTime> deleted;
};

// The decoded Path= and the DeletionDate= of a record's [Trash Info] group; no path when the
// record is no plain file, cannot be read, or holds no single valid Path=, and no time unless
// it holds a single valid DeletionDate=.
TrashRecord read_record(const fs::directory_entry& record) {
    constexpr std::size_t kLongestRecord = 64 * 1024;  // a record is two short lines
    std::error_code error;
    if (!fs::is_regular_file(record.symlink_status(error)) || error) {
        return {};
    }
    std::ifstream file(record.path(), std::ios::binary);
    std::string text(kLongestRecord + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (!file.is_open() || file.bad() || static_cast<std::size_t>(file.gcount()) > kLongestRecord) {
        return {};
    }
    text.resize(static_cast<std::size_t>(file.gcount()));

    std::optional<std::string> path;
    std::optional<FileTime> deleted;
    int dates = 0;
    bool in_group = false;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.starts_with('[')) {
            in_group = line == "[Trash Info]";
        } else if (in_group && line.starts_with("Path=")) {
            if (path) {
                return {};  // two places: neither is trusted
            }
            path = decode_trash_path(line.substr(5));
            if (!path) {
                return {};
            }
        } else if (in_group && line.starts_with("DeletionDate=")) {
            ++dates;
            deleted = parse_deletion_date(line.substr(13));
        }
    }
    return {path, dates == 1 ? deleted : std::nullopt};
}

// Whether an absolute place lies beneath one of the roots. A "." or ".." could lead out of
// the folder the text seems to name, so a place holding one lies nowhere.
bool lies_beneath(const std::string& place, const std::vector<std::string>& roots) {
    if (!place.starts_with('/')) {
        return false;
    }
    for (std::size_t start = 0; start <= place.size();) {
        std::size_t end = place.find('/', start);
        end = end == std::string::npos ? place.size() : end;
        const std::string_view component(place.data() + start, end - start);
        if (component == "." || component == "..") {
            return false;
        }
        start = end + 1;
    }
    return std::any_of(roots.begin(), roots.end(), [&](const std::string& root) {
        return place.size() > root.size() && place.starts_with(root);
    });
}

// The size of the files of a Trash entry; links are neither followed nor counted.
std::uint64_t size_without_links(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (fs::is_regular_file(status)) {
        const std::uintmax_t size = fs::file_size(path, error);
        return error ? 0 : size;
    }
    std::uint64_t total = 0;
    if (!fs::is_directory(status)) {
        return total;
    }
    for (fs::recursive_directory_iterator
             entry(path, fs::directory_options::skip_permission_denied, error),
         end;
         !error && entry != end; entry.increment(error)) {
        std::error_code unreadable;
        if (fs::is_regular_file(entry->symlink_status(unreadable))) {
            const std::uintmax_t size = entry->file_size(unreadable);
            total += unreadable ? 0 : size;
        }
    }
    return total;
}

}  // namespace

fs::path trash_folder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
        return fs::path(data) / "Trash";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr ? home : "") / ".local/share/Trash";
}

Result<std::vector<TrashEntry>> prefix_trash_entries(const fs::path& trash) {
    std::vector<TrashEntry> entries;
    std::error_code error;
    fs::directory_iterator record(trash / "info", error);
    if (error == std::errc::no_such_file_or_directory) {
        return entries;
    }
    const std::vector<std::string> roots = prefix_drive_roots();
    for (fs::directory_iterator end; !error && record != end; record.increment(error)) {
        const std::string file_name = record->path().filename().string();
        if (!file_name.ends_with(kTrashRecordSuffix)) {
            continue;
        }
        const std::string name = file_name.substr(0, file_name.size() - kTrashRecordSuffix.size());
        if (name.empty() || name == "." || name == "..") {
            continue;  // would name files/ or the Trash itself, not an entry
        }
        const TrashRecord read = read_record(*record);
        if (read.path && lies_beneath(*read.path, roots)) {
            entries.push_back({name, size_without_links(trash / "files" / name), read.deleted});
        }
    }
    if (error) {
        return error_from_code(error);
    }
    return entries;
}

}  // namespace tesvane::platform::posix
