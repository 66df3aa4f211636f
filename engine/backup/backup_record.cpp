// Reading a set's record back: the manifest, then the journal lines a clean appended after it,
// each original taken once, within bounds that a hand-written or damaged file cannot pass.
#include <chrono>
#include <unordered_set>

#include "backup_manifest.h"
#include "tesvane/json_input.h"
#include "tesvane/path_text.h"

namespace tesvane {

using platform::ErrorKind;
using platform::OsError;

namespace {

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

// The copies of a record as they are read: each original once, the first kept, so that a
// record naming one file again and again restores it once. Originals are told apart as they
// are spelt: a folder that tells letter case apart (Linux, or a case-sensitive folder on
// Windows) holds "a.tmp" and "A.tmp" as two files, and a clean copies and removes both.
class CopyList {
  public:
    explicit CopyList(std::vector<BackupCopy>& copies) : copies_(copies) {}

    // False when `entry` is no copy object inside the set.
    bool take(const nlohmann::json& entry) {
        const auto original = entry.is_object() ? entry.find("original") : entry.end();
        const auto relative = entry.is_object() ? entry.find("copy") : entry.end();
        if (!entry.is_object() || original == entry.end() || relative == entry.end() ||
            !original->is_string() || !relative->is_string() ||
            original->get_ref<const std::string&>().empty() ||
            !is_inside_relative(relative->get_ref<const std::string&>())) {
            return false;
        }
        const std::string& text = original->get_ref<const std::string&>();
        if (seen_.insert(text).second) {
            copies_.push_back({text, relative->get<std::string>()});
        }
        return true;
    }

    std::size_t size() const { return copies_.size(); }

  private:
    std::vector<BackupCopy>& copies_;
    std::unordered_set<std::string> seen_;
};

// Adds the journal's whole lines; a missing journal adds nothing.
platform::Result<void> read_journal(const std::string& set_folder, CopyList& list) {
    auto text =
        platform::read_small_file(join_path(set_folder, kBackupJournalName), kMaxBackupRecordBytes);
    if (!text) {
        if (text.error().kind == ErrorKind::not_found) {
            return {};
        }
        return invalid(set_folder, "journal: " + text.error().description);
    }
    const std::string_view journal = text.value();
    std::size_t number = 0;
    // What follows the last line break is a line that was being written: no record.
    for (std::size_t start = 0, end; (end = journal.find('\n', start)) != std::string::npos;
         start = end + 1) {
        ++number;
        const std::string line = " (journal line " + std::to_string(number) + ")";
        if (end - start > kMaxJournalLine) {
            return invalid(set_folder, "a line too long" + line);
        }
        const ParsedJson entry = parse_json_bounded(journal.substr(start, end - start));
        if (!entry.ok() || !list.take(entry.value)) {
            return invalid(set_folder, "a line that is no copy" + line);
        }
        if (list.size() > kMaxBackupCopies) {
            return invalid(set_folder, "more than " + std::to_string(kMaxBackupCopies) + " copies");
        }
    }
    return {};
}

}  // namespace

platform::Result<BackupSetRecord> read_backup_manifest(const std::string& set_folder) {
    auto text = platform::read_small_file(join_path(set_folder, kBackupManifestName),
                                          kMaxBackupRecordBytes);
    if (!text) {
        return text.error();
    }
    const ParsedJson parsed = parse_json_bounded(text.value());
    const nlohmann::json& manifest = parsed.value;
    if (!parsed.ok() || !manifest.is_object()) {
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
    CopyList list(record.copies);
    for (const nlohmann::json& copy : *copies) {
        if (!list.take(copy)) {
            return invalid(set_folder, "a copy without its original or outside the set");
        }
        if (list.size() > kMaxBackupCopies) {
            return invalid(set_folder, "more than " + std::to_string(kMaxBackupCopies) + " copies");
        }
    }
    if (auto journal = read_journal(set_folder, list); !journal) {
        return journal.error();
    }
    return record;
}

}  // namespace tesvane
