// Windows: the backup copy of one file between two open folders, and sending a file to the
// recycle bin. Only a regular disk file is read, a copy that fails part-way is removed, and a
// whole copy is on the disk when the call returns.
#include <array>

#include "tesvane/platform/open_folder.h"
#include "windows_support.h"

namespace tesvane::platform {

using windows::child_path;
using windows::Handle;
using windows::last_error;
using windows::native_path;
using windows::open_entry;

Result<windows::RegularFile> windows::open_regular_file(const std::string& path,
                                                        const std::wstring& expected) {
    auto file = open_entry(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, expected);
    if (!file) {
        return file.error();
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file.value().get(), &info)) {
        return last_error();
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        ::GetFileType(file.value().get()) != FILE_TYPE_DISK) {
        return OsError{ErrorKind::other, "not a regular file, not copied"};
    }
    return RegularFile{std::move(file.value()), info};
}

Result<void> windows::copy_contents(HANDLE source, HANDLE target) {
    std::array<char, 1 << 16> buffer;
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(source, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
            return last_error();
        }
        if (read == 0) {
            return {};
        }
        DWORD written = 0;
        if (!::WriteFile(target, buffer.data(), read, &written, nullptr) || written != read) {
            return last_error();
        }
    }
}

Result<FileIdentity> OpenFolder::copy_file_to(std::string_view name, const OpenFolder& target,
                                              std::string_view target_name, CopyFlush) const {
    // Each copy is flushed whatever the caller's batch: its handle is closed here, and its
    // folder, held for reading only, takes no flush (see flush_entries).
    auto source = windows::open_regular_file(path_of(name), child_path(handle_, name));
    if (!source) {
        return source.error();
    }
    const BY_HANDLE_FILE_INFORMATION& info = source.value().info;
    const std::wstring target_path = native_path(target.path_of(target_name));
    Handle copy(::CreateFileW(target_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!copy.valid()) {
        return last_error();
    }
    Result<void> copied = windows::copy_contents(source.value().handle.get(), copy.get());
    if (copied &&
        (!::SetFileTime(copy.get(), nullptr, &info.ftLastAccessTime, &info.ftLastWriteTime) ||
         !::FlushFileBuffers(copy.get()))) {
        copied = last_error();
    }
    copy.reset();
    if (copied && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) &&
        !::SetFileAttributesW(target_path.c_str(), FILE_ATTRIBUTE_READONLY)) {
        copied = last_error();
    }
    if (!copied) {
        ::SetFileAttributesW(target_path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(target_path.c_str());  // no half copy stays behind
        return copied.error();
    }
    return FileIdentity{};  // as entry_status, which reads none here
}

Result<int> OpenFolder::recycle(std::string_view name) const {
    // The shell takes a path: it is the path just checked to be the file itself.
    const std::string path = path_of(name);
    auto file = open_entry(path, FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           child_path(handle_, name));
    if (!file) {
        return file.error();
    }
    file.value().reset();
    return shell_recycle_file(path);
}

}  // namespace tesvane::platform
