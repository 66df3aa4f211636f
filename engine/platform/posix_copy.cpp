// POSIX: the backup copy of one file between two open folders. Only a regular file is read
// (a pipe would hang the clean, a device fill the disk), a copy that fails part-way is
// removed, so a target either is a whole copy or does not exist, and a whole copy is on the
// disk when the call returns, or when its batch is made durable. The bytes are copied in the
// kernel where it allows.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <limits>

#include "posix_support.h"
#include "tesvane/platform/kernel_copies.h"
#include "tesvane/platform/open_folder.h"

namespace tesvane::platform {

using posix::FileDescriptor;
using posix::last_error;
using posix::native_name;

namespace {

std::atomic<bool> kernel_copies_allowed{true};

// Reads and writes from where both files stand until `left` bytes are copied or the source
// ends.
Result<void> copy_through_memory(int source, int target, std::uint64_t left) {
    std::array<char, 1 << 16> buffer;
    while (left > 0) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), left));
        const ssize_t count = ::read(source, buffer.data(), want);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return last_error();
        }
        if (count == 0) {
            return {};
        }
        for (ssize_t written = 0; written < count;) {
            const ssize_t step = ::write(target, buffer.data() + written, count - written);
            if (step < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return last_error();
            }
            written += step;
        }
        left -= static_cast<std::uint64_t>(count);
    }
    return {};
}

}  // namespace

void allow_kernel_copies(bool allowed) {
    kernel_copies_allowed.store(allowed, std::memory_order_relaxed);
}

Result<void> posix::copy_contents(int source, int target, std::uint64_t size) {
    // The kernel copies without the bytes passing through this process, one call for a small
    // file. It refuses some pairs of files (across file systems on older kernels, or file
    // systems without the call), and a few file systems copy nothing this way, returning 0
    // before the end: memory takes over from where both files stand, and a file that shrank
    // ends that copy at its end as well.
    std::uint64_t left = size;
    while (left > 0 && kernel_copies_allowed.load(std::memory_order_relaxed)) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, 1u << 30));
        const ssize_t copied = ::copy_file_range(source, nullptr, target, nullptr, want, 0);
        if (copied > 0) {
            left -= static_cast<std::uint64_t>(copied);
            continue;
        }
        if (copied == 0) {
            break;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            return last_error();
        }
        break;
    }
    return copy_through_memory(source, target, left);
}

Result<void> posix::copy_contents(int source, int target) {
    struct stat info;
    if (::fstat(source, &info) != 0) {
        return last_error();
    }
    if (auto copied = copy_contents(source, target, static_cast<std::uint64_t>(info.st_size));
        !copied) {
        return copied;
    }
    // Whatever was written to the source since its size was read is part of the copy too: the
    // original of a backup copy goes once it is copied, and bytes left out would be lost.
    return copy_through_memory(source, target, std::numeric_limits<std::uint64_t>::max());
}

Result<FileDescriptor> posix::open_regular_file(int folder, const std::string& name,
                                                struct stat* opened_status,
                                                const FileIdentity* checked) {
    // The file is looked at before it is opened, so that no device is opened (and reset or
    // read) in its place, and is the same file once opened, so that nothing swapped in
    // between is read; a caller that has just looked gives what it found.
    FileIdentity expected;
    if (checked != nullptr) {
        expected = *checked;
    } else {
        struct stat before;
        if (::fstatat(folder, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0) {
            return last_error();
        }
        if (S_ISLNK(before.st_mode)) {
            return OsError{ErrorKind::not_contained, "链接，未复制"};
        }
        if (!S_ISREG(before.st_mode)) {
            return OsError{ErrorKind::other, "not a regular file, not copied"};
        }
        expected = {static_cast<std::uint64_t>(before.st_dev),
                    static_cast<std::uint64_t>(before.st_ino)};
    }
    // O_NONBLOCK: should a pipe take the file's place meanwhile, opening it does not wait.
    FileDescriptor source(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!source.valid()) {
        return errno == ELOOP ? OsError{ErrorKind::not_contained, "链接，未复制"} : last_error();
    }
    struct stat opened;
    if (::fstat(source.get(), &opened) != 0) {
        return last_error();
    }
    if (!S_ISREG(opened.st_mode) ||
        !(FileIdentity{static_cast<std::uint64_t>(opened.st_dev),
                       static_cast<std::uint64_t>(opened.st_ino)} == expected)) {
        return OsError{ErrorKind::other, "not a regular file, not copied"};
    }
    if (opened_status != nullptr) {
        *opened_status = opened;
    }
    return source;
}

Result<FileIdentity> OpenFolder::copy_file_to(std::string_view name, const OpenFolder& target,
                                              std::string_view target_name, CopyFlush flush) const {
    auto source = posix::open_regular_file(static_cast<int>(handle_), native_name(name));
    if (!source) {
        return source.error();
    }
    struct stat info;
    if (::fstat(source.value().get(), &info) != 0) {
        return last_error();
    }
    const std::string target_native = native_name(target_name);
    const int target_folder = static_cast<int>(target.handle_);
    FileDescriptor copy(::openat(target_folder, target_native.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!copy.valid()) {
        return last_error();
    }
    // Wine shows a file without write permission as read-only: keep the permission bits, but
    // no set-user-ID, set-group-ID or sticky bit: a copy is data, never a program to run.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    const bool at_once = flush == CopyFlush::at_once;
    Result<void> copied = posix::copy_contents(source.value().get(), copy.get());
    if (copied && (::fchmod(copy.get(), info.st_mode & 0777) != 0 ||
                   ::futimens(copy.get(), times) != 0 || (at_once && ::fsync(copy.get()) != 0))) {
        copied = last_error();
    }
    if (::close(copy.release()) != 0 && copied) {
        copied = last_error();
    }
    // The copy's name is on the disk with its folder before the caller lets the original go.
    if (copied && at_once && ::fsync(target_folder) != 0) {
        copied = last_error();
    }
    if (!copied) {
        ::unlinkat(target_folder, target_native.c_str(), 0);  // no half copy stays behind
        return copied.error();
    }
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace tesvane::platform
