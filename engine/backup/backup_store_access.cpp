/*
 * Vets the folder that holds backup copies before the clean writes to it. prepare_backup_store
 * creates the folder when it is missing and then always runs check_backup_store.
 * check_backup_store asks the platform for the folder's owner, link and write facts. Each fact
 * that rules the folder out becomes an access_denied error through refused; any other platform
 * failure keeps its own kind.
 */
#include "backup_store_access.h"

namespace tesvane {

using platform::ErrorKind;
using platform::OsError;
using platform::Owner;

namespace {

// Builds every refusal message in the same shape: the folder, what is wrong with it, then the
// advice to choose another folder.
OsError refused(const std::string& backup_dir, const std::string& reason) {
    return OsError{ErrorKind::access_denied,
                   "the backup folder " + backup_dir + " " + reason +
                       ": backup copies are kept only in a folder of your own that no one else "
                       "can change; choose another backup folder"};
}

}  // namespace

platform::Result<void> check_backup_store(const std::string& backup_dir) {
    const auto access = platform::folder_access(backup_dir);
    if (!access) {
        // A missing folder passes, and any other lookup error keeps its kind and gains the folder
        // name in front of the platform's description.
        if (access.error().kind == ErrorKind::not_found) {
            return {};
        }
        return OsError{access.error().kind,
                       "the backup folder " + backup_dir + ": " + access.error().description};
    }
    const platform::FolderAccess& facts = access.value();
    // When the platform cannot tell owner and rights, the folder passes without the checks below.
    if (!facts.known) {
        return {};
    }
    // Whoever owns a link can point it elsewhere at any time; only the system is trusted too.
    if (facts.is_link && facts.link_owner == Owner::other) {
        return refused(backup_dir, "is a link that another user owns");
    }
    // Only Owner::user passes here, so a system-owned folder is refused even though a system-owned
    // link passed the test above.
    if (facts.owner != Owner::user) {
        return refused(backup_dir, "belongs to another user");
    }
    if (facts.writable_by_group || facts.writable_by_others) {
        return refused(backup_dir, "can be written by other users");
    }
    return {};
}

platform::Result<void> prepare_backup_store(const std::string& backup_dir) {
    if (auto made = platform::create_private_directories(backup_dir); !made) {
        return OsError{made.error().kind, "the backup folder " + backup_dir +
                                              " cannot be created: " + made.error().description};
    }
    // The check runs after creation too, so the folder is judged by the facts it has once it
    // exists.
    return check_backup_store(backup_dir);
}

}  // namespace tesvane
