// Writing a set's record while its clean runs: the manifest at the start, a journal line per
// copy, and the manifest again with every copy at the end.
#include "backup_manifest.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "tesvane/engine_log.h"
#include "tesvane/local_time.h"
#include "tesvane/path_text.h"

namespace tesvane {

using platform::ErrorKind;
using platform::OsError;

namespace {

constexpr const char* kCreatedPattern = "%Y-%m-%dT%H:%M:%S";

std::string json_text(const std::string& text) {
    // Bytes that are not UTF-8 (a POSIX name) become U+FFFD rather than failing the clean.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

BackupSetManifest::BackupSetManifest(std::string set_folder, std::string created)
    : set_folder_(std::move(set_folder)), created_(std::move(created)) {}

platform::Result<BackupSetManifest> BackupSetManifest::open(const std::string& set_folder,
                                                            platform::FileTime created) {
    const auto listing = platform::list_directory(set_folder);
    if (!listing) {
        return listing.error();
    }
    if (!listing.value().empty()) {
        return OsError{ErrorKind::already_exists, "备份集目录已存在且不为空: " + set_folder};
    }
    BackupSetManifest manifest(set_folder, format_local_time(created, kCreatedPattern));
    // The journal is held from before the manifest makes the folder a set: retention, of a
    // clean running beside this one, never takes a set whose journal is held.
    auto journal = platform::AppendFile::create_new(join_path(set_folder, kBackupJournalName));
    if (!journal) {
        return journal.error();
    }
    manifest.journal_ = std::move(journal.value());
    if (auto written = manifest.write_manifest(); !written) {
        // Without its manifest the folder is no set, and a journal alone nothing would remove.
        manifest.journal_.reset();
        const std::string journal_path = join_path(set_folder, kBackupJournalName);
        if (auto removed = platform::remove_file(journal_path); !removed) {
            engine_log::warning("删除备份日志失败: " + journal_path + ", " +
                                removed.error().description);
        }
        return written.error();
    }
    return manifest;
}

platform::Result<void> BackupSetManifest::add(const std::string& original,
                                              const std::string& relative_copy) {
    return std::move(add_batch({BackupCopy{original, relative_copy}}).front());
}

std::vector<platform::Result<void>> BackupSetManifest::add_batch(
    const std::vector<BackupCopy>& copies) {
    std::vector<platform::Result<void>> results(copies.size());
    last_batch_starts_.clear();
    if (!journal_) {
        results.assign(copies.size(), OsError{ErrorKind::other, "备份集已保存: " + set_folder_});
        return results;
    }
    std::string lines;
    std::string taken_json;
    std::size_t taken = 0;
    std::vector<std::size_t> starts;
    for (std::size_t index = 0; index < copies.size(); ++index) {
        const std::string entry = "{\"original\": " + json_text(copies[index].original) +
                                  ", \"copy\": " + json_text(copies[index].copy) + "}";
        // The manifest that will hold every copy must stay readable: a full set takes no more.
        if (copy_count_ + taken >= kMaxBackupCopies || entry.size() + 1 > kMaxJournalLine ||
            copies_json_.size() + taken_json.size() + entry.size() + 4096 > kMaxBackupRecordBytes) {
            results[index] = OsError{ErrorKind::other, "备份集已满: " + set_folder_};
            continue;
        }
        lines += entry + "\n";
        starts.push_back(copies_json_.size() + taken_json.size());
        if (copy_count_ + taken > 0) {
            taken_json += ",\n    ";
        }
        taken_json += entry;
        ++taken;
    }
    if (taken == 0) {
        return results;
    }
    if (auto appended = journal_->append(lines); !appended) {
        for (platform::Result<void>& result : results) {
            if (result) {
                result = appended;
            }
        }
        return results;
    }
    copies_json_ += taken_json;
    copy_count_ += taken;
    last_batch_starts_ = std::move(starts);
    return results;
}

void BackupSetManifest::forget_last(std::size_t count) {
    count = std::min(count, last_batch_starts_.size());
    if (count == 0) {
        return;
    }
    copies_json_.resize(last_batch_starts_[last_batch_starts_.size() - count]);
    last_batch_starts_.resize(last_batch_starts_.size() - count);
    copy_count_ -= count;
}

platform::Result<void> BackupSetManifest::add_copy_at(const std::string& original,
                                                      const std::string& copy_path) {
    const std::size_t inside = copy_path.find_first_not_of("\\/", set_folder_.size());
    if (!copy_path.starts_with(set_folder_) || inside == std::string::npos ||
        inside == set_folder_.size()) {
        return OsError{ErrorKind::not_contained, "not a copy in this set: " + copy_path};
    }
    return add(original, copy_path.substr(inside));
}

platform::Result<void> BackupSetManifest::write_manifest() const {
    std::string text;
    text.reserve(copies_json_.size() + created_.size() + 64);
    text += "{\n  \"format\": " + std::to_string(kBackupManifestFormat) + ",\n  \"created\": ";
    text += json_text(created_);
    text += copy_count_ == 0 ? ",\n  \"copies\": [" : ",\n  \"copies\": [\n    ";
    text += copies_json_;
    text += copy_count_ == 0 ? "]\n}\n" : "\n  ]\n}\n";
    return platform::replace_file_atomically(join_path(set_folder_, kBackupManifestName), text);
}

platform::Result<void> BackupSetManifest::save() {
    if (auto written = write_manifest(); !written) {
        return written;
    }
    // The manifest holds every line of the journal now; should the removal not happen, a
    // reader takes each copy once all the same.
    if (journal_) {
        journal_.reset();
        if (auto removed = platform::remove_file(join_path(set_folder_, kBackupJournalName));
            !removed) {
            engine_log::warning("删除备份日志失败: " + set_folder_ + ", " +
                                removed.error().description);
        }
    }
    return {};
}

}  // namespace tesvane
