// Helpers shared by the Windows implementation files of the platform layer: text
// conversion, the extended-length path form, error values and handle ownership.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tesvane/platform/os_error.h"
#include "tesvane/platform/platform.h"

namespace tesvane::platform::windows {

// Conversions between UTF-16 and a code page: UTF-8 unless said otherwise.
std::wstring to_wide(std::string_view text, UINT code_page = CP_UTF8);
std::string from_wide(std::wstring_view wide, UINT code_page = CP_UTF8);
inline std::string to_utf8(std::wstring_view wide) {
    return from_wide(wide);
}

// The path in the form Win32 file calls take: full, and with the extended-length prefix
// ("\\?\" or "\\?\UNC\") when it is longer than the classic limit.
std::wstring native_path(const std::string& path);

OsError error_from_code(DWORD code);
inline OsError last_error() {
    return error_from_code(::GetLastError());
}

FileTime to_file_time(const FILETIME& time);
FILETIME to_filetime(FileTime time);

// Closes a kernel handle when it goes out of scope.
class Handle {
  public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : handle_(other.handle_) {
        other.handle_ = INVALID_HANDLE_VALUE;
    }
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = other.handle_;
            other.handle_ = INVALID_HANDLE_VALUE;
        }
        return *this;
    }

    HANDLE get() const { return handle_; }
    HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    void reset() {
        if (valid()) {
            ::CloseHandle(handle_);
        }
        handle_ = INVALID_HANDLE_VALUE;
    }

  private:
    HANDLE handle_;
};

// The path the system reached through `handle`, without the "\\?\" prefix; empty when it
// cannot tell (windows_open_folder.cpp).
std::wstring final_path(HANDLE handle);

// Where an entry of the folder held by the handle `folder` is expected to be, as the system
// gives final paths; empty when the folder's own final path is not known.
std::wstring child_path(std::intptr_t folder, std::string_view name);

// Opens `path` itself (never what a link there points to), refusing a link, junction or mount
// point, and checks it is the entry asked for: its final path is `expected` when both are
// known (windows_open_folder.cpp).
Result<Handle> open_entry(const std::string& path, DWORD access, DWORD share,
                          const std::optional<std::wstring>& expected);

// A regular disk file opened for reading (never a folder, link, pipe or device), as found at
// `expected` (windows_copy.cpp).
struct RegularFile {
    Handle handle;
    BY_HANDLE_FILE_INFORMATION info;
};
Result<RegularFile> open_regular_file(const std::string& path, const std::wstring& expected);

// Reads `source` from where it stands to its end into `target` (windows_copy.cpp).
Result<void> copy_contents(HANDLE source, HANDLE target);

// Creates a folder and the missing folders above it, each with `attributes` (nullptr: the
// folder above decides its access list) (windows.cpp).
Result<void> create_directories_with(const std::string& path, SECURITY_ATTRIBUTES* attributes);

}  // namespace tesvane::platform::windows
