// Everything the engine asks of the operating system. windows.cpp answers with Win32 calls;
// posix.cpp treats a Wine prefix as the Windows machine. Paths are UTF-8 Windows path texts
// ("C:\Users\x"); only the implementations turn them into native paths.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tesvane/platform/os_error.h"

namespace tesvane::platform {

using FileTime = std::chrono::system_clock::time_point;

// ---- Environment -------------------------------------------------------------------------

// Where the engine reads environment variables. Tests supply their own source instead of
// changing the process environment, which is not safe while other threads run.
class Environment {
  public:
    virtual ~Environment() = default;
    virtual std::optional<std::string> get(std::string_view name) const = 0;
};

// The process environment. On POSIX, variables that are unset there take the values Wine
// gives a Windows program (USERNAME, USERPROFILE, APPDATA, LOCALAPPDATA, TEMP, TMP).
const Environment& process_environment();

// ---- Drives ------------------------------------------------------------------------------

// GetLogicalDrives: bit 0 is drive A, bit 25 drive Z; 0 when the call fails.
// Throws OsFailure only when the drives cannot be queried at all.
std::uint32_t logical_drive_mask();

// Whether the drive's root folder exists: present and ready. On POSIX the host's own root
// folder (Wine's z:) never counts, so nothing is ever stored straight into "/".
bool drive_ready(char letter);

struct DiskSpace {
    std::uint64_t total_bytes = 0;
    std::uint64_t free_bytes = 0;
};

// GetDiskFreeSpaceExW("C:"): both values stay 0 when the call fails.
DiskSpace system_drive_space();

// ---- File system: reading ----------------------------------------------------------------

enum class FileType { none, file, directory, other };

// Status of a path, following symbolic links.
struct FileStatus {
    FileType type = FileType::none;
    std::uint64_t size = 0;
    FileTime last_write{};
};

Result<FileStatus> status(const std::string& path);

// When the file or folder was created, as the file system reports it (on POSIX the birth
// time where the file system keeps one, else the last status change).
Result<FileTime> creation_time(const std::string& path);

// Never fail: a path whose attributes cannot be read neither exists nor is a file or folder.
bool exists(const std::string& path);
bool is_regular_file(const std::string& path);
bool is_directory(const std::string& path);

// One entry of a folder listing, with its metadata taken from the listing where the platform
// provides it. For a link, `type`, `size` and `last_write` describe its target; `is_link`
// marks symbolic links, junctions and mount points, which walks never enter.
struct DirEntry {
    std::string name;
    FileType type = FileType::none;
    bool is_link = false;
    std::uint64_t size = 0;
    FileTime last_write{};
    std::optional<OsError> status_error;  // set when the entry's metadata could not be read
    // A regular file whose metadata the listing left to be read later (OpenFolder::read_status).
    bool status_pending = false;
};

// The folder's entries in the order the file system returns them, "." and ".." left out.
// With `stop`, a listing still under way when it turns true ends within a few hundred
// entries, failing with listing_stopped(): a cancelled scan does not wait for the rest of a
// folder of a hundred thousand files.
Result<std::vector<DirEntry>> list_directory(const std::string& path,
                                             const std::atomic<bool>* stop = nullptr);

inline constexpr std::size_t kListingStopInterval = 256;  // entries between two looks at stop
inline OsError listing_stopped() {
    return {ErrorKind::other, "listing stopped"};
}

// The system's own full form of a fully qualified path: on Windows GetFullPathNameW, which
// also turns a device name such as "C:\x\CON" into "\\.\CON", then GetLongPathNameW for an
// existing path, so "C:\PROGRA~1" reads "C:\Program Files"; on POSIX each name spelled as a
// listing spells it.
std::string system_full_path(const std::string& path);
// The same for `name` inside `folder`, a path in that full form. On POSIX from the name's text
// alone: the folder is not read for a spelling, so a restore into a folder of many files looks
// the name up in the listing it keeps; on Windows as system_full_path reads the whole path.
std::string system_full_path_of_new_name(const std::string& folder, std::string_view name);

// A canonical drive path with every link, junction or mount point on the way to its longest
// existing part resolved, the rest as written: "C:\Users\All Users\x" is
// "C:\ProgramData\x". The path itself when nothing of it can be resolved to a drive path. On
// POSIX a host path ("/home/me/x") comes back with its links resolved as well.
std::string final_drive_path(const std::string& path);

// ---- File system: changing ---------------------------------------------------------------

Result<void> create_directories(const std::string& path);
// Creates one folder (its parent must exist), only for the caller: ErrorKind::already_exists
// when anything of that name is there, so two callers never both get the same new folder.
Result<void> create_new_directory(const std::string& path);
// Remove a file (or a link itself), and a file, folder or link with everything beneath it.
// The folder holding `path` is taken as a root (open_folder.h): below it no link is followed
// and no other file system entered.
Result<void> remove_file(const std::string& path);
Result<void> remove_tree(const std::string& path);

// ---- Private folders ----------------------------------------------------------------------

// Creates a folder and the missing folders above it so that only the user reaches them: mode
// 0700 on POSIX; on Windows a protected access list granting the user, SYSTEM and
// Administrators full control. Folders that exist are left as they are.
Result<void> create_private_directories(const std::string& path);

// Who a folder's owner is: the process's user, the system (root), or anyone else.
enum class Owner { user, system, other };

// Who owns a folder and who else may write in it. Read on POSIX only: on Windows `known` is
// false, and an access list the user chose is theirs to keep.
struct FolderAccess {
    bool known = false;
    bool is_link = false;            // the path itself is a link; the rest tells of its target
    Owner link_owner = Owner::user;  // the owner of the link itself
    Owner owner = Owner::user;
    bool writable_by_group = false;
    bool writable_by_others = false;
};

// The folder's access facts; ErrorKind::not_found when nothing is there.
Result<FolderAccess> folder_access(const std::string& path);

// ---- Small files --------------------------------------------------------------------------

// What read_small_file does with a link (or junction) as the last component.
enum class LastLink { refuse, follow };

// The whole contents of a regular file of at most `max_bytes`. A link (or junction) as the
// last component is not followed but refused unless `last_link` says follow (a file of the
// user's own, which may well be a link to where they keep it); anything but a regular file
// and a file that is larger are refused either way.
Result<std::string> read_small_file(const std::string& path, std::uint64_t max_bytes,
                                    LastLink last_link = LastLink::refuse);

// Who may read a file the program writes besides the user: whoever the folder lets (the
// settings), or no one (the clean history). On Windows the user's profile folder, which
// holds both, is the user's alone either way.
enum class FileReaders { as_usual, user_only };

// A regular file read in pieces by one that must not hold it whole, opened as read_small_file
// opens a file and refused where it refuses one. Its reads go on seeing the file that was
// opened, even once another takes its path.
class ReadOnlyFile {
  public:
    static Result<ReadOnlyFile> open(const std::string& path, std::uint64_t max_bytes,
                                     LastLink last_link = LastLink::refuse);

    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&&) = delete;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile();

    // Up to `size` bytes from `offset` into `buffer`: how many, 0 at the file's end.
    Result<std::size_t> read_at(std::uint64_t offset, char* buffer, std::size_t size) const;

  private:
    explicit ReadOnlyFile(std::intptr_t handle) : handle_(handle) {}

    std::intptr_t handle_;  // POSIX: the descriptor; Windows: the HANDLE; -1: none
};

// Replaces the file at `path` (creating it when missing) so that a reader finds the old
// contents or the new, never a part: written to a temporary file in the same folder, flushed,
// then renamed over it. A link at `path` is replaced, never written through; a folder, pipe,
// device or socket there is refused and stays.
Result<void> replace_file_atomically(const std::string& path, std::string_view contents,
                                     FileReaders readers = FileReaders::as_usual);

// Renames the file `from` to `to`, replacing a file already there; both in one folder.
Result<void> rename_replacing(const std::string& from, const std::string& to);

// A new file that only grows, held open by its one writer: each append is on the disk when
// it returns. An append that fails part-way is cut off again, so the file holds whole appends
// and, after a crash, at most one cut short at its end; when even that fails, every later
// append fails too.
class AppendFile {
  public:
    // Creates the file; ErrorKind::already_exists when the name is taken (a link included).
    // The file stays locked while this object holds it: append_file_in_use tells so to any
    // other process, or another handle of this one.
    static Result<AppendFile> create_new(const std::string& path);

    AppendFile(AppendFile&& other) noexcept;
    AppendFile& operator=(AppendFile&& other) noexcept;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;
    ~AppendFile();

    Result<void> append(std::string_view text);

  private:
    explicit AppendFile(std::intptr_t handle) : handle_(handle) {}

    std::intptr_t handle_;  // POSIX: the descriptor; Windows: the HANDLE; -1: none
    std::uint64_t size_ = 0;
    bool broken_ = false;  // a failed append could not be cut off
};

// Whether an AppendFile holds the file at `path` now. A file that is there but cannot be
// opened or probed counts as held: a caller about to remove it must not guess.
bool append_file_in_use(const std::string& path);

// ---- Recycle bin -------------------------------------------------------------------------

// SHFileOperationW with FO_DELETE and FOF_ALLOWUNDO | FOF_NOCONFIRMATION for one file.
// The shell's result code (0 is success); an error when the shell cannot be reached.
Result<int> shell_recycle_file(const std::string& path);

// SHEmptyRecycleBinW(no window, all drives, no confirmation, progress or sound).
// The HRESULT (0 is success); an error when the shell cannot be reached. On POSIX it removes
// the Trash entries of the prefix's files and keeps every other one.
Result<std::int32_t> shell_empty_recycle_bin();

// What the shell's recycle bin holds outside C:\$Recycle.Bin, in bytes, which emptying it
// removes too. On Windows 0: the bin is that folder. On POSIX the size of the Trash entries
// of the prefix's files; 0 when the Trash cannot be read.
std::uint64_t shell_recycled_bytes();

// The same of only the entries recycled before `time`, as the shell recorded when; an entry
// whose time cannot be read is left out.
std::uint64_t shell_recycled_bytes_before(FileTime time);

// What emptying part of the bin outside C:\$Recycle.Bin removed, and what it left.
struct RecycledLeft {
    std::string path;
    OsError error;
};
struct RecycledRemoval {
    std::uint64_t removed_bytes = 0;
    std::vector<RecycledLeft> left;
};

// Removes the entries shell_recycled_bytes_before counts, one by one: each one's files, then
// its record, so that an entry that cannot go stays whole. On Windows nothing: the bin is
// C:\$Recycle.Bin.
RecycledRemoval shell_remove_recycled_before(FileTime time);

// ---- Processes ---------------------------------------------------------------------------

struct ProcessOutput {
    int exit_code = 0;
    std::string standard_output;  // UTF-8, converted from the default code page
    std::string standard_error;
    bool timed_out = false;  // killed at the time limit: exit_code says nothing then
};

// Runs a program found by the usual program search, waits for it and captures both output
// streams. A child still running after `time_limit` is killed and reported with timed_out,
// with what it wrote so far: no caller waits on a hung child for ever. ErrorKind::not_found
// when the program does not exist.
Result<ProcessOutput> run_process(const std::string& program,
                                  const std::vector<std::string>& arguments,
                                  std::chrono::milliseconds time_limit);

// The running program's own file: /proc/self/exe on Linux, GetModuleFileNameW on Windows.
Result<std::string> running_program_path();

// ---- Locale, text, time ------------------------------------------------------------------

// The user's regional-format locale name ("zh-CN" on Windows; on POSIX from LC_ALL, else
// LC_TIME, else LANG, e.g. "zh_CN.UTF-8").
std::string user_locale_name();

// The bytes a log line is written in: the ANSI code page on Windows (characters it lacks
// become "?"), UTF-8 elsewhere.
std::string to_log_encoding(std::string_view utf8);

// Whether a new file can be created in the folder (tried for real, then removed).
bool can_create_file_in(const std::string& folder);

// The platform's temporary folder, used when no environment variable names a usable one.
std::string platform_temp_folder();

// The user's temporary folder, where the backup folder goes without another drive. Windows:
// the first of TMPDIR, TEMP and TMP that names a folder in which a file can be created. POSIX:
// $TMPDIR when it names such a folder of the host, outside the Wine prefix and its drive C:,
// which the scanners read (Wine's TEMP lies there). Otherwise platform_temp_folder().
std::string user_temp_folder(const Environment& environment);

// The folder of Tesvane's own settings: Windows "%APPDATA%\Tesvane"; POSIX
// "$XDG_CONFIG_HOME/tesvane" for an absolute XDG_CONFIG_HOME, else "$HOME/.config/tesvane" (a
// host path). Empty when the environment names no such folder.
std::string user_settings_folder(const Environment& environment);

// The folder of Tesvane's own state, where the backup store goes by default: POSIX
// "$XDG_STATE_HOME/tesvane" for an absolute XDG_STATE_HOME, else "$HOME/.local/state/tesvane"
// (a host path). Empty on Windows, where the store goes on another drive, and when the
// environment names no such folder.
std::string user_state_folder(const Environment& environment);

// Broken-down local time; thread-safe.
std::tm to_local_tm(FileTime time);

}  // namespace tesvane::platform
