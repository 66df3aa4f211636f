// Windows recycle bin through the shell: SHFileOperationW to recycle one file and
// SHEmptyRecycleBinW to empty every drive's bin.
#include "tesvane/platform/windows_shell.h"

#include "tesvane/platform/platform.h"
#include "windows_support.h"

#include <shellapi.h>  // after windows.h, which it needs

namespace tesvane::platform {

Result<int> shell_recycle_file(const std::string& path) {
    // pFrom is a list of paths ended by an empty one: the path and two NULs. The shell does
    // not take the extended-length form, so the path goes as it stands.
    std::wstring from = windows::to_wide(path);
    from.append(2, L'\0');
    SHFILEOPSTRUCTW request{};
    request.hwnd = nullptr;
    request.wFunc = FO_DELETE;
    request.pFrom = from.c_str();
    request.pTo = nullptr;
    request.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION;
    request.fAnyOperationsAborted = FALSE;
    request.hNameMappings = nullptr;
    request.lpszProgressTitle = nullptr;
    return ::SHFileOperationW(&request);
}

Result<std::int32_t> shell_empty_recycle_bin() {
    return static_cast<std::int32_t>(::SHEmptyRecycleBinW(
        nullptr, nullptr, SHERB_NOCONFIRMATION | SHERB_NOPROGRESSUI | SHERB_NOSOUND));
}

std::uint64_t shell_recycled_bytes() {
    return 0;  // the recycle bin is C:\$Recycle.Bin itself, which the scan walks
}

std::uint64_t shell_recycled_bytes_before(FileTime) {
    return 0;
}

RecycledRemoval shell_remove_recycled_before(FileTime) {
    return {};
}

Result<void> shell_open(const std::string& path) {
    const auto result = reinterpret_cast<INT_PTR>(::ShellExecuteW(
        nullptr, nullptr, windows::to_wide(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result <= 32) {
        // The result is an error code of its own family; the thread's last error explains it.
        return windows::last_error();
    }
    return {};
}

}  // namespace tesvane::platform
