// Windows implementation of the platform layer's paths, environment, drives and file system,
// on the Win32 calls themselves. Paths longer than MAX_PATH go through the extended form.
#include <algorithm>
#include <cwchar>
#include <vector>

#include "tesvane/platform/platform.h"
#include "windows_support.h"

namespace tesvane::platform {

using windows::last_error;
using windows::native_path;
using windows::to_file_time;
using windows::to_utf8;
using windows::to_wide;

namespace {

// Reads this process's live environment on each call, so a variable changed after start-up is
// seen; it is the one instance that process_environment hands out.
class ProcessEnvironment : public Environment {
  public:
    std::optional<std::string> get(std::string_view name) const override {
        const std::wstring key = to_wide(name);
        const DWORD needed = ::GetEnvironmentVariableW(key.c_str(), nullptr, 0);
        if (needed == 0) {
            // A variable set to the empty text also reports 0, but leaves no error behind.
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
                return std::nullopt;
            }
            return std::string();
        }
        // The first call's count includes the terminating null, and the second call's does not, so
        // the resize drops it: a 10-character value gives needed 11, then length 10.
        std::wstring value(needed, L'\0');
        const DWORD length = ::GetEnvironmentVariableW(key.c_str(), value.data(), needed);
        value.resize(length);
        return to_utf8(value);
    }
};

// The high word goes above the low: high 1 and low 5 give 4294967301.
std::uint64_t combine(DWORD high, DWORD low) {
    return static_cast<std::uint64_t>(high) << 32 | low;
}

// A reparse point that names another place (junction, symbolic link, mount point) is never
// entered. Wine reports its links with tag 0: treated the same, never entered.
bool is_name_surrogate(DWORD attributes, DWORD reparse_tag) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (reparse_tag == 0 || IsReparseTagNameSurrogate(reparse_tag));
}

// The directory bit is checked before the device bit; anything else, including a reparse point,
// counts as a file here.
FileType type_of_attributes(DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return FileType::directory;
    }
    if (attributes & FILE_ATTRIBUTE_DEVICE) {
        return FileType::other;
    }
    return FileType::file;
}

// Status through an open handle, which follows links to their target.
Result<FileStatus> status_through_handle(const std::wstring& path) {
    // FILE_FLAG_BACKUP_SEMANTICS lets a directory be opened as well, and the wide share modes let
    // a file that another program holds open still be read.
    windows::Handle handle(::CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid()) {
        return last_error();
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle.get(), &info)) {
        return last_error();
    }
    return FileStatus{type_of_attributes(info.dwFileAttributes),
                      combine(info.nFileSizeHigh, info.nFileSizeLow),
                      to_file_time(info.ftLastWriteTime)};
}

// folder must already end in a separator, since the child's path is folder + name; list_directory
// sees to that.
DirEntry entry_from_listing(const WIN32_FIND_DATAW& found, const std::wstring& folder) {
    DirEntry entry;
    entry.name = to_utf8(found.cFileName);
    entry.type = type_of_attributes(found.dwFileAttributes);
    entry.size = combine(found.nFileSizeHigh, found.nFileSizeLow);
    entry.last_write = to_file_time(found.ftLastWriteTime);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // For a reparse point, dwReserved0 holds its tag.
        entry.is_link = is_name_surrogate(found.dwFileAttributes, found.dwReserved0);
        // Only a link the listing shows as a file is followed; a link to a folder keeps the
        // listing's own type, size and time.
        if (entry.is_link && entry.type == FileType::file) {
            // A link to a file counts with its target's size and time.
            auto target = status_through_handle(folder + found.cFileName);
            if (target) {
                entry.type = target.value().type;
                entry.size = target.value().size;
                entry.last_write = target.value().last_write;
            } else if (target.error().kind == ErrorKind::not_found) {
                entry.type = FileType::other;  // dangling
            } else {
                // Any other failure is kept on this entry, so one unreadable link does not fail
                // the whole listing.
                entry.status_error = target.error();
            }
        }
    }
    return entry;
}

}  // namespace

// ---- Environment -------------------------------------------------------------------------

const Environment& process_environment() {
    // A function-local static is built once, on first use, and every caller gets the same object.
    static const ProcessEnvironment environment;
    return environment;
}

// ---- Drives ------------------------------------------------------------------------------

std::uint32_t logical_drive_mask() {
    // Bit 0 is drive A, bit 1 drive B, and so on: A and C alone give 5.
    return ::GetLogicalDrives();
}

bool drive_ready(char letter) {
    // 'D' gives "D:\"; a drive with no media fails the query and counts as not ready.
    const std::wstring root = {static_cast<wchar_t>(letter), L':', L'\\'};
    const DWORD attributes = ::GetFileAttributesW(root.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

DiskSpace system_drive_space() {
    ULARGE_INTEGER total{};
    ULARGE_INTEGER free{};
    // A failed call leaves both at 0, which is what the caller reports.
    ::GetDiskFreeSpaceExW(L"C:", nullptr, &total, &free);
    return DiskSpace{total.QuadPart, free.QuadPart};
}

// ---- File system: reading ----------------------------------------------------------------

Result<FileStatus> status(const std::string& path) {
    const std::wstring native = native_path(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    // The attribute query reads a link itself, not its target.
    if (!::GetFileAttributesExW(native.c_str(), GetFileExInfoStandard, &data)) {
        return last_error();
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // So a link is read again through a handle, which reports its target; a dangling link
        // returns that handle's error.
        return status_through_handle(native);
    }
    return FileStatus{type_of_attributes(data.dwFileAttributes),
                      combine(data.nFileSizeHigh, data.nFileSizeLow),
                      to_file_time(data.ftLastWriteTime)};
}

Result<FileTime> creation_time(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // No link check here: the time comes straight from the attribute query.
    if (!::GetFileAttributesExW(native_path(path).c_str(), GetFileExInfoStandard, &data)) {
        return last_error();
    }
    return to_file_time(data.ftCreationTime);
}

Result<std::vector<DirEntry>> list_directory(const std::string& path,
                                             const std::atomic<bool>* stop) {
    std::wstring folder = native_path(path);
    // "C:\data" becomes "C:\data\", searched as "C:\data\*".
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') {
        folder += L'\\';
    }
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND && is_directory(path)) {
            return std::vector<DirEntry>{};  // an empty drive root has no "." entry
        }
        return windows::error_from_code(code);
    }

    std::vector<DirEntry> entries;
    DWORD code = ERROR_SUCCESS;
    for (;;) {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") {
            entries.push_back(entry_from_listing(found, folder));
            // The stop flag is read once every kListingStopInterval collected entries, with "."
            // and ".." not counted, and the search handle is closed before returning.
            if (stop != nullptr && entries.size() % kListingStopInterval == 0 &&
                stop->load(std::memory_order_relaxed)) {
                ::FindClose(search);
                return listing_stopped();
            }
        }
        if (!::FindNextFileW(search, &found)) {
            code = ::GetLastError();
            break;
        }
    }
    ::FindClose(search);
    // ERROR_NO_MORE_FILES is the normal end of the search; any other code means entries are
    // missing.
    if (code != ERROR_NO_MORE_FILES) {
        return windows::error_from_code(code);  // the listing failed part-way
    }
    return entries;
}

std::string system_full_path(const std::string& path) {
    const std::wstring wide = to_wide(path);
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    // If the path cannot be made full, it is returned as given.
    if (needed == 0) {
        return path;
    }
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    full.resize(length);
    // A short name ("C:\PROGRA~1") is the long folder it stands for, protected or not: the
    // longest part of the path that exists is read in its long form.
    for (std::size_t end = full.size(); end > 3 && end != std::wstring::npos;
         end = full.rfind(L'\\', end - 1)) {
        const std::wstring existing = full.substr(0, end);
        const DWORD long_needed = ::GetLongPathNameW(existing.c_str(), nullptr, 0);
        if (long_needed == 0) {
            continue;
        }
        std::wstring long_form(long_needed, L'\0');
        const DWORD long_length =
            ::GetLongPathNameW(existing.c_str(), long_form.data(), long_needed);
        // A count no smaller than the buffer means the long form grew between the two calls; the
        // loop then gives up and returns the full path as it was.
        if (long_length > 0 && long_length < long_needed) {
            long_form.resize(long_length);
            return to_utf8(long_form + full.substr(end));
        }
        break;
    }
    return to_utf8(full);
}

std::string system_full_path_of_new_name(const std::string& folder, std::string_view name) {
    // Windows reads a path's last name from its text alone (a device name, trailing dots):
    // nothing here lists the folder.
    return system_full_path(folder.ends_with('\\') ? folder + std::string(name)
                                                   : folder + '\\' + std::string(name));
}

std::string final_drive_path(const std::string& path) {
    // Only a path that starts with a drive ("X:\") is resolved; anything else is returned as it
    // is.
    if (path.size() < 3 || path[1] != ':' || path[2] != '\\') {
        return path;
    }
    // The longest part that exists: the path, then each folder above it up to "C:\".
    for (std::size_t end = path.size();; end = path.rfind('\\', end - 1)) {
        windows::Handle handle(::CreateFileW(
            native_path(path.substr(0, std::max<std::size_t>(end, 3))).c_str(),
            FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (handle.valid()) {
            const std::string reached = to_utf8(windows::final_path(handle.get()));
            if (reached.empty()) {
                return path;  // Wine cannot always tell
            }
            // "C:\" and the rest "\a\b".
            const bool root = reached.ends_with('\\') && end < path.size();
            // For "C:\a\b" where only "C:\a" exists, opening the path fails, then "C:\a" opens and
            // reaches, say, "D:\m\a", giving "D:\m\a\b". When only the root opens, "C:\" loses its
            // backslash and "\a\b" follows it.
            return (root ? reached.substr(0, reached.size() - 1) : reached) + path.substr(end);
        }
        // Nothing opened, the root included.
        if (end <= 2) {
            return path;
        }
    }
}

// ---- File system: changing ---------------------------------------------------------------

Result<void> create_directories(const std::string& path) {
    return windows::create_directories_with(path, nullptr);
}

namespace windows {

// For "C:\a\b\c" when only "C:\a" exists, c fails with ERROR_PATH_NOT_FOUND, the call recurses to
// make b, then c is tried again. The same attributes go to every level created.
Result<void> create_directories_with(const std::string& path, SECURITY_ATTRIBUTES* attributes) {
    const std::wstring native = native_path(path);
    if (::CreateDirectoryW(native.c_str(), attributes)) {
        return {};
    }
    DWORD code = ::GetLastError();
    if (code == ERROR_ALREADY_EXISTS) {
        // A file already holding the name is an error; only an existing folder counts as done.
        if (is_directory(path)) {
            return {};
        }
        return error_from_code(code);
    }
    if (code != ERROR_PATH_NOT_FOUND) {
        return error_from_code(code);
    }
    const std::size_t separator = path.find_last_of("\\/");
    // With no separator, or only a leading one as in "\a", there is no parent to make.
    if (separator == std::string::npos || separator == 0) {
        return error_from_code(code);
    }
    std::string parent = path.substr(0, separator);
    if (auto made = create_directories_with(parent, attributes); !made) {
        return made;
    }
    // On the retry, ERROR_ALREADY_EXISTS is taken as success with no folder check.
    if (::CreateDirectoryW(native.c_str(), attributes) ||
        ::GetLastError() == ERROR_ALREADY_EXISTS) {
        return {};
    }
    return last_error();
}

}  // namespace windows

// Fails if the name already exists, and makes no parent folders.
Result<void> create_new_directory(const std::string& path) {
    if (!::CreateDirectoryW(native_path(path).c_str(), nullptr)) {
        return last_error();
    }
    return {};
}

// ---- Locale, text, time ------------------------------------------------------------------

std::string user_locale_name() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    // A zero count means the call failed; the result is then the empty string.
    if (::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) == 0) {
        return {};
    }
    return to_utf8(name);
}

std::string to_log_encoding(std::string_view utf8) {
    // CP_ACP is the system's ANSI code page.
    return windows::from_wide(to_wide(utf8), CP_ACP);
}

bool can_create_file_in(const std::string& folder) {
    std::wstring directory = native_path(folder);
    wchar_t probe[MAX_PATH + 1] = {};
    // GetTempFileNameW creates the file, so success proves a file can be made there.
    if (directory.size() > MAX_PATH - 14 ||
        ::GetTempFileNameW(directory.c_str(), L"tsv", 0, probe) == 0) {
        return false;
    }
    ::DeleteFileW(probe);
    return true;
}

std::string platform_temp_folder() {
    wchar_t buffer[MAX_PATH + 2] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
    std::wstring folder(buffer, length);
    // The trailing backslash is dropped, except from a root such as "C:\" (size 3). A failed call
    // returns 0, which gives the empty string.
    if (folder.size() > 3 && folder.back() == L'\\') {
        folder.pop_back();
    }
    return to_utf8(folder);
}

std::tm to_local_tm(FileTime time) {
    // The time is rounded down to whole seconds before it becomes a time_t.
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
    std::tm local{};
    ::localtime_s(&local, &seconds);
    return local;
}

}  // namespace tesvane::platform
