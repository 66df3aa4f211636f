// POSIX: folders only their user reaches (mode 0700), and who owns a folder and who else may
// write in it, for the backup store.
#include <sys/stat.h>
#include <unistd.h>

#include "posix_support.h"
#include "tesvane/platform/platform.h"
#include "tesvane/platform/wine_prefix.h"

namespace tesvane::platform {

using posix::error_from_errno;
using posix::last_error;

namespace {

// Creates the native folder `native` and each missing folder above it with mode 0700.
Result<void> make_private_folder(std::string native) {
    while (native.size() > 1 && native.back() == '/') {
        native.pop_back();
    }
    struct stat info {};
    if (::stat(native.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? Result<void>{} : Result<void>(error_from_errno(ENOTDIR));
    }
    if (errno != ENOENT) {
        return last_error();
    }
    if (const std::size_t slash = native.rfind('/'); slash != std::string::npos && slash > 0) {
        if (auto made = make_private_folder(native.substr(0, slash)); !made) {
            return made;
        }
    }
    // One made by someone else meanwhile is judged by whoever checks it next.
    if (::mkdir(native.c_str(), 0700) != 0) {
        return errno == EEXIST ? Result<void>{} : last_error();
    }
    // The store's folders are on the disk before the sets made in them rely on them.
    return posix::sync_parent_of(native);
}

Owner owner_of(uid_t uid) {
    if (uid == ::geteuid()) {
        return Owner::user;
    }
    return uid == 0 ? Owner::system : Owner::other;
}

}  // namespace

Result<void> create_private_directories(const std::string& path) {
    return make_private_folder(native_path(path));
}

Result<FolderAccess> folder_access(const std::string& path) {
    const std::string native = native_path(path);
    struct stat entry {};
    if (::lstat(native.c_str(), &entry) != 0) {
        return last_error();
    }
    struct stat target = entry;
    const bool is_link = S_ISLNK(entry.st_mode);
    if (is_link && ::stat(native.c_str(), &target) != 0) {
        return last_error();
    }
    return FolderAccess{.known = true,
                        .is_link = is_link,
                        .link_owner = owner_of(entry.st_uid),
                        .owner = owner_of(target.st_uid),
                        .writable_by_group = (target.st_mode & S_IWGRP) != 0,
                        .writable_by_others = (target.st_mode & S_IWOTH) != 0};
}

}  // namespace tesvane::platform
