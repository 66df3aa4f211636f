// Windows: small whole-file reads, atomic replacement, renames and durable appends (the backup
// set manifests and journals, the settings file), the user's settings and state folders and
// the user's temporary folder.
#include <algorithm>
#include <atomic>
#include <utility>

#include "tesvane/platform/platform.h"
#include "windows_support.h"

namespace tesvane::platform {

using windows::Handle;
using windows::last_error;
using windows::native_path;

namespace {

OsError refusal(std::string description) {
    return OsError{ErrorKind::other, std::move(description)};
}

Result<void> write_all(HANDLE file, std::string_view contents) {
    while (!contents.empty()) {
        const DWORD step = static_cast<DWORD>(std::min<std::size_t>(contents.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, contents.data(), step, &written, nullptr)) {
            return last_error();
        }
        contents.remove_prefix(written);
    }
    return {};
}

}  // namespace

namespace {

// A regular file of at most `max_bytes`, opened as read_small_file says.
Result<Handle> open_small_file(const std::string& path, std::uint64_t max_bytes,
                               LastLink last_link) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link or junction itself, which is then refused.
    const bool refuse_links = last_link == LastLink::refuse;
    Handle file(::CreateFileW(native_path(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, refuse_links ? FILE_FLAG_OPEN_REPARSE_POINT : 0,
                              nullptr));
    if (!file.valid()) {
        return last_error();
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file.get(), &info)) {
        return last_error();
    }
    // Followed, the file reached may still carry a reparse point of its own (a cloud
    // placeholder, say), which the open has dealt with.
    const DWORD refused_attributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE |
                                     (refuse_links ? FILE_ATTRIBUTE_REPARSE_POINT : 0);
    if ((info.dwFileAttributes & refused_attributes) != 0 ||
        ::GetFileType(file.get()) != FILE_TYPE_DISK) {
        return refusal("not a regular file: " + path);
    }
    const std::uint64_t size =
        static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    if (size > max_bytes) {
        return refusal("larger than " + std::to_string(max_bytes) + " bytes: " + path);
    }
    return file;
}

}  // namespace

Result<std::string> read_small_file(const std::string& path, std::uint64_t max_bytes,
                                    LastLink last_link) {
    auto opened = open_small_file(path, max_bytes, last_link);
    if (!opened) {
        return opened.error();
    }
    const Handle& file = opened.value();
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file.get(), &info)) {
        return last_error();
    }
    const std::uint64_t size =
        static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    std::string contents(static_cast<std::size_t>(size), '\0');
    std::size_t filled = 0;
    while (filled < contents.size()) {
        const DWORD step =
            static_cast<DWORD>(std::min<std::size_t>(contents.size() - filled, 1u << 30));
        DWORD read = 0;
        if (!::ReadFile(file.get(), contents.data() + filled, step, &read, nullptr)) {
            return last_error();
        }
        if (read == 0) {
            break;  // shortened meanwhile
        }
        filled += read;
    }
    contents.resize(filled);
    return contents;
}

Result<ReadOnlyFile> ReadOnlyFile::open(const std::string& path, std::uint64_t max_bytes,
                                        LastLink last_link) {
    auto opened = open_small_file(path, max_bytes, last_link);
    if (!opened) {
        return opened.error();
    }
    return ReadOnlyFile(reinterpret_cast<std::intptr_t>(opened.value().release()));
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)) {}

ReadOnlyFile::~ReadOnlyFile() {
    if (handle_ != -1) {
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    }
}

Result<std::size_t> ReadOnlyFile::read_at(std::uint64_t offset, char* buffer,
                                          std::size_t size) const {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    const DWORD step = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, step, &read, &at)) {
        return ::GetLastError() == ERROR_HANDLE_EOF ? Result<std::size_t>(std::size_t{0})
                                                    : Result<std::size_t>(last_error());
    }
    return static_cast<std::size_t>(read);
}

Result<void> replace_file_atomically(const std::string& path, std::string_view contents,
                                     FileReaders readers) {
    (void)readers;  // the file inherits the access list of its folder in the user's profile
    // Only a file (or a link, replaced itself) gives way: a device or folder stays.
    if (const DWORD attributes = ::GetFileAttributesW(native_path(path).c_str());
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return refusal("not a regular file: " + path);
    }
    static std::atomic<unsigned> counter{0};
    const std::string temporary =
        path + ".tmp-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(counter++);
    const std::wstring temporary_path = native_path(temporary);
    Result<void> written;
    {
        Handle file(::CreateFileW(temporary_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) {
            return last_error();
        }
        written = write_all(file.get(), contents);
        if (written && !::FlushFileBuffers(file.get())) {
            written = last_error();
        }
    }
    // A rename within the folder: the file is the old one or the new one, never a part.
    if (written && !::MoveFileExW(temporary_path.c_str(), native_path(path).c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        written = last_error();
    }
    if (!written) {
        ::DeleteFileW(temporary_path.c_str());
    }
    return written;
}

Result<void> rename_replacing(const std::string& from, const std::string& to) {
    if (!::MoveFileExW(native_path(from).c_str(), native_path(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return last_error();
    }
    return {};
}

namespace {

// A byte far past any end of file: locking it marks the file as held without barring
// readers from its contents, as Windows locks of a byte range would.
OVERLAPPED far_byte() {
    OVERLAPPED at{};
    at.OffsetHigh = 0x40000000;
    return at;
}

bool lock_far_byte(HANDLE file) {
    OVERLAPPED at = far_byte();
    return ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
}

}  // namespace

Result<AppendFile> AppendFile::create_new(const std::string& path) {
    // CREATE_NEW fails on any entry of that name, a link as well.
    HANDLE file = ::CreateFileW(native_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return last_error();
    }
    if (!lock_far_byte(file)) {
        // A file left unheld would look like a killed clean's.
        const OsError error = last_error();
        ::CloseHandle(file);
        ::DeleteFileW(native_path(path).c_str());
        return error;
    }
    return AppendFile(reinterpret_cast<std::intptr_t>(file));
}

AppendFile::AppendFile(AppendFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), size_(other.size_), broken_(other.broken_) {}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
    if (this != &other) {
        Handle old(reinterpret_cast<HANDLE>(handle_));
        handle_ = std::exchange(other.handle_, -1);
        size_ = other.size_;
        broken_ = other.broken_;
    }
    return *this;
}

AppendFile::~AppendFile() {
    Handle closed(reinterpret_cast<HANDLE>(handle_));
}

Result<void> AppendFile::append(std::string_view text) {
    if (broken_ || handle_ == -1) {
        return OsError{ErrorKind::other, "an earlier append could not be undone"};
    }
    const HANDLE file = reinterpret_cast<HANDLE>(handle_);
    Result<void> written = write_all(file, text);
    if (written && !::FlushFileBuffers(file)) {
        written = last_error();
    }
    if (!written) {
        // Whatever part went in is cut off, so the next append starts on a whole one.
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(size_);
        broken_ = !::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !::SetEndOfFile(file) ||
                  !::FlushFileBuffers(file);
        return written;
    }
    size_ += text.size();
    return {};
}

bool append_file_in_use(const std::string& path) {
    // The writer's handle shares reading only, so this one asks for nothing more.
    const Handle file(::CreateFileW(native_path(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) {
        const DWORD code = ::GetLastError();
        return code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND;
    }
    if (!lock_far_byte(file.get())) {
        return true;
    }
    OVERLAPPED at = far_byte();
    ::UnlockFileEx(file.get(), 0, 1, 0, &at);
    return false;
}

std::string user_settings_folder(const Environment& environment) {
    const auto app_data = environment.get("APPDATA");
    if (!app_data || app_data->empty()) {
        return {};
    }
    const bool separated = app_data->back() == '\\' || app_data->back() == '/';
    return *app_data + (separated ? "Tesvane" : "\\Tesvane");
}

std::string user_state_folder(const Environment&) {
    return {};
}

std::string user_temp_folder(const Environment& environment) {
    for (const char* variable : {"TMPDIR", "TEMP", "TMP"}) {
        const auto folder = environment.get(variable);
        if (folder && !folder->empty() && is_directory(*folder) && can_create_file_in(*folder)) {
            return *folder;
        }
    }
    return platform_temp_folder();
}

}  // namespace tesvane::platform
