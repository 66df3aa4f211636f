// POSIX side of the test helpers: a Wine prefix of the tests' own, so nothing touches ~/.wine.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "test_support.h"
#include "tesvane/platform/wine_prefix.h"

namespace tesvane::testing {

namespace {
// Set by prepare_test_machine and removed by release_test_machine.
std::filesystem::path test_prefix;
}

void prepare_test_machine() {
    // mkdtemp replaces the Xs and creates the folder, so each run gets a prefix of its own.
    char pattern[] = "/tmp/tesvane-prefix-XXXXXX";
    test_prefix = ::mkdtemp(pattern);
    std::filesystem::create_directories(test_prefix / "drive_c");
    std::filesystem::create_directories(test_prefix / "dosdevices");
    // The relative link dosdevices/c: -> ../drive_c is what maps drive C: onto drive_c inside the
    // prefix.
    std::filesystem::create_directory_symlink("../drive_c", test_prefix / "dosdevices" / "c:");
    platform::set_wine_prefix(test_prefix.string());
    // Recycled files go to a trash of the tests' own; no other thread runs yet.
    ::setenv("XDG_DATA_HOME", (test_prefix / "xdg").c_str(), 1);
}

void release_test_machine() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing at the end of the run.
    std::filesystem::remove_all(test_prefix, ignored);
}

void write_file_at(const std::string& path, const std::string& contents) {
    std::ofstream file(platform::native_path(path), std::ios::binary);
    file << contents;
}

void write_sized_file(const std::string& path, std::uint64_t size) {
    const std::string native = platform::native_path(path);
    { std::ofstream file(native, std::ios::binary | std::ios::trunc); }
    std::filesystem::resize_file(native, size);
}

void set_last_write(const std::string& path, platform::FileTime time) {
    const auto since_epoch = time.time_since_epoch();
    // Flooring keeps the nanosecond remainder non-negative: 1.25 s gives {1, 250000000} and -0.5 s
    // gives {-1, 500000000}.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
    // UTIME_OMIT leaves the access time unchanged; only the modification time is set.
    const struct timespec times[2] = {
        {0, UTIME_OMIT},
        {static_cast<time_t>(seconds.count()),
         static_cast<long>(std::chrono::nanoseconds(since_epoch - seconds).count())}};
    ::utimensat(AT_FDCWD, platform::native_path(path).c_str(), times, 0);
}

void set_read_only(const std::string& path, bool read_only) {
    std::error_code ignored;
    // Removing owner write makes the file read-only as Wine shows it; adding it back undoes that.
    std::filesystem::permissions(
        platform::native_path(path), std::filesystem::perms::owner_write,
        read_only ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add,
        ignored);
}

bool is_read_only(const std::string& path) {
    // A missing path reports false instead of relying on the permissions of a path that does not
    // exist.
    return ::access(platform::native_path(path).c_str(), F_OK) == 0 &&
           (std::filesystem::status(platform::native_path(path)).permissions() &
            std::filesystem::perms::owner_write) == std::filesystem::perms::none;
}

ScopedProcessVariable::ScopedProcessVariable(const std::string& name, const std::string& value)
    : name_(name) {
    // An unset variable leaves saved_ empty, so the destructor unsets it rather than restoring a
    // value.
    if (const char* old = std::getenv(name.c_str())) {
        saved_ = old;
    }
    ::setenv(name.c_str(), value.c_str(), 1);
}

ScopedProcessVariable::~ScopedProcessVariable() {
    if (saved_) {
        ::setenv(name_.c_str(), saved_->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

ScopedTrash::ScopedTrash() {
    char pattern[] = "/tmp/tesvane-xdg-XXXXXX";
    // The Trash folder itself is not created here; only the data home is.
    data_home_ = ::mkdtemp(pattern);
    folder_ = data_home_ + "/Trash";
    variable_.emplace("XDG_DATA_HOME", data_home_);
}

ScopedTrash::~ScopedTrash() {
    // XDG_DATA_HOME is restored before the folder it pointed to is deleted.
    variable_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(data_home_, ignored);
}

bool can_make_unreadable_folders() {
    // Root ignores permission bits, so chmod 0 would not stop it from reading.
    return ::geteuid() != 0;
}

void make_unreadable(const std::string& folder) {
    ::chmod(platform::native_path(folder).c_str(), 0);
}

// The immutable flag binds root too, where the file system has it.
bool set_immutable(const std::string& folder, bool immutable) {
    // O_DIRECTORY makes the open fail for anything that is not a folder, and the result is false.
    const int descriptor = ::open(platform::native_path(folder).c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) {
        return false;
    }
    int flags = 0;
    bool done = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    // The flags are written back only if reading them worked, so other flags are never overwritten
    // blindly.
    done = done && ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(descriptor);
    return done;
}

bool make_read_only_folder(const std::string& folder) {
    // For root, chmod would not bind, so the immutable flag is used instead.
    if (::geteuid() == 0) {
        return set_immutable(folder, true);
    }
    // 0555 keeps read and search, so entries can still be listed, but takes away write for
    // everyone.
    return ::chmod(platform::native_path(folder).c_str(), 0555) == 0;
}

void make_readable(const std::string& folder) {
    if (::geteuid() == 0) {
        // The immutable flag is cleared first, because chmod fails on an immutable folder.
        set_immutable(folder, false);
    }
    ::chmod(platform::native_path(folder).c_str(), 0755);
}

bool make_directory_link(const std::string& target, const std::string& link) {
    std::error_code error;
    // The error_code overload turns a failure into false instead of an exception.
    std::filesystem::create_directory_symlink(platform::native_path(target),
                                              platform::native_path(link), error);
    return !error;
}

bool make_file_link(const std::string& target, const std::string& link) {
    std::error_code error;
    std::filesystem::create_symlink(platform::native_path(target), platform::native_path(link),
                                    error);
    return !error;
}

}  // namespace tesvane::testing
