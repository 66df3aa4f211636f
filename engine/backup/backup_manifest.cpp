#include "backup_manifest.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "engine_log.h"
#include "local_time.h"
#include "path_text.h"

namespace tesvane {

using platform::ErrorKind;
using platform::OsError;

namespace {

constexpr const char* kCreatedPattern = "%Y-%m-%dT%H:%M:%S";
// Far above any real set's (a clean of 100,000 files writes some 20 MiB), and still a bound
// on what a stray file named like a manifest can make the store read into memory.
constexpr std::uint64_t kMaxManifestBytes = 256ull << 20;
// While copies accumulate the file is rewritten after this many new ones, or after a quarter
// of those already saved when that is more: a crash loses little, and a large clean writes
// the growing file a few dozen times, not once per copy.
constexpr std::size_t kSaveBatch = 512;

OsError invalid(const std::string& set_folder, std::string_view why) {
    return OsError{ErrorKind::other,
                   "not a backup set manifest (" + std::string(why) + "): " + set_folder};
}

bool two_digits_in(std::string_view text, std::size_t at, int low, int high) {
    const char tens = text[at];
    const char ones = text[at + 1];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9') {
        return false;
    }
    const int value = (tens - '0') * 10 + (ones - '0');
    return value >= low && value <= high;
}

// "2026-12-15T09:31:07": a real date, hours 0-23, minutes and seconds 0-59.
bool is_created_time(std::string_view text) {
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || !two_digits_in(text, 0, 0, 99) ||
        !two_digits_in(text, 2, 0, 99) || !two_digits_in(text, 5, 1, 12) ||
        !two_digits_in(text, 8, 1, 31) || !two_digits_in(text, 11, 0, 23) ||
        !two_digits_in(text, 14, 0, 59) || !two_digits_in(text, 17, 0, 59)) {
        return false;
    }
    const auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (char c : text.substr(at, length)) {
            value = value * 10 + (c - '0');
        }
        return value;
    };
    return std::chrono::year_month_day{std::chrono::year(number(0, 4)),
                                       std::chrono::month(static_cast<unsigned>(number(5, 2))),
                                       std::chrono::day(static_cast<unsigned>(number(8, 2)))}
        .ok();
}

// A path inside the set folder: relative, no drive or stream (":"), no empty, "." or ".."
// component, so that a restore cannot be led out of the set.
bool is_inside_relative(std::string_view copy) {
    if (copy.empty() || copy.find(':') != std::string_view::npos ||
        copy.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = copy.find_first_of("\\/", start);
        const std::string_view component = copy.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (component.empty() || component == "." || component == "..") {
            return false;
        }
        if (end == std::string_view::npos) {
            return true;
        }
        start = end + 1;
    }
}

std::string json_text(const std::string& text) {
    // Bytes that are not UTF-8 (a POSIX name) become U+FFFD rather than failing the clean.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

platform::Result<BackupSetRecord> read_backup_manifest(const std::string& set_folder) {
    auto text =
        platform::read_small_file(join_path(set_folder, kBackupManifestName), kMaxManifestBytes);
    if (!text) {
        return text.error();
    }
    const nlohmann::json manifest = nlohmann::json::parse(text.value(), nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object()) {
        return invalid(set_folder, "no JSON object");
    }
    const auto format = manifest.find("format");
    if (format == manifest.end() || !format->is_number_integer() ||
        format->get<std::int64_t>() != kBackupManifestFormat) {
        return invalid(set_folder, "unknown format");
    }
    const auto created = manifest.find("created");
    if (created == manifest.end() || !created->is_string() ||
        !is_created_time(created->get_ref<const std::string&>())) {
        return invalid(set_folder, "no creation time");
    }
    const auto copies = manifest.find("copies");
    if (copies == manifest.end() || !copies->is_array()) {
        return invalid(set_folder, "no list of copies");
    }
    BackupSetRecord record{.created = created->get<std::string>()};
    record.copies.reserve(copies->size());
    for (const nlohmann::json& copy : *copies) {
        const auto original = copy.is_object() ? copy.find("original") : copy.end();
        const auto relative = copy.is_object() ? copy.find("copy") : copy.end();
        if (!copy.is_object() || original == copy.end() || relative == copy.end() ||
            !original->is_string() || !relative->is_string() ||
            original->get_ref<const std::string&>().empty() ||
            !is_inside_relative(relative->get_ref<const std::string&>())) {
            return invalid(set_folder, "a copy without its original or outside the set");
        }
        record.copies.push_back({original->get<std::string>(), relative->get<std::string>()});
    }
    return record;
}

BackupSetManifest::BackupSetManifest(std::string set_folder, std::string created)
    : set_folder_(std::move(set_folder)), created_(std::move(created)) {}

platform::Result<BackupSetManifest> BackupSetManifest::open(const std::string& set_folder,
                                                            platform::FileTime created) {
    BackupSetManifest manifest(set_folder, format_local_time(created, kCreatedPattern));
    if (auto existing = read_backup_manifest(set_folder)) {
        manifest.created_ = existing.value().created;
        for (const BackupCopy& copy : existing.value().copies) {
            manifest.append(copy.original, copy.copy);
        }
        manifest.saved_count_ = manifest.copy_count_;
        return manifest;
    }
    const auto listing = platform::list_directory(set_folder);
    if (!listing) {
        return listing.error();
    }
    if (!listing.value().empty()) {
        return OsError{ErrorKind::already_exists, "备份集目录已存在且不是备份集: " + set_folder};
    }
    if (auto saved = manifest.save(); !saved) {
        return saved.error();
    }
    return manifest;
}

void BackupSetManifest::append(const std::string& original, const std::string& relative_copy) {
    if (copy_count_ > 0) {
        copies_json_ += ",\n    ";
    }
    copies_json_ +=
        "{\"original\": " + json_text(original) + ", \"copy\": " + json_text(relative_copy) + "}";
    ++copy_count_;
}

void BackupSetManifest::add(const std::string& original, const std::string& relative_copy) {
    append(original, relative_copy);
    if (copy_count_ - saved_count_ >= std::max(kSaveBatch, saved_count_ / 4)) {
        if (auto saved = save(); !saved) {
            engine_log::warning("写入备份清单失败: " + set_folder_ + ", " +
                                saved.error().description);
        }
    }
}

void BackupSetManifest::add_copy_at(const std::string& original, const std::string& copy_path) {
    const std::size_t inside = copy_path.find_first_not_of("\\/", set_folder_.size());
    if (!copy_path.starts_with(set_folder_) || inside == std::string::npos ||
        inside == set_folder_.size()) {
        return;  // not a copy in this set
    }
    add(original, copy_path.substr(inside));
}

platform::Result<void> BackupSetManifest::save() {
    std::string text;
    text.reserve(copies_json_.size() + created_.size() + 64);
    text += "{\n  \"format\": " + std::to_string(kBackupManifestFormat) + ",\n  \"created\": ";
    text += json_text(created_);
    text += copy_count_ == 0 ? ",\n  \"copies\": [" : ",\n  \"copies\": [\n    ";
    text += copies_json_;
    text += copy_count_ == 0 ? "]\n}\n" : "\n  ]\n}\n";
    auto written =
        platform::replace_file_atomically(join_path(set_folder_, kBackupManifestName), text);
    if (written) {
        saved_count_ = copy_count_;
    }
    return written;
}

}  // namespace tesvane
