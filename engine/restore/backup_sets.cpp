// Opening a set of the store and its copies, the files a set holds, and removing a set.
#include "backup_sets.h"

#include "backup_manifest.h"
#include "backup_store_access.h"
#include "tesvane/backup_restore.h"
#include "tesvane/engine_log.h"
#include "tesvane/path_text.h"

namespace tesvane {

using platform::ErrorKind;
using platform::OpenFolder;
using platform::OsError;
using platform::OsFailure;
using platform::Result;

namespace {

std::string without_trailing_separators(std::string path) {
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/') &&
           !(path.size() == 3 && path[1] == ':')) {
        path.pop_back();
    }
    return path;
}

OsError not_in_store(const std::string& set_folder, const std::string& backup_dir) {
    return OsError{ErrorKind::not_contained,
                   "not a backup set in the backup folder " + backup_dir + ": " + set_folder};
}

}  // namespace

Result<StoreSet> open_store_set(const std::string& backup_dir, const std::string& set_folder) {
    const std::string path = without_trailing_separators(set_folder);
    const std::string name(file_name_of(path));
    // The last component must name an entry: an empty name, ".", "..", a name with a colon, or a
    // path with no folder part before the name is refused before anything is opened.
    if (name.empty() || name == "." || name == ".." || name.find(':') != std::string::npos ||
        path == name) {
        return not_in_store(set_folder, backup_dir);
    }
    if (auto allowed = check_backup_store(backup_dir); !allowed) {
        return allowed.error();
    }
    auto store = OpenFolder::open_root(backup_dir);
    if (!store) {
        return OsError{store.error().kind,
                       "the backup folder " + backup_dir + ": " + store.error().description};
    }
    // The set must sit directly inside the store: its parent, opened on its own, has to be the
    // store's folder by identity, so another spelling of the store's path still matches; store
    // D:\b passes set D:\b\s1 but not D:\b\x\s1.
    const auto parent = OpenFolder::open_root(platform::parent_path_text(path));
    if (!parent || !(parent.value().identity() == store.value().identity())) {
        return not_in_store(set_folder, backup_dir);
    }
    auto set = store.value().open_subfolder(name);  // never through a link
    if (!set) {
        return OsError{set.error().kind, set_folder + ": " + set.error().description};
    }
    // The store handle travels with the set, so a caller can act on the set by its name within the
    // store.
    return StoreSet{std::move(store.value()), name, std::move(set.value())};
}

std::vector<std::string> copy_components(std::string_view copy) {
    std::vector<std::string> components;
    std::size_t start = 0;
    // Running while start <= size keeps empty components and always yields at least one: "x/y\z"
    // gives x, y, z; "a\" gives a and an empty name; an empty copy gives one empty name, so locate
    // always has a last element.
    while (start <= copy.size()) {
        const std::size_t end = std::min(copy.find_first_of("\\/", start), copy.size());
        components.emplace_back(copy.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

std::string copy_path_in(const std::string& set_folder, std::string_view copy) {
    // Each component joined as join_path joins it, in one string: this is made for every file.
    std::string path;
    path.reserve(set_folder.size() + 1 + copy.size());
    path = set_folder;
    std::size_t start = 0;
    while (start <= copy.size()) {
        const std::size_t end = std::min(copy.find_first_of("\\/", start), copy.size());
        // Empty components are skipped, and the separator follows the set folder's first
        // character: '/' when it starts with '/', '\' otherwise; D:\b\s1 with x/y gives
        // D:\b\s1\x\y.
        if (end > start) {
            if (!path.empty() && path.back() != '\\' && path.back() != '/') {
                path += path.front() == '/' ? '/' : '\\';
            }
            path += copy.substr(start, end - start);
        }
        start = end + 1;
    }
    return path;
}

Result<SetReader::Located> SetReader::locate(std::string_view copy) {
    std::vector<std::string> names = copy_components(copy);
    std::string name = std::move(names.back());
    names.pop_back();
    // The opened folder chain is kept between calls so copies in one folder reuse it; it is
    // rebuilt from the set only when the folder components change or a failed walk dropped it. The
    // returned pointer refers to this reader's folder and holds only until a later locate reopens.
    if (names != open_names_ || (!names.empty() && !folder_)) {
        folder_.reset();
        open_names_.clear();
        for (const std::string& folder_name : names) {
            auto next = (folder_ ? *folder_ : set_).open_subfolder(folder_name);
            if (!next) {
                // A failed walk leaves no folder and cleared names, so the next call walks again
                // from the set.
                folder_.reset();
                return next.error();
            }
            folder_ = std::move(next.value());
        }
        open_names_ = std::move(names);
    }
    return Located{folder_ ? &*folder_ : &set_, std::move(name)};
}

Result<platform::EntryStatus> SetReader::regular_file(const Located& located) const {
    const auto status = located.folder->entry_status(located.name);
    if (!status) {
        return status.error();
    }
    // A link or anything other than a file is refused even where it exists, so a link inside the
    // set is not taken as a copy.
    if (status.value().is_link || status.value().type != platform::FileType::file) {
        return OsError{ErrorKind::other, "the copy is not a regular file"};
    }
    return status;
}

Result<BackupRecordReader> read_restorable_record(const std::string& set_path) {
    auto record = BackupRecordReader::open(set_path);
    if (!record) {
        // A damaged set is the store's own: the user is told what is wrong with it.
        return OsError{ErrorKind::other,
                       "not restorable: " + (record.error().kind == ErrorKind::not_found
                                                 ? "no backup manifest: " + set_path
                                                 : record.error().description)};
    }
    return record;
}

std::vector<BackupSetFile> backup_set_files(const EngineContext& engine,
                                            const std::string& set_folder) {
    auto opened = open_store_set(engine.backup_dir, set_folder);
    if (!opened) {
        throw OsFailure(opened.error());
    }
    const std::string set_path = opened.value().set.path();
    const auto manifest = read_restorable_record(set_path);
    if (!manifest) {
        throw OsFailure(manifest.error());
    }
    SetReader reader(std::move(opened.value().set));
    std::vector<BackupSetFile> files;
    files.reserve(manifest.value().size());
    const auto read = manifest.value().for_each([&](const BackupCopy& copy) {
        // A copy that cannot be located or is not a regular file is listed with size 0 instead of
        // failing the listing; only a failure to read the manifest throws.
        std::uint64_t size = 0;
        if (const auto located = reader.locate(copy.copy)) {
            const auto regular = reader.regular_file(located.value());
            size = regular ? regular.value().size : 0;
        }
        files.push_back({copy.original, copy_path_in(set_path, copy.copy), size});
        return true;
    });
    if (!read) {
        throw OsFailure(read.error());
    }
    return files;
}

void delete_backup_set(const EngineContext& engine, const std::string& set_folder) {
    std::string path;
    std::string name;
    // The set's own handle is closed before removal: Windows keeps a held folder.
    auto store = [&]() -> Result<OpenFolder> {
        auto opened = open_store_set(engine.backup_dir, set_folder);
        if (!opened) {
            return opened.error();
        }
        path = opened.value().set.path();
        name = opened.value().name;
        // Only the store's own sets: a backup folder the user chose may hold folders of theirs.
        if (!BackupRecordReader::open(path)) {
            return OsError{ErrorKind::other, "not a backup set of Tesvane: no manifest: " + path};
        }
        // A clean still filling the set removes each original once its copy is recorded there:
        // the copies of the files it removes next would go with the set.
        if (platform::append_file_in_use(join_path(path, kBackupJournalName))) {
            return OsError{ErrorKind::other, "a clean is still filling this backup set: " + path};
        }
        return std::move(opened.value().store);
    }();
    if (!store) {
        engine_log::error("删除备份失败: " + set_folder + ", " + store.error().description);
        throw OsFailure(store.error());
    }
    // Removal goes through the store handle and the set's bare name, not through the path text.
    if (auto removed = platform::remove_tree_in(store.value(), name); !removed) {
        engine_log::error("删除备份失败: " + path + ", " + removed.error().description);
        throw OsFailure(removed.error());
    }
    engine_log::info("已删除备份: " + path);
}

}  // namespace tesvane
