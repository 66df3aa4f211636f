// A folder held open by the clean and the backup store. It was reached beneath its root
// without following any link and without entering another file system, and everything done
// through it (listing, opening subfolders, copying, removing) names entries relative to it,
// so nothing it touches can lie outside the tree that was checked.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tesvane/platform/os_error.h"
#include "tesvane/platform/platform.h"

namespace tesvane::platform {

// Tells one folder from another whatever path reached it.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

// An entry as it is itself: a link is a link, whatever it points to.
struct EntryStatus {
    FileType type = FileType::none;  // `other` for a link, pipe, socket or device
    bool is_link = false;
    std::uint64_t size = 0;
    FileTime last_write{};
    // POSIX: the entry's own; Windows reads a status without opening the entry, and leaves it
    // empty.
    FileIdentity identity{};
};

class OpenFolder;

// When OpenFolder::create_subfolder puts the new folder's name on the disk.
enum class NewFolderFlush {
    // Before it returns.
    at_once,
    // POSIX: left to the caller, who flushes the parent folder (or its whole file system)
    // before anything depends on the new folder's name; Windows flushes no folder.
    by_caller,
};

// When OpenFolder::copy_file_to puts its copy on the disk.
enum class CopyFlush {
    // Before it returns: the copy and its name.
    at_once,
    // POSIX: left to OpenFolder::make_files_durable, so that a batch of copies waits for the
    // disk once; Windows flushes each copy all the same.
    with_batch,
};

// How OpenFolder::stage_copy writes a copy.
enum class Staging {
    // Under its temporary name, which a file already there may be the leftover of.
    temporary_name,
    // POSIX: as a file of no name in the folder, which takes one only when placed and is gone
    // however the process ends; under its temporary name where the file system refuses such a
    // file, and on Windows.
    unnamed,
};

// A copy written whole in a folder, unnamed or under a temporary name, and given its times and
// attributes, waiting to be made durable and given its real name. While it is held no other
// restore takes a temporary for a leftover; dropped without being placed, the temporary is
// removed (an unnamed file is gone with it).
class StagedFile {
  public:
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&&) = delete;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();

    // Gives the file `name` in its folder without replacing anything: with
    // ErrorKind::already_exists when the name is taken (the file stays staged for another
    // name). The identity of the file placed.
    Result<FileIdentity> place(std::string_view name);

    // Puts the bytes, times and attributes of every file on the disk, so that each may take
    // its name, and the entries of `folders` (names given since they were last flushed):
    // a result per file, in order, and one for the folders. POSIX: one syncfs of each file
    // system the files lie on (one journal commit for the lot), each file's fsync and each
    // folder's where that fails or no file shares a folder's; Windows: each file's
    // FlushFileBuffers.
    struct Durable {
        std::vector<Result<void>> files;
        Result<void> folders;
    };
    static Durable make_durable(std::span<StagedFile* const> files,
                                std::span<const OpenFolder* const> folders = {});

  private:
    friend class OpenFolder;
    StagedFile(std::intptr_t folder, std::intptr_t handle, std::string temporary,
               FileIdentity identity);

    std::intptr_t folder_;   // the folder's descriptor or HANDLE, not owned
    std::intptr_t handle_;   // the temporary's own, held until dropped; -1: none
    std::string temporary_;  // its name in the folder; empty: it has none
    FileIdentity identity_;
    bool placed_ = false;
};

class OpenFolder {
  public:
    // A canonical path on a drive ("C:\Users\me"), opened beneath that drive's root folder.
    // ErrorKind::not_contained when a link or another file system lies on the way.
    static Result<OpenFolder> open_beneath_drive(const std::string& path);
    // A folder taken as the root of its own tree (the backup folder, which may be a host
    // path on POSIX): the path itself may be reached through links, nothing beneath it is.
    static Result<OpenFolder> open_root(const std::string& path);

    OpenFolder(OpenFolder&& other) noexcept;
    OpenFolder& operator=(OpenFolder&& other) noexcept;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder();

    // The path text it stands for, and its entries' paths.
    const std::string& path() const { return path_; }
    std::string path_of(std::string_view name) const;
    const FileIdentity& identity() const { return identity_; }

    // A subfolder, never through a link and never on another file system.
    Result<OpenFolder> open_subfolder(std::string_view name) const;
    // The folder holding this one, provided it still is the folder with `expected` identity.
    Result<OpenFolder> open_parent(const FileIdentity& expected) const;
    // Creates the subfolder when it is missing, then opens it as open_subfolder does.
    Result<OpenFolder> create_subfolder(std::string_view name,
                                        NewFolderFlush flush = NewFolderFlush::at_once) const;

    // `stop` as for list_directory.
    Result<std::vector<DirEntry>> list(const std::atomic<bool>* stop = nullptr) const;
    // As list, but where reading a regular file's metadata costs a call of its own (POSIX),
    // the file comes with status_pending and no metadata, for read_status to read later.
    Result<std::vector<DirEntry>> list_leaving_file_statuses() const;
    // Reads the metadata of an entry that list_leaving_file_statuses left pending, as list
    // would have read it; an entry with none pending stays as it is.
    void read_status(DirEntry& entry) const;
    // Only the names of its entries, where reading their metadata would cost a call each.
    Result<std::vector<std::string>> list_names() const;
    Result<EntryStatus> entry_status(std::string_view name) const;
    // The name of the entry that `name` names ignoring letter case, as Windows matches it,
    // spelled as the folder spells it; ErrorKind::not_found when there is none.
    Result<std::string> spelling_of(std::string_view name) const;

    // Removes a file, or a link itself (never what it points to).
    Result<void> remove_file(std::string_view name) const;
    // Removes an empty subfolder, or a link to a folder itself; fails on one that holds
    // entries.
    Result<void> remove_empty_folder(std::string_view name) const;
    // Copies the regular file `name` (never a link, pipe, socket or device) to a new file
    // `target_name` in `target`, keeping its times and read-only attribute. Fails with
    // ErrorKind::already_exists, writing nothing, when the target name is taken; a copy that
    // fails part-way is removed. A copy that succeeds has been flushed to the disk, unless
    // `flush` leaves that to make_files_durable. The identity of the file copied, as
    // entry_status gives it (empty on Windows).
    Result<FileIdentity> copy_file_to(std::string_view name, const OpenFolder& target,
                                      std::string_view target_name,
                                      CopyFlush flush = CopyFlush::at_once) const;
    // Puts the files `names` of this folder, written by copy_file_to with CopyFlush::with_batch,
    // on the disk with their names: a result per file, in order, and one for the folder's
    // entries. POSIX: one syncfs of the folder's file system, each file's fsync and the
    // folder's where that fails; Windows: nothing left to do, each copy was flushed.
    StagedFile::Durable make_files_durable(std::span<const std::string> names) const;
    // Writes a copy of the regular file `name` into `target`, as `temporary_name` or unnamed as
    // `staging` says, to be made durable by StagedFile::make_durable and then placed by
    // StagedFile::place: on POSIX only its permission bits are kept (no set-user-ID,
    // set-group-ID or sticky bit), on Windows its read-only attribute; it belongs to whoever runs
    // the program. Written under `temporary_name`, a file already there is taken for the leftover
    // of a killed restore and removed only when it is a regular file of this user with no other
    // name, held by no running restore, whose bytes begin those of `name`; anything else there is
    // left alone and the copy fails. `checked`, where the caller has just found `name` a regular
    // file by entry_status: POSIX reads only the identity of the file it opens, which must be
    // that one; Windows checks the file as it opens it in any case.
    Result<StagedFile> stage_copy(std::string_view name, const OpenFolder& target,
                                  std::string_view temporary_name,
                                  Staging staging = Staging::temporary_name,
                                  const FileIdentity* checked = nullptr) const;
    // Puts the folder's entries as they are now (the names files were renamed to) on the disk.
    Result<void> flush_entries() const;
    // The identity of the entry itself (a link's own, never what it points to).
    Result<FileIdentity> entry_identity(std::string_view name) const;
    // Sends the file `name` to the recycle bin: the shell's result code, 0 on success.
    Result<int> recycle(std::string_view name) const;

  private:
    OpenFolder(std::string path, std::intptr_t handle, FileIdentity identity,
               std::uint64_t file_system);
    // close() on POSIX, CloseHandle on Windows.
    static void close_handle(std::intptr_t handle);

    std::string path_;
    std::intptr_t handle_;  // POSIX: the folder's descriptor; Windows: its HANDLE; -1: none
    FileIdentity identity_;
    std::uint64_t file_system_;  // POSIX: the mount it lies on; Windows: the volume
    // POSIX: its entries have been read through the descriptor, so a listing sets the
    // descriptor's place back to the start first; a folder just opened needs no such call.
    mutable bool read_before_ = false;
};

// The folder part of a path text: "C:\a\b" -> "C:\a", "C:\a" -> "C:\", "/x" -> "/".
std::string parent_path_text(const std::string& path);

// Removes `name` inside `folder` with everything beneath it: a link is removed as a link, no
// link is followed and no other file system is entered. Works however deep the tree is.
Result<void> remove_tree_in(const OpenFolder& folder, std::string_view name);

// Removes every entry of `folder` as remove_tree_in does, going on after a failure; the first
// failure, if any.
Result<void> remove_contents(const OpenFolder& folder);

}  // namespace tesvane::platform
