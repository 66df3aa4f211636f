// Windows side of the test helpers: drive C: is the machine's own (under Wine, the prefix's).
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "test_support.h"

namespace tesvane::testing {

namespace {
// The bytes are reinterpreted as char8_t, so the path reads them as UTF-8 and not in the ANSI code
// page.
std::filesystem::path wide_path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
}  // namespace

// Nothing to set up, because drive C: already exists.
void prepare_test_machine() {}
void release_test_machine() {}

void write_file_at(const std::string& path, const std::string& contents) {
    std::ofstream file(wide_path(path), std::ios::binary);
    file << contents;
}

void write_sized_file(const std::string& path, std::uint64_t size) {
    { std::ofstream file(wide_path(path), std::ios::binary | std::ios::trunc); }
    std::filesystem::resize_file(wide_path(path), size);
}

void set_last_write(const std::string& path, platform::FileTime time) {
    // FILETIME counts 100-nanosecond ticks from 1601; the added constant is the number of such
    // ticks from 1601 to 1970.
    const auto ticks =
        std::chrono::duration_cast<std::chrono::duration<long long, std::ratio<1, 10000000>>>(
            time.time_since_epoch())
            .count() +
        116444736000000000LL;
    // FILETIME holds the 64-bit tick count as low and high 32-bit halves.
    const FILETIME stamp{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
    // FILE_WRITE_ATTRIBUTES is all SetFileTime needs, and FILE_FLAG_BACKUP_SEMANTICS lets folders
    // be opened too.
    HANDLE file = ::CreateFileW(wide_path(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ::SetFileTime(file, nullptr, nullptr, &stamp);
    ::CloseHandle(file);
}

void set_read_only(const std::string& path, bool read_only) {
    // The current attributes are read first, so only the read-only bit changes.
    const DWORD attributes = ::GetFileAttributesW(wide_path(path).c_str());
    ::SetFileAttributesW(wide_path(path).c_str(), read_only
                                                      ? attributes | FILE_ATTRIBUTE_READONLY
                                                      : attributes & ~FILE_ATTRIBUTE_READONLY);
}

bool is_read_only(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(wide_path(path).c_str());
    // A missing path yields INVALID_FILE_ATTRIBUTES and reports false.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

ScopedProcessVariable::ScopedProcessVariable(const std::string& name, const std::string& value)
    : name_(name) {
    const std::wstring key = wide_path(name).wstring();
    wchar_t buffer[32768];
    // 32768 wide characters is the largest value a variable can hold. A length of 0 means unset or
    // empty, and either way saved_ stays empty.
    const DWORD length = ::GetEnvironmentVariableW(key.c_str(), buffer, 32768);
    if (length > 0 && length < 32768) {
        const std::u8string utf8 = std::filesystem::path(std::wstring(buffer, length)).u8string();
        saved_ = std::string(utf8.begin(), utf8.end());
    }
    ::SetEnvironmentVariableW(key.c_str(), wide_path(value).wstring().c_str());
}

ScopedProcessVariable::~ScopedProcessVariable() {
    const std::wstring key = wide_path(name_).wstring();
    ::SetEnvironmentVariableW(key.c_str(), saved_ ? wide_path(*saved_).wstring().c_str() : nullptr);
}

ScopedTrash::ScopedTrash() = default;
ScopedTrash::~ScopedTrash() = default;

bool can_make_unreadable_folders() {
    // Always false, so tests that need an unreadable folder skip on Windows.
    return false;
}
void make_unreadable(const std::string&) {}
void make_readable(const std::string&) {}
// Returns false, so callers know a read-only folder could not be arranged.
bool make_read_only_folder(const std::string&) {
    return false;
}

bool make_directory_link(const std::string& target, const std::string& link) {
    // Wine accepts the call without creating anything; real Windows needs a privilege.
    const bool created = ::CreateSymbolicLinkW(wide_path(link).c_str(), wide_path(target).c_str(),
                                               SYMBOLIC_LINK_FLAG_DIRECTORY | 2) != 0;
    return created && std::filesystem::is_symlink(wide_path(link));
}

bool make_file_link(const std::string& target, const std::string& link) {
    const bool created =
        ::CreateSymbolicLinkW(wide_path(link).c_str(), wide_path(target).c_str(), 2) != 0;
    // As with folder links, the result counts only if a symbolic link really exists afterwards.
    return created && std::filesystem::is_symlink(wide_path(link));
}

}  // namespace tesvane::testing
