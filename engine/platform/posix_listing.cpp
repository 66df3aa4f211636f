// POSIX: reading a folder's listing with each entry's metadata, relative to the open folder
// and with names as Windows programs see them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "posix_support.h"

namespace tesvane::platform::posix {

FileTime to_file_time(const struct timespec& time) {
    return FileTime(std::chrono::duration_cast<FileTime::duration>(
        std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec)));
}

FileType type_of_mode(mode_t mode) {
    if (S_ISREG(mode)) {
        return FileType::file;
    }
    if (S_ISDIR(mode)) {
        return FileType::directory;
    }
    return FileType::other;
}

FileStatus status_of(const struct stat& info) {
    return FileStatus{type_of_mode(info.st_mode), static_cast<std::uint64_t>(info.st_size),
                      to_file_time(info.st_mtim)};
}

namespace {

// The names and kinds as the folder's listing gives them, before any metadata is read: the
// names one after another in one text, each ended by a NUL for the calls that take it, so
// that a name costs no allocation of its own before its entry's.
class ListedNames {
  public:
    void add(std::string_view name, unsigned char type) {
        names_.push_back({text_.size(), name.size(), type});
        text_.append(name);
        text_ += '\0';
    }
    // Room for the names of a first read of `bytes` bytes of records at once, which is all of
    // most folders: a folder of a few names would otherwise grow both parts several times.
    void make_room(std::size_t bytes) {
        text_.reserve(bytes);  // a record holds its name, its NUL and more
        names_.reserve(bytes / kSmallestRecord);
    }
    std::size_t size() const { return names_.size(); }
    std::string_view name(std::size_t index) const {
        return {text_.data() + names_[index].at, names_[index].length};
    }
    const char* c_name(std::size_t index) const { return text_.data() + names_[index].at; }
    unsigned char type(std::size_t index) const { return names_[index].type; }  // d_type

  private:
    // A dirent64 of a name of one byte: its fixed part, the name and the NUL, aligned to 8.
    static constexpr std::size_t kSmallestRecord = 24;
    struct Name {
        std::size_t at;
        std::size_t length;
        unsigned char type;
    };
    std::string text_;
    std::vector<Name> names_;
};

// A folder of this many entries or more has their metadata read on several threads: one
// such folder (a temp folder of tens of thousands of files) can otherwise end a whole scan.
constexpr std::size_t kEntriesForHelpers = 8192;
constexpr std::size_t kEntriesPerHelper = 4096;
constexpr unsigned kMostThreads = 8;

// The metadata of `name` in the folder, as a listing reads it, into `entry` (its name aside).
void describe_status(int folder_descriptor, const char* name, unsigned char listed_type,
                     DirEntry& entry) {
    struct stat info;
    if (::fstatat(folder_descriptor, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        // Listed as a file but gone or refused by now: the caller decides what that means.
        entry.type = listed_type == DT_REG ? FileType::file : FileType::none;
        entry.status_error = last_error();
    } else if (S_ISLNK(info.st_mode)) {
        entry.is_link = true;
        if (::fstatat(folder_descriptor, name, &info, 0) == 0) {
            const FileStatus target = status_of(info);
            entry.type = target.type;
            entry.size = target.size;
            entry.last_write = target.last_write;
        } else if (errno == ENOENT) {
            entry.type = FileType::other;  // dangling: neither file nor folder
        } else {
            entry.status_error = last_error();
        }
    } else {
        const FileStatus own = status_of(info);
        entry.type = own.type;
        entry.size = own.size;
        entry.last_write = own.last_write;
    }
}

// Listed name `index` with its metadata, read relative to the open folder, into the fresh
// `entry`.
void describe_entry(int folder_descriptor, const ListedNames& names, std::size_t index,
                    DirEntry& entry) {
    entry.name = windows_name(names.name(index));
    if (names.type(index) == DT_DIR) {  // folders need no metadata: walks only enter them
        entry.type = FileType::directory;
        return;
    }
    describe_status(folder_descriptor, names.c_name(index), names.type(index), entry);
}

// Describes names [begin, end) into the same places of `entries`, looking at `stop` after
// every kListingStopInterval-th entry of the whole listing; false when it was set.
bool describe_range(int folder_descriptor, const ListedNames& names, std::vector<DirEntry>& entries,
                    std::size_t begin, std::size_t end, const std::atomic<bool>* stop) {
    for (std::size_t index = begin; index < end; ++index) {
        describe_entry(folder_descriptor, names, index, entries[index]);
        if (stop != nullptr && (index + 1) % kListingStopInterval == 0 &&
            stop->load(std::memory_order_relaxed)) {
            return false;
        }
    }
    return true;
}

// The metadata of every listed name, in the listing's order; false when stopped.
bool describe_all(int folder_descriptor, const ListedNames& names, std::vector<DirEntry>& entries,
                  const std::atomic<bool>* stop) {
    entries.resize(names.size());
    const std::size_t count = names.size();
    std::size_t threads = 1;
    if (count >= kEntriesForHelpers) {
        threads =
            std::min<std::size_t>({kMostThreads, std::max(1u, std::thread::hardware_concurrency()),
                                   count / kEntriesPerHelper});
    }
    const std::size_t share = (count + threads - 1) / threads;
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);            // so that only the start of a thread can fail below
    std::vector<char> finished(threads, 0);  // not vector<bool>: each helper writes its own
    try {
        for (std::size_t part = 1; part < threads; ++part) {
            helpers.emplace_back([&, part] {
                finished[part] = describe_range(folder_descriptor, names, entries, part * share,
                                                std::min(count, (part + 1) * share), stop);
            });
        }
    } catch (const std::system_error&) {
        // No thread to be had: this one reads what the helpers that started do not.
        for (std::size_t part = helpers.size() + 1; part < threads; ++part) {
            finished[part] = describe_range(folder_descriptor, names, entries, part * share,
                                            std::min(count, (part + 1) * share), stop);
        }
    }
    finished[0] =
        describe_range(folder_descriptor, names, entries, 0, std::min(count, share), stop);
    for (std::thread& helper : helpers) {
        helper.join();
    }
    return std::all_of(finished.begin(), finished.end(), [](char done) { return done != 0; });
}

// The folder's names and kinds as getdents64 gives them, from its start, "." and ".." left out;
// `rewind` as for read_listing.
Result<ListedNames> read_names(int folder_descriptor, bool rewind) {
    // An open folder listed before is listed again from its start.
    if (rewind && ::lseek(folder_descriptor, 0, SEEK_SET) != 0) {
        return last_error();
    }
    // getdents64 straight into a buffer: the listing needs no DIR stream around the
    // descriptor, and large folders come in few calls.
    ListedNames names;
    alignas(dirent64) std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t filled = ::getdents64(folder_descriptor, buffer.data(), buffer.size());
        if (filled < 0) {
            return last_error();  // the listing failed part-way
        }
        if (filled == 0) {
            break;
        }
        if (names.size() == 0) {
            names.make_room(static_cast<std::size_t>(filled));
        }
        for (ssize_t offset = 0; offset < filled;) {
            const auto* raw = reinterpret_cast<const dirent64*>(buffer.data() + offset);
            offset += raw->d_reclen;
            const std::string_view name = raw->d_name;
            if (name == "." && might_be_host_folder(raw->d_ino)) {
                struct stat folder_info;
                if (::fstat(folder_descriptor, &folder_info) == 0 && is_host_folder(folder_info)) {
                    return host_folder_error();
                }
            }
            if (name != "." && name != "..") {
                names.add(name, raw->d_type);
            }
        }
    }
    return names;
}

}  // namespace

Result<std::vector<DirEntry>> read_listing(int folder_descriptor, bool rewind,
                                           const std::atomic<bool>* stop) {
    auto names = read_names(folder_descriptor, rewind);
    if (!names) {
        return names.error();
    }
    std::vector<DirEntry> entries;
    if (!describe_all(folder_descriptor, names.value(), entries, stop)) {
        return listing_stopped();
    }
    return entries;
}

Result<std::vector<DirEntry>> read_listing_leaving_files(int folder_descriptor, bool rewind) {
    auto names = read_names(folder_descriptor, rewind);
    if (!names) {
        return names.error();
    }
    const ListedNames& listed = names.value();
    std::vector<DirEntry> entries(listed.size());
    for (std::size_t index = 0; index < listed.size(); ++index) {
        if (listed.type(index) == DT_REG) {
            entries[index].name = windows_name(listed.name(index));
            entries[index].type = FileType::file;
            entries[index].status_pending = true;
        } else {
            describe_entry(folder_descriptor, listed, index, entries[index]);
        }
    }
    return entries;
}

void read_entry_status(int folder_descriptor, const std::string& native, DirEntry& entry) {
    DirEntry read;
    read.name = std::move(entry.name);
    describe_status(folder_descriptor, native.c_str(), DT_REG, read);
    entry = std::move(read);
}

Result<std::vector<std::string>> read_entry_names(int folder_descriptor, bool rewind) {
    auto listed = read_names(folder_descriptor, rewind);
    if (!listed) {
        return listed.error();
    }
    std::vector<std::string> names;
    names.reserve(listed.value().size());
    for (std::size_t index = 0; index < listed.value().size(); ++index) {
        names.push_back(windows_name(listed.value().name(index)));
    }
    return names;
}

}  // namespace tesvane::platform::posix
