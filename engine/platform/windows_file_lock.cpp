// Windows: the settings lock (LockFileEx on a lock file) and where a whole-file write through
// a link at the last name lands.
#include <utility>

#include "file_lock.h"
#include "windows_support.h"

namespace tesvane::platform {

using windows::Handle;
using windows::last_error;
using windows::native_path;

namespace {

OsError refusal(std::string description) {
    return OsError{ErrorKind::other, std::move(description)};
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE handle_of(std::intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

bool is_plain_file(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info;
    return ::GetFileInformationByHandle(file, &info) &&
           (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0 &&
           ::GetFileType(file) == FILE_TYPE_DISK;
}

}  // namespace

FileLock::~FileLock() {
    if (handle_ != -1) {
        ::CloseHandle(handle_of(handle_));  // lets go of the lock
    }
}

FileLock::FileLock(FileLock&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

Result<FileLock> FileLock::acquire(const std::string& path) {
    auto locked = lock(path, true);
    if (!locked) {
        return locked.error();
    }
    return std::move(*locked.value());
}

Result<std::optional<FileLock>> FileLock::try_acquire(const std::string& path) {
    return lock(path, false);
}

Result<std::optional<FileLock>> FileLock::lock(const std::string& path, bool wait) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, which is then refused.
    Handle file(::CreateFileW(native_path(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                              nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) {
        return last_error();
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file.get(), &info)) {
        return last_error();
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || !is_plain_file(file.get())) {
        return refusal("not a regular file: " + path);
    }
    OVERLAPPED whole{};
    const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    if (!::LockFileEx(file.get(), flags, 0, 1, 0, &whole)) {
        // Held by another handle, in this process or another.
        if (!wait && ::GetLastError() == ERROR_LOCK_VIOLATION) {
            return std::optional<FileLock>();
        }
        return last_error();
    }
    return std::optional<FileLock>(FileLock(reinterpret_cast<std::intptr_t>(file.release())));
}

Result<std::string> file_to_replace(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(native_path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Not found is fine; a missing folder (ERROR_PATH_NOT_FOUND) and the rest are not.
        return ::GetLastError() == ERROR_FILE_NOT_FOUND ? Result<std::string>(path)
                                                        : Result<std::string>(last_error());
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
            return refusal("not a regular file: " + path);
        }
        return path;
    }
    // A link: followed, it must reach a regular file, which is then replaced.
    Handle file(::CreateFileW(native_path(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) {
        return refusal("a link that leads to no file: " + path);
    }
    if (!is_plain_file(file.get())) {
        return refusal("a link to something other than a regular file: " + path);
    }
    const std::string reached = windows::to_utf8(windows::final_path(file.get()));
    if (reached.empty()) {
        return refusal("a link whose file cannot be told: " + path);
    }
    return reached;
}

}  // namespace tesvane::platform
