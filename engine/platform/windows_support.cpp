// Windows: the helpers every Win32 file of the platform layer shares — text in UTF-16 and
// code pages, native (extended-length) paths, errors from Win32 codes, and file times.
#include <cwchar>

#include "windows_support.h"

namespace tesvane::platform {

namespace windows {

// Converts through the given code page in two calls: the first, with no buffer, returns how many
// UTF-16 units are needed, and the second fills a string of exactly that size. A zero count from
// the sizing call leaves an empty string.
std::wstring to_wide(std::string_view text, UINT code_page) {
    if (text.empty()) {
        return {};
    }
    const int length =
        ::MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          length);
    return wide;
}

std::string from_wide(std::wstring_view wide, UINT code_page) {
    // Empty input returns early because the conversion calls treat a zero input length as a
    // failure, not as an empty result.
    if (wide.empty()) {
        return {};
    }
    const int length = ::WideCharToMultiByte(
        code_page, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                          length, nullptr, nullptr);
    return text;
}

std::wstring native_path(const std::string& path) {
    // Leave room for "\*" and an 8.3 name: CreateDirectoryW's limit is MAX_PATH - 12.
    constexpr std::size_t kClassicLimit = MAX_PATH - 12;
    std::wstring wide = to_wide(path);
    if (wide.size() < kClassicLimit || wide.rfind(L"\\\\?\\", 0) == 0) {
        return wide;
    }
    // Extended-length paths reach the file system without normalization, so the full path, with
    // relative parts and . or .. resolved, is built first. With no buffer the call returns the
    // size including the NUL; the second call returns the length without it, which resize keeps.
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        // If the path cannot be resolved, it goes back as it came and stays under the classic
        // limit.
        return wide;
    }
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    full.resize(length);
    // A UNC path keeps its server and share after the UNC prefix: \\server\share\a becomes
    // \\?\UNC\server\share\a.
    if (full.rfind(L"\\\\", 0) == 0) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

OsError error_from_code(DWORD code) {
    ErrorKind kind = ErrorKind::other;
    // Sharing and lock violations are reported as access_denied, as a plain denial is. Codes not
    // listed stay other, and the numeric code is carried in the OsError either way.
    switch (code) {
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            kind = ErrorKind::access_denied;
            break;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_NAME:
        case ERROR_DIRECTORY:
            kind = ErrorKind::not_found;
            break;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            kind = ErrorKind::already_exists;
            break;
        default:
            break;
    }
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through &buffer,
    // which is why it is cast and later freed with LocalFree.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string description;
    if (length > 0 && buffer != nullptr) {
        // The system ends its text with a line break; the text itself, final "." included,
        // stays as the system wrote it.
        std::wstring_view text(buffer, length);
        while (!text.empty() && std::wcschr(L"\r\n \t", text.back()) != nullptr) {
            text.remove_suffix(1);
        }
        description = to_utf8(text);
    }
    if (buffer != nullptr) {
        ::LocalFree(buffer);
    }
    // When the system has no text for the code, the description is built from the number, e.g.
    // 1234 gives "Windows error 1234".
    if (description.empty()) {
        description = "Windows error " + std::to_string(code);
    }
    return OsError{kind, description, static_cast<int>(code)};
}

// FILETIME counts 100 ns steps from 1601-01-01; the system clock counts from 1970-01-01.
constexpr std::int64_t kEpochDifference = 116444736000000000LL;

FileTime to_file_time(const FILETIME& time) {
    // A FILETIME equal to kEpochDifference gives 0 ticks, the system clock's epoch; 10,000,000
    // ticks more is one second after it. The cast truncates to FileTime's own duration.
    const std::int64_t ticks =
        (static_cast<std::int64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime) -
        kEpochDifference;
    return FileTime(std::chrono::duration_cast<FileTime::duration>(
        std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>(ticks)));
}

FILETIME to_filetime(FileTime time) {
    const std::int64_t ticks =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
            time.time_since_epoch())
            .count() +
        kEpochDifference;
    // The low 32 bits go to dwLowDateTime and the rest to dwHighDateTime, the inverse of the join
    // in to_file_time.
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace windows

}  // namespace tesvane::platform
