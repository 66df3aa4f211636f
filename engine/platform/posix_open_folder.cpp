// POSIX: folders held open by descriptor. Paths on a drive are resolved beneath the drive's
// folder in the Wine prefix with openat2 (no link, no mount crossed) where the kernel has it,
// else one component at a time with O_NOFOLLOW and a mount check; names are matched
// ignoring letter case as Wine does.
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <utility>

#include "posix_support.h"
#include "tesvane/platform/open_folder.h"
#include "tesvane/platform/wine_prefix.h"

namespace tesvane::platform {

using posix::FileDescriptor;
using posix::last_error;
using posix::native_name;

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

OsError link_refused() {
    return OsError{ErrorKind::not_contained, "链接，未跟随"};
}

OsError mount_refused() {
    return OsError{ErrorKind::not_contained, "另一个文件系统（装载点），未进入", EXDEV};
}

// What an opened folder is and the mount it lies on (two folders on one file system but
// different mounts, a bind mount, differ too), read in one call: every folder a clean enters
// is described, so a second call per folder shows in a clean of many small folders.
struct FolderFacts {
    FileIdentity identity;
    std::uint64_t file_system = 0;
};

Result<FolderFacts> facts_of(int descriptor) {
    struct statx info {};
    if (::statx(descriptor, "", AT_EMPTY_PATH, STATX_INO | STATX_MNT_ID, &info) == 0 &&
        (info.stx_mask & STATX_INO)) {
        const auto device =
            static_cast<std::uint64_t>(::makedev(info.stx_dev_major, info.stx_dev_minor));
        return FolderFacts{FileIdentity{device, info.stx_ino},
                           (info.stx_mask & STATX_MNT_ID) ? info.stx_mnt_id : device};
    }
    struct stat fallback;
    if (::fstat(descriptor, &fallback) != 0) {
        return last_error();
    }
    const auto device = static_cast<std::uint64_t>(fallback.st_dev);
    return FolderFacts{FileIdentity{device, static_cast<std::uint64_t>(fallback.st_ino)}, device};
}

bool is_plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Why `name` in `parent` could not be opened as a folder.
OsError open_failure(int parent, const std::string& name) {
    const int error_number = errno;
    struct stat info;
    if (error_number == ELOOP ||
        (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISLNK(info.st_mode))) {
        return link_refused();
    }
    return posix::error_from_errno(error_number);
}

// A folder opened beneath another, with what it is.
struct OpenedFolder {
    FileDescriptor descriptor;
    FileIdentity identity;
};

// Opens the folder `name` inside `parent`: never a link, never on another mount.
Result<OpenedFolder> open_component(int parent, const std::string& name, std::uint64_t file_system,
                                    bool fold_case) {
    if (!is_plain_name(name)) {
        return OsError{ErrorKind::not_found, "not a name: " + name};
    }
    FileDescriptor folder(::openat(parent, name.c_str(), kFolderFlags));
    if (!folder.valid() && errno == ENOENT && fold_case) {
        // A copy of the descriptor, read from the start, for the listing to close.
        DIR* listing = ::fdopendir(::dup(parent));
        if (listing != nullptr) {
            ::rewinddir(listing);
        }
        if (const auto match = posix::find_ignoring_case(listing, name)) {
            folder = FileDescriptor(::openat(parent, match->c_str(), kFolderFlags));
        } else {
            errno = ENOENT;
        }
    }
    if (!folder.valid()) {
        return open_failure(parent, name);
    }
    auto facts = facts_of(folder.get());
    if (!facts) {
        return facts.error();
    }
    if (facts.value().file_system != file_system) {
        return mount_refused();
    }
    return OpenedFolder{std::move(folder), facts.value().identity};
}

// The whole relative path in one call, refusing links and mounts on the way. Nothing when
// the kernel lacks openat2 or the path is not spelled as on disk: the caller then goes
// component by component.
std::optional<Result<FileDescriptor>> open_in_one_call(int root, const std::string& relative) {
#ifdef SYS_openat2
    struct open_how how {};
    how.flags = kFolderFlags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV | RESOLVE_NO_MAGICLINKS;
    const long descriptor = ::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
    if (descriptor >= 0) {
        return Result<FileDescriptor>(FileDescriptor(static_cast<int>(descriptor)));
    }
    if (errno == ELOOP) {
        return Result<FileDescriptor>(link_refused());
    }
    if (errno == EXDEV) {
        return Result<FileDescriptor>(mount_refused());
    }
#endif
    (void)root;
    (void)relative;
    return std::nullopt;
}

}  // namespace

void OpenFolder::close_handle(std::intptr_t handle) {
    ::close(static_cast<int>(handle));
}

Result<OpenFolder> OpenFolder::open_beneath_drive(const std::string& path) {
    if (path.size() < 3 || path[1] != ':' || path[2] != '\\') {
        return OsError{ErrorKind::not_found, "not a path on a drive: " + path};
    }
    const std::string drive = wine_prefix() + "/dosdevices/" + posix::ascii_lower(path[0]) + ":";
    FileDescriptor root(::open(drive.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid()) {
        return last_error();
    }
    struct stat root_info;
    if (::fstat(root.get(), &root_info) != 0) {
        return last_error();
    }
    if (posix::is_host_folder(root_info)) {
        return posix::host_folder_error();
    }
    auto root_facts = facts_of(root.get());
    if (!root_facts) {
        return root_facts.error();
    }
    const std::uint64_t file_system = root_facts.value().file_system;

    std::vector<std::string> components;
    std::string relative;
    for (std::size_t start = 3; start < path.size();) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        components.push_back(native_name(std::string_view(path).substr(start, end - start)));
        if (!is_plain_name(components.back())) {
            return OsError{ErrorKind::not_found, "not a name: " + components.back()};
        }
        relative += (relative.empty() ? "" : "/") + components.back();
        start = end + 1;
    }

    FileDescriptor folder;
    auto whole = relative.empty() ? std::nullopt : open_in_one_call(root.get(), relative);
    if (whole && whole->ok()) {
        folder = std::move(whole->value());
    } else if (whole) {
        return whole->error();  // a link or a mount on the way
    } else {
        folder = std::move(root);
        for (const std::string& component : components) {
            auto next = open_component(folder.get(), component, file_system, true);
            if (!next) {
                return next.error();
            }
            folder = std::move(next.value().descriptor);
        }
    }
    auto facts = facts_of(folder.get());
    if (!facts) {
        return facts.error();
    }
    return OpenFolder(path, folder.release(), facts.value().identity, file_system);
}

Result<OpenFolder> OpenFolder::open_root(const std::string& path) {
    FileDescriptor folder(posix::on_native_path(path, [](const std::string& native) {
        return ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }));
    if (!folder.valid()) {
        return last_error();
    }
    struct stat info;
    if (::fstat(folder.get(), &info) != 0) {
        return last_error();
    }
    if (posix::is_host_folder(info)) {
        return posix::host_folder_error();
    }
    auto facts = facts_of(folder.get());
    if (!facts) {
        return facts.error();
    }
    return OpenFolder(path, folder.release(), facts.value().identity, facts.value().file_system);
}

Result<OpenFolder> OpenFolder::open_subfolder(std::string_view name) const {
    auto folder = open_component(static_cast<int>(handle_), native_name(name), file_system_, false);
    if (!folder) {
        return folder.error();
    }
    return OpenFolder(path_of(name), folder.value().descriptor.release(), folder.value().identity,
                      file_system_);
}

Result<OpenFolder> OpenFolder::open_parent(const FileIdentity& expected) const {
    FileDescriptor parent(::openat(static_cast<int>(handle_), "..", kFolderFlags));
    if (!parent.valid()) {
        return last_error();
    }
    auto facts = facts_of(parent.get());
    if (!facts) {
        return facts.error();
    }
    if (!(facts.value().identity == expected) || facts.value().file_system != file_system_) {
        return OsError{ErrorKind::not_contained, "目录已在此期间被移走"};
    }
    return OpenFolder(parent_path_text(path_), parent.release(), expected, file_system_);
}

Result<OpenFolder> OpenFolder::create_subfolder(std::string_view name, NewFolderFlush flush) const {
    const std::string native = native_name(name);
    if (is_plain_name(native)) {
        if (::mkdirat(static_cast<int>(handle_), native.c_str(), 0777) == 0) {
            // The new name is on the disk before anything made inside it is taken as safe: a
            // copy flushed into a folder that a power loss takes away is no copy.
            if (flush == NewFolderFlush::at_once && ::fsync(static_cast<int>(handle_)) != 0) {
                return last_error();
            }
        } else if (errno != EEXIST) {
            return last_error();
        }
    }
    return open_subfolder(name);
}

Result<std::vector<DirEntry>> OpenFolder::list(const std::atomic<bool>* stop) const {
    return posix::read_listing(static_cast<int>(handle_), std::exchange(read_before_, true), stop);
}

Result<std::vector<DirEntry>> OpenFolder::list_leaving_file_statuses() const {
    return posix::read_listing_leaving_files(static_cast<int>(handle_),
                                             std::exchange(read_before_, true));
}

void OpenFolder::read_status(DirEntry& entry) const {
    if (entry.status_pending) {
        posix::read_entry_status(static_cast<int>(handle_), native_name(entry.name), entry);
    }
}

Result<std::vector<std::string>> OpenFolder::list_names() const {
    return posix::read_entry_names(static_cast<int>(handle_), std::exchange(read_before_, true));
}

Result<std::string> OpenFolder::spelling_of(std::string_view name) const {
    const std::string native = native_name(name);
    struct stat info;
    if (!is_plain_name(native)) {
        return OsError{ErrorKind::not_found, "not a name: " + native};
    }
    if (::fstatat(static_cast<int>(handle_), native.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        return std::string(name);
    }
    if (errno != ENOENT) {
        return last_error();
    }
    // A copy of the descriptor, read from the start, for the listing to close; it shares the
    // descriptor's place.
    read_before_ = true;
    DIR* listing = ::fdopendir(::dup(static_cast<int>(handle_)));
    if (listing != nullptr) {
        ::rewinddir(listing);
    }
    if (const auto match = posix::find_ignoring_case(listing, native)) {
        return posix::windows_name(*match);
    }
    return OsError{ErrorKind::not_found, "no entry " + native};
}

Result<EntryStatus> OpenFolder::entry_status(std::string_view name) const {
    const std::string native = native_name(name);
    struct stat info;
    if (!is_plain_name(native) ||
        ::fstatat(static_cast<int>(handle_), native.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return is_plain_name(native) ? last_error()
                                     : OsError{ErrorKind::not_found, "not a name: " + native};
    }
    if (S_ISLNK(info.st_mode)) {
        return EntryStatus{FileType::other, true, 0, {}, {}};
    }
    const FileStatus own = posix::status_of(info);
    return EntryStatus{
        own.type,
        false,
        own.size,
        own.last_write,
        {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)}};
}

Result<FileIdentity> OpenFolder::entry_identity(std::string_view name) const {
    const std::string native = native_name(name);
    struct stat info;
    if (!is_plain_name(native)) {
        return OsError{ErrorKind::not_found, "not a name: " + native};
    }
    if (::fstatat(static_cast<int>(handle_), native.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return last_error();
    }
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

Result<void> OpenFolder::remove_file(std::string_view name) const {
    const std::string native = native_name(name);
    if (!is_plain_name(native)) {
        return OsError{ErrorKind::not_found, "not a name: " + native};
    }
    if (::unlinkat(static_cast<int>(handle_), native.c_str(), 0) != 0) {
        return last_error();
    }
    return {};
}

Result<void> OpenFolder::remove_empty_folder(std::string_view name) const {
    const std::string native = native_name(name);
    if (!is_plain_name(native)) {
        return OsError{ErrorKind::not_found, "not a name: " + native};
    }
    const int folder = static_cast<int>(handle_);
    if (::unlinkat(folder, native.c_str(), AT_REMOVEDIR) == 0) {
        return {};
    }
    // A link in the folder's place goes as a link; only then is the entry looked at, so an
    // emptied folder costs one call.
    const int error_number = errno;
    struct stat info;
    if (error_number != ENOTDIR ||
        ::fstatat(folder, native.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(info.st_mode)) {
        return posix::error_from_errno(error_number);
    }
    if (::unlinkat(folder, native.c_str(), 0) != 0) {
        return last_error();
    }
    return {};
}

}  // namespace tesvane::platform
