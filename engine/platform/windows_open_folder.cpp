// Windows: folders held open by handle, opened with FILE_FLAG_OPEN_REPARSE_POINT so that no
// link or junction is followed, and shared without FILE_SHARE_DELETE so that nobody can
// rename or replace them while the clean works in them. Every file or folder it opens must
// have the final path (GetFinalPathNameByHandleW) that was asked for: a junction, link or
// mount point anywhere on the way gives another final path and is refused.
#include <algorithm>
#include <array>

#include "tesvane/platform/open_folder.h"
#include "windows_support.h"

namespace tesvane::platform {

using windows::child_path;
using windows::final_path;
using windows::Handle;
using windows::last_error;
using windows::native_path;
using windows::open_entry;
using windows::to_utf8;
using windows::to_wide;

namespace {

OsError link_refused() {
    return OsError{ErrorKind::not_contained, "链接、联接点或装载点，未跟随"};
}

bool same_path(std::wstring_view a, std::wstring_view b) {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

std::wstring windows::final_path(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                               VOLUME_NAME_DOS);
    // Too small a buffer: Windows returns the size needed, Wine 0 with ERROR_MORE_DATA.
    if (length >= path.size() || (length == 0 && ::GetLastError() == ERROR_MORE_DATA)) {
        path.resize(length >= path.size() ? length + 1 : 32768);
        length = ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                             VOLUME_NAME_DOS);
    }
    path.resize(length < path.size() ? length : 0);
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        return L"\\\\" + path.substr(8);
    }
    if (path.rfind(L"\\\\?\\", 0) == 0) {
        return path.substr(4);
    }
    return path;
}

std::wstring windows::child_path(std::intptr_t folder, std::string_view name) {
    std::wstring path = final_path(reinterpret_cast<HANDLE>(folder));
    if (path.empty()) {
        return path;
    }
    if (path.back() != L'\\') {
        path += L'\\';
    }
    return path + to_wide(name);
}

namespace {

std::wstring without_trailing_separator(std::wstring path) {
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) {
        path.pop_back();
    }
    return path;
}

}  // namespace

Result<Handle> windows::open_entry(const std::string& path, DWORD access, DWORD share,
                                   const std::optional<std::wstring>& expected) {
    Handle handle(::CreateFileW(native_path(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                nullptr));
    if (!handle.valid()) {
        return last_error();
    }
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(handle.get(), FileAttributeTagInfo, &tag, sizeof tag)) {
        return last_error();
    }
    if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        (tag.ReparseTag == 0 || IsReparseTagNameSurrogate(tag.ReparseTag))) {
        return link_refused();
    }
    // Wine cannot tell the final path of a long one; the entry's own attributes, checked
    // above for every folder on the way, then stand alone.
    if (expected) {
        const std::wstring reached = final_path(handle.get());
        if (!reached.empty() && !expected->empty() &&
            !same_path(reached, without_trailing_separator(*expected))) {
            return link_refused();
        }
    }
    return handle;
}

namespace {

struct Described {
    FileIdentity identity;
    std::uint64_t volume = 0;
    DWORD attributes = 0;
};

Result<Described> describe(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info)) {
        return last_error();
    }
    return Described{{info.dwVolumeSerialNumber,
                      static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow},
                     info.dwVolumeSerialNumber,
                     info.dwFileAttributes};
}

constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
// No FILE_SHARE_DELETE: the folder cannot be renamed or removed while it is held.
constexpr DWORD kFolderShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

Result<void> mark_for_deletion(HANDLE handle) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition)) {
        return last_error();
    }
    return {};
}

}  // namespace

void OpenFolder::close_handle(std::intptr_t handle) {
    ::CloseHandle(reinterpret_cast<HANDLE>(handle));
}

namespace {

// A folder handle checked to be a folder, on `volume` when given.
Result<Described> check_folder(const Result<Handle>& handle, std::optional<std::uint64_t> volume) {
    if (!handle) {
        return handle.error();
    }
    auto described = describe(handle.value().get());
    if (!described) {
        return described.error();
    }
    if (!(described.value().attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return windows::error_from_code(ERROR_DIRECTORY);
    }
    if (volume && *volume != described.value().volume) {
        return link_refused();
    }
    return described;
}

std::intptr_t release(Handle& handle) {
    return reinterpret_cast<std::intptr_t>(handle.release());
}

}  // namespace

Result<OpenFolder> OpenFolder::open_beneath_drive(const std::string& path) {
    if (path.size() < 3 || path[1] != ':' || path[2] != '\\') {
        return OsError{ErrorKind::not_found, "not a path on a drive: " + path};
    }
    // From the drive's root one folder at a time, each held while the next is opened.
    const std::string root = path.substr(0, 3);
    auto handle = open_entry(root, kFolderAccess, kFolderShare, to_wide(root));
    const auto drive = check_folder(handle, std::nullopt);
    if (!drive) {
        return drive.error();
    }
    OpenFolder folder(root, release(handle.value()), drive.value().identity, drive.value().volume);
    for (std::size_t start = 3; start < path.size();) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        auto next = folder.open_subfolder(std::string_view(path).substr(start, end - start));
        if (!next) {
            return next.error();
        }
        folder = std::move(next.value());
        start = end + 1;
    }
    return folder;
}

Result<OpenFolder> OpenFolder::open_root(const std::string& path) {
    // The root itself may be reached through a link: no final-path test for it.
    Handle handle(::CreateFileW(native_path(path).c_str(), kFolderAccess, kFolderShare, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid()) {
        return last_error();
    }
    Result<Handle> opened(std::move(handle));
    const auto folder = check_folder(opened, std::nullopt);
    if (!folder) {
        return folder.error();
    }
    return OpenFolder(path, release(opened.value()), folder.value().identity,
                      folder.value().volume);
}

Result<OpenFolder> OpenFolder::open_subfolder(std::string_view name) const {
    const std::string path = path_of(name);
    const std::wstring expected = child_path(handle_, name);
    auto handle = open_entry(path, kFolderAccess, kFolderShare, expected);
    const auto folder = check_folder(handle, file_system_);
    if (!folder) {
        return folder.error();
    }
    return OpenFolder(path, release(handle.value()), folder.value().identity, file_system_);
}

Result<OpenFolder> OpenFolder::open_parent(const FileIdentity& expected) const {
    const std::string path = parent_path_text(path_);
    auto handle = open_entry(path, kFolderAccess, kFolderShare, std::nullopt);
    const auto folder = check_folder(handle, file_system_);
    if (!folder) {
        return folder.error();
    }
    if (!(folder.value().identity == expected)) {
        return OsError{ErrorKind::not_contained, "目录已在此期间被移走"};
    }
    return OpenFolder(path, release(handle.value()), expected, file_system_);
}

Result<OpenFolder> OpenFolder::create_subfolder(std::string_view name, NewFolderFlush) const {
    if (!::CreateDirectoryW(native_path(path_of(name)).c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
        return last_error();
    }
    return open_subfolder(name);
}

Result<std::vector<DirEntry>> OpenFolder::list(const std::atomic<bool>* stop) const {
    // The folder is held without FILE_SHARE_DELETE, so its path still names it.
    return list_directory(path_, stop);
}

Result<std::vector<DirEntry>> OpenFolder::list_leaving_file_statuses() const {
    return list();  // the system's listing gives each file's metadata with its name
}

void OpenFolder::read_status(DirEntry&) const {}

Result<std::vector<std::string>> OpenFolder::list_names() const {
    // The system's listing gives each entry's metadata with its name anyway.
    auto listed = list();
    if (!listed) {
        return listed.error();
    }
    std::vector<std::string> names;
    names.reserve(listed.value().size());
    for (DirEntry& entry : listed.value()) {
        names.push_back(std::move(entry.name));
    }
    return names;
}

Result<std::string> OpenFolder::spelling_of(std::string_view name) const {
    // The system matches names ignoring letter case itself.
    const auto status = entry_status(name);
    if (!status) {
        return status.error();
    }
    return std::string(name);
}

Result<EntryStatus> OpenFolder::entry_status(std::string_view name) const {
    const std::wstring path = native_path(path_of(name));
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        return last_error();
    }
    const FileType type = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileType::directory
                          : (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)  ? FileType::other
                                                                             : FileType::file;
    bool is_link = false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        WIN32_FIND_DATAW found;
        HANDLE search = ::FindFirstFileW(path.c_str(), &found);
        is_link = search == INVALID_HANDLE_VALUE || found.dwReserved0 == 0 ||
                  IsReparseTagNameSurrogate(found.dwReserved0);
        if (search != INVALID_HANDLE_VALUE) {
            ::FindClose(search);
        }
    }
    return EntryStatus{type,
                       is_link,
                       static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow,
                       windows::to_file_time(data.ftLastWriteTime),
                       {}};
}

Result<FileIdentity> OpenFolder::entry_identity(std::string_view name) const {
    auto entry = open_entry(path_of(name), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            child_path(handle_, name));
    if (!entry) {
        return entry.error();
    }
    auto described = describe(entry.value().get());
    if (!described) {
        return described.error();
    }
    return described.value().identity;
}

namespace {

// Opens the entry for deletion, checks it is the one asked for, and deletes it on close.
Result<void> delete_entry(const std::string& path, const std::wstring& expected, bool folder) {
    Handle handle(::CreateFileW(
        native_path(path).c_str(), DELETE | FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.valid()) {
        return last_error();
    }
    const std::wstring reached = final_path(handle.get());
    if (!expected.empty() && !reached.empty() && !same_path(reached, expected)) {
        return link_refused();
    }
    auto described = describe(handle.get());
    if (!described) {
        return described.error();
    }
    const DWORD attributes = described.value().attributes;
    const bool is_folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool is_reparse = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // A folder goes only as an empty folder, or as the link itself.
    if (is_folder && !folder && !is_reparse) {
        return windows::error_from_code(ERROR_DIRECTORY);
    }
    return mark_for_deletion(handle.get());
}

}  // namespace

Result<void> OpenFolder::remove_file(std::string_view name) const {
    return delete_entry(path_of(name), child_path(handle_, name), false);
}

Result<void> OpenFolder::remove_empty_folder(std::string_view name) const {
    return delete_entry(path_of(name), child_path(handle_, name), true);
}

}  // namespace tesvane::platform
