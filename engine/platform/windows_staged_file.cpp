// Windows: a restored file is written under a temporary name beside its target, held without
// sharing while it is written, flushed (once its batch is written), and renamed into place through
// its own handle without replacing anything, so a killed restore never leaves part of a file at the
// target's name.
#include <cstring>
#include <utility>
#include <vector>

#include "tesvane/platform/open_folder.h"
#include "windows_support.h"

#include <winternl.h>

namespace tesvane::platform {

using windows::child_path;
using windows::final_path;
using windows::Handle;
using windows::last_error;
using windows::native_path;

namespace {

FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber,
            static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

std::uint64_t size_of(const BY_HANDLE_FILE_INFORMATION& info) {
    return static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
}

bool reached_as_expected(HANDLE handle, const std::wstring& expected) {
    const std::wstring reached = final_path(handle);
    return reached.empty() || expected.empty() ||
           ::CompareStringOrdinal(reached.data(), static_cast<int>(reached.size()), expected.data(),
                                  static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

OsError not_a_leftover(const std::string& path) {
    return OsError{ErrorKind::other,
                   "the temporary name " + path + " holds a file that is no restore's leftover"};
}

// Clears the attributes (a read-only file cannot be deleted) and deletes the file on close.
void delete_on_close(HANDLE handle) {
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
    FILE_DISPOSITION_INFO disposition{TRUE};
    ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
}

// Whether the bytes of `leftover` are the first bytes of `source`; both read from the start.
Result<bool> begins(HANDLE source, HANDLE leftover) {
    std::vector<char> mine(1 << 16);
    std::vector<char> theirs(1 << 16);
    for (;;) {
        DWORD read_mine = 0;
        DWORD read_theirs = 0;
        if (!::ReadFile(leftover, mine.data(), static_cast<DWORD>(mine.size()), &read_mine,
                        nullptr) ||
            !::ReadFile(source, theirs.data(), read_mine, &read_theirs, nullptr)) {
            return last_error();
        }
        if (read_mine == 0) {
            return true;
        }
        if (read_theirs != read_mine || std::memcmp(mine.data(), theirs.data(), read_mine) != 0) {
            return false;
        }
    }
}

// Removes the temporary a killed restore of `source` left at `path`; refuses anything else.
// Opened without sharing: a restore still writing it holds it so, a killed one holds nothing.
Result<void> remove_leftover(const std::string& path, const std::wstring& expected,
                             const windows::RegularFile& source) {
    Handle leftover(::CreateFileW(native_path(path).c_str(),
                                  GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!leftover.valid()) {
        return ::GetLastError() == ERROR_SHARING_VIOLATION
                   ? OsError{ErrorKind::other, "another restore is writing " + path}
                   : last_error();
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(leftover.get(), &info)) {
        return last_error();
    }
    if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        ::GetFileType(leftover.get()) != FILE_TYPE_DISK || info.nNumberOfLinks != 1 ||
        size_of(info) > size_of(source.info) || !reached_as_expected(leftover.get(), expected)) {
        return not_a_leftover(path);
    }
    const auto same_bytes = begins(source.handle.get(), leftover.get());
    LARGE_INTEGER start{};
    if (!same_bytes || !::SetFilePointerEx(source.handle.get(), start, nullptr, FILE_BEGIN)) {
        return same_bytes ? last_error() : same_bytes.error();
    }
    if (!same_bytes.value()) {
        return not_a_leftover(path);
    }
    delete_on_close(leftover.get());
    return {};
}

// A new hidden file at `path`, held without sharing; refused when it is not where asked.
Result<Handle> create_exclusive(const std::string& path, const std::wstring& expected) {
    Handle file(::CreateFileW(native_path(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (!file.valid()) {
        return last_error();
    }
    if (!reached_as_expected(file.get(), expected)) {
        delete_on_close(file.get());
        return OsError{ErrorKind::not_contained, "a link, junction or mount point, not followed"};
    }
    return file;
}

}  // namespace

StagedFile::StagedFile(std::intptr_t folder, std::intptr_t handle, std::string temporary,
                       FileIdentity identity)
    : folder_(folder), handle_(handle), temporary_(std::move(temporary)), identity_(identity) {}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : folder_(other.folder_),
      handle_(std::exchange(other.handle_, -1)),
      temporary_(std::move(other.temporary_)),
      identity_(other.identity_),
      placed_(other.placed_) {}

StagedFile::~StagedFile() {
    if (handle_ == -1) {
        return;
    }
    // Never shared: the handle still is the temporary's (or the placed file's).
    if (!placed_) {
        delete_on_close(reinterpret_cast<HANDLE>(handle_));
    }
    ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

namespace {

// The rename goes to ntdll itself: SetFileInformationByHandle takes the new name as a path
// (Wine resolves it against the working folder), while the name here is one relative to the
// held folder. FILE_RENAME_INFO has FILE_RENAME_INFORMATION's layout.
Result<void> rename_in_folder(HANDLE file, HANDLE folder, std::string_view name) {
    using SetInformation =
        NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);
    using StatusToError = ULONG(NTAPI*)(NTSTATUS);
    constexpr auto kFileRenameInformation = static_cast<FILE_INFORMATION_CLASS>(10);
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    const auto set_information = reinterpret_cast<SetInformation>(
        reinterpret_cast<void*>(::GetProcAddress(ntdll, "NtSetInformationFile")));
    const auto status_to_error = reinterpret_cast<StatusToError>(
        reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlNtStatusToDosError")));
    if (set_information == nullptr || status_to_error == nullptr) {
        return last_error();
    }
    const std::wstring wide = windows::to_wide(name);
    const DWORD name_bytes = static_cast<DWORD>(wide.size() * sizeof(wchar_t));
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = folder;
    rename->FileNameLength = name_bytes;
    std::memcpy(rename->FileName, wide.data(), name_bytes);
    IO_STATUS_BLOCK io{};
    const NTSTATUS status = set_information(file, &io, rename, static_cast<ULONG>(buffer.size()),
                                            kFileRenameInformation);
    if (status < 0) {
        return windows::error_from_code(status_to_error(status));
    }
    return {};
}

}  // namespace

Result<FileIdentity> StagedFile::place(std::string_view name) {
    if (auto renamed = rename_in_folder(reinterpret_cast<HANDLE>(handle_),
                                        reinterpret_cast<HANDLE>(folder_), name);
        !renamed) {
        return renamed.error();
    }
    placed_ = true;
    return identity_;
}

// Windows has no unnamed file to give a name later: every copy is staged under its temporary
// name.
Result<StagedFile> OpenFolder::stage_copy(std::string_view name, const OpenFolder& target,
                                          std::string_view temporary_name, Staging,
                                          const FileIdentity*) const {
    auto source = windows::open_regular_file(path_of(name), child_path(handle_, name));
    if (!source) {
        return source.error();
    }
    const std::string temporary = target.path_of(temporary_name);
    const std::wstring expected = child_path(target.handle_, temporary_name);
    auto created = create_exclusive(temporary, expected);
    if (!created && created.error().kind == ErrorKind::already_exists) {
        if (auto removed = remove_leftover(temporary, expected, source.value()); !removed) {
            return removed.error();
        }
        created = create_exclusive(temporary, expected);
    }
    if (!created) {
        return created.error();
    }
    const HANDLE file = created.value().get();
    BY_HANDLE_FILE_INFORMATION made;
    if (!::GetFileInformationByHandle(file, &made)) {
        return last_error();
    }
    StagedFile staged(target.handle_, reinterpret_cast<std::intptr_t>(created.value().release()),
                      std::string(temporary_name), identity_of(made));
    const BY_HANDLE_FILE_INFORMATION& info = source.value().info;
    if (auto copied = windows::copy_contents(source.value().handle.get(), file); !copied) {
        return copied.error();
    }
    FILE_BASIC_INFO basic{};
    basic.LastAccessTime.LowPart = info.ftLastAccessTime.dwLowDateTime;
    basic.LastAccessTime.HighPart = static_cast<LONG>(info.ftLastAccessTime.dwHighDateTime);
    basic.LastWriteTime.LowPart = info.ftLastWriteTime.dwLowDateTime;
    basic.LastWriteTime.HighPart = static_cast<LONG>(info.ftLastWriteTime.dwHighDateTime);
    basic.FileAttributes = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
                               ? FILE_ATTRIBUTE_READONLY
                               : FILE_ATTRIBUTE_NORMAL;
    if (!::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic)) {
        return last_error();
    }
    return staged;
}

StagedFile::Durable StagedFile::make_durable(std::span<StagedFile* const> files,
                                             std::span<const OpenFolder* const>) {
    Durable durable{std::vector<Result<void>>(files.size()), {}};
    for (std::size_t index = 0; index < files.size(); ++index) {
        if (!::FlushFileBuffers(reinterpret_cast<HANDLE>(files[index]->handle_))) {
            durable.files[index] = last_error();
        }
    }
    return durable;
}

StagedFile::Durable OpenFolder::make_files_durable(std::span<const std::string> names) const {
    // copy_file_to flushed each of them before closing it.
    return StagedFile::Durable{std::vector<Result<void>>(names.size()), {}};
}

// NTFS logs a rename in its journal before the call returns, and the folder is held for
// reading only (FlushFileBuffers wants it writable): nothing more to do.
Result<void> OpenFolder::flush_entries() const {
    return {};
}

}  // namespace tesvane::platform
