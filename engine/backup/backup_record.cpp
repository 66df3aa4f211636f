// Reading a set's record back: the manifest, then the journal lines a clean appended after it,
// each original taken once, within bounds that a hand-written or damaged file cannot pass.
#include <algorithm>
#include <chrono>
#include <istream>
#include <unordered_set>

#include "backup_record_reader.h"
#include "manifest_events.h"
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

// The caller must ensure that at + 1 is inside text, and both bounds are inclusive. For example,
// "07" checked against 0..59 reads as 7 and passes.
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
    // The length test comes first so that every two_digits_in index below stays in range. The year
    // is checked as two pairs, each 00-99.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || !two_digits_in(text, 0, 0, 99) ||
        !two_digits_in(text, 2, 0, 99) || !two_digits_in(text, 5, 1, 12) ||
        !two_digits_in(text, 8, 1, 31) || !two_digits_in(text, 11, 0, 23) ||
        !two_digits_in(text, 14, 0, 59) || !two_digits_in(text, 17, 0, 59)) {
        return false;
    }
    // Every digit was already checked above, so this can read the digits without validating them
    // again.
    const auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (char c : text.substr(at, length)) {
            value = value * 10 + (c - '0');
        }
        return value;
    };
    // The range checks let day 31 through for any month, so ok() rejects impossible dates. For
    // example, "2025-02-29" passes 1-31 but fails here.
    return std::chrono::year_month_day{std::chrono::year(number(0, 4)),
                                       std::chrono::month(static_cast<unsigned>(number(5, 2))),
                                       std::chrono::day(static_cast<unsigned>(number(8, 2)))}
        .ok();
}

// A path inside the set folder: relative, no drive or stream (":"), no empty, "." or ".."
// component, so that a restore cannot be led out of the set.
bool is_inside_relative(std::string_view copy) {
    // The colon test rejects a drive such as "C:" and a stream name. An embedded NUL would cut the
    // path short at the system call.
    if (copy.empty() || copy.find(':') != std::string_view::npos ||
        copy.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    for (;;) {
        // Both separators split components, so "a\..\b" fails just like "a/../b". For example,
        // "sets/a.txt" gives "sets" then "a.txt" and passes. A leading "/x" gives an empty first
        // component and so rejects absolute paths, and "a/" gives an empty last one.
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

bool is_copy(const ManifestEntry& entry) {
    return entry.is_object && entry.original && !entry.original->empty() && entry.copy &&
           is_inside_relative(*entry.copy);
}

// A journal line as a manifest entry.
ManifestEntry entry_of(const nlohmann::json& line) {
    // A line that is not an object keeps is_object false, and is_copy then rejects it.
    ManifestEntry entry{.is_object = line.is_object()};
    if (entry.is_object) {
        for (const char* name : {"original", "copy"}) {
            const auto member = line.find(name);
            // Only string members are taken. A number or null leaves that optional empty, which
            // is_copy rejects.
            if (member != line.end() && member->is_string()) {
                (name[0] == 'o' ? entry.original : entry.copy) = member->get<std::string>();
            }
        }
    }
    return entry;
}

// Only the hash is held for repeats. Two different originals with the same hash are still told
// apart in for_each, which compares the strings themselves.
std::size_t hash_of(const std::string& original) {
    return std::hash<std::string>{}(original);
}

}  // namespace

platform::Result<BackupRecordReader> BackupRecordReader::open(const std::string& set_folder) {
    auto manifest = platform::ReadOnlyFile::open(join_path(set_folder, kBackupManifestName),
                                                 kMaxBackupRecordBytes);
    if (!manifest) {
        return manifest.error();
    }
    BackupRecordReader reader(set_folder, std::move(manifest.value()));
    auto journal = platform::ReadOnlyFile::open(join_path(set_folder, kBackupJournalName),
                                                kMaxBackupRecordBytes);
    if (journal) {
        reader.journal_.emplace(std::move(journal.value()));
    } else if (journal.error().kind != ErrorKind::not_found) {
        return invalid(set_folder, "journal: " + journal.error().description);
    }
    if (auto checked = reader.check(); !checked) {
        return checked.error();
    }
    return reader;
}

platform::Result<void> BackupRecordReader::check() {
    // The hash of every original of the list that counts, then those recorded more than once.
    std::vector<std::size_t> hashes;
    // This is the number of the last "copies" list whose entries were seen. It starts at
    // kJournal's value, 0.
    int list = 0;
    bool bad_entry = false;
    const auto counted = [&](int entry_list, const ManifestEntry& entry) {
        // When the first entry of a newer list arrives, the older list's hashes and any bad entry
        // are dropped. For example, with lists 1 and 2, list 1's entries count only until list 2's
        // first entry.
        if (entry_list != list && entry_list != kJournal) {
            list = entry_list;  // a later "copies" member replaces the earlier
            hashes.clear();
            bad_entry = false;
        }
        if (!is_copy(entry)) {
            bad_entry = true;
        } else {
            hashes.push_back(hash_of(*entry.original));
        }
        // Returning true always lets the whole manifest be read, so every fact is gathered.
        return true;
    };
    ManifestFacts facts;
    if (auto read = read_manifest(counted, &facts); !read || !facts.is_object) {
        return invalid(set_folder_, "no JSON object");
    }
    if (!facts.format_known) {
        return invalid(set_folder_, "unknown format");
    }
    if (!facts.created || !is_created_time(*facts.created)) {
        return invalid(set_folder_, "no creation time");
    }
    if (facts.copies_lists == 0 || !facts.copies_is_array) {
        return invalid(set_folder_, "no list of copies");
    }
    // If the last "copies" list is empty, list still names an earlier one whose entries do not
    // count. For example, copies_lists 2 with an empty list 2 leaves list at 1.
    if (list != facts.copies_lists) {
        hashes.clear();  // the list that counts is empty
    }
    if (bad_entry && list == facts.copies_lists) {
        return invalid(set_folder_, "a copy without its original or outside the set");
    }
    created_ = *facts.created;
    copies_list_ = facts.copies_lists;
    // Since checked_ is still false, the journal is read to its end and journal_end_ is recorded.
    // A journal line that is not a copy fails the whole set.
    if (auto journal = read_journal(counted, &journal_end_); !journal) {
        return journal;
    }
    std::sort(hashes.begin(), hashes.end());
    // Sorting groups equal hashes together, and upper_bound skips the rest of each run. For
    // example, {5,3,5,5,7,3} sorts to {3,3,5,5,5,7} and gives repeated_ {3,5}.
    for (auto at = hashes.begin(); (at = std::adjacent_find(at, hashes.end())) != hashes.end();) {
        repeated_.push_back(*at);
        at = std::upper_bound(at, hashes.end(), *at);
    }
    size_ = hashes.size();
    // This is set before for_each so that the count below reads the journal only up to
    // journal_end_.
    checked_ = true;
    if (!repeated_.empty()) {
        // Which repeats are the same original is told by the originals themselves.
        size_ = 0;
        // for_each skips every later entry of a repeated original, so this counts distinct
        // originals.
        if (auto counted_once = for_each([this](const BackupCopy&) { return ++size_, true; });
            !counted_once) {
            return counted_once;
        }
    }
    if (size_ > kMaxBackupCopies) {
        return invalid(set_folder_, "more than " + std::to_string(kMaxBackupCopies) + " copies");
    }
    return {};
}

platform::Result<void> BackupRecordReader::read_manifest(const Visit& visit,
                                                         ManifestFacts* facts) const {
    FileStreamBuffer buffer(manifest_, kMaxBackupRecordBytes);
    std::istream stream(&buffer);
    ManifestEvents events(visit);
    const bool parsed = nlohmann::json::sax_parse(stream, &events);
    // The facts are copied even when parsing stopped, and check reports the failure from the
    // result.
    if (facts != nullptr) {
        *facts = events.facts();
    }
    // A read error takes precedence, since it is the reason the parse stopped short.
    if (buffer.error()) {
        return *buffer.error();
    }
    if (!parsed) {
        return invalid(set_folder_, "no JSON object");
    }
    return {};
}

platform::Result<void> BackupRecordReader::read_journal(const Visit& visit,
                                                        std::uint64_t* end) const {
    if (!journal_) {
        return {};
    }
    // Read up to the end checked before, or, the first time, to the file's end; what follows
    // the last line break is a line that was being written: no record.
    const std::uint64_t limit = checked_ ? journal_end_ : kMaxBackupRecordBytes;
    std::string pending;
    std::size_t pending_bytes = 0;  // of the line read so far, held only up to the bound
    std::vector<char> chunk(1 << 16);
    std::uint64_t offset = 0;
    std::size_t number = 0;
    // Each read asks for no more than is left below limit, so nothing past the checked end is
    // seen.
    while (offset < limit) {
        const auto read = journal_->read_at(
            offset, chunk.data(),
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), limit - offset)));
        if (!read) {
            return invalid(set_folder_, "journal: " + read.error().description);
        }
        // At end of file, anything left in pending had no line break and is dropped.
        if (read.value() == 0) {
            break;
        }
        offset += read.value();
        std::string_view piece(chunk.data(), read.value());
        for (;;) {
            const std::size_t cut = piece.find('\n');
            const std::string_view part = piece.substr(0, cut);
            // The byte count keeps growing while pending stops at the bound. This way an overlong
            // line is detected without being held whole.
            pending_bytes += part.size();
            if (pending_bytes <= kMaxJournalLine) {
                pending.append(part);
            }
            if (cut == std::string_view::npos) {
                break;
            }
            piece.remove_prefix(cut + 1);
            // The line number is 1-based and counts only complete lines.
            const std::string line = " (journal line " + std::to_string(++number) + ")";
            if (pending_bytes > kMaxJournalLine) {
                return invalid(set_folder_, "a line too long" + line);
            }
            const ParsedJson parsed = parse_json_bounded(pending);
            // A line that fails to parse becomes an empty entry, which is_copy rejects.
            const ManifestEntry entry = parsed.ok() ? entry_of(parsed.value) : ManifestEntry{};
            if (!is_copy(entry)) {
                return invalid(set_folder_, "a line that is no copy" + line);
            }
            *end = offset - piece.size();
            // end now lies just past this line's break: the bytes read so far, less what is left
            // of the chunk.
            pending.clear();
            pending_bytes = 0;
            // A visit that returns false ends the reading with success, not with an error.
            if (!visit(kJournal, entry)) {
                return {};
            }
        }
    }
    return {};
}

platform::Result<void> BackupRecordReader::for_each(
    const std::function<bool(const BackupCopy&)>& take) const {
    std::unordered_set<std::string> repeats_seen;
    bool going = true;
    bool changed = false;
    const auto given = [&](int list, const ManifestEntry& entry) {
        // Entries of an earlier "copies" list, which a later one replaced, are passed over.
        if (list != copies_list_ && list != kJournal) {
            return true;
        }
        if (!is_copy(entry)) {
            changed = true;  // no longer the record checked
            return false;
        }
        // Only originals whose hash repeats are held. The first entry is taken, and each later one
        // with the same string is skipped.
        if (std::binary_search(repeated_.begin(), repeated_.end(), hash_of(*entry.original)) &&
            !repeats_seen.insert(*entry.original).second) {
            return true;
        }
        going = take(BackupCopy{*entry.original, *entry.copy});
        return going;
    };
    auto read = read_manifest(given, nullptr);
    // The journal is read only if the manifest was read fully and take never stopped.
    if (read && going) {
        std::uint64_t end = 0;
        read = read_journal(given, &end);
    }
    // When take returns false, the parse is cut short and read fails. going separates that stop
    // from a real failure to read the record again.
    if (changed || (!read && going)) {
        return invalid(set_folder_, "changed while it was read");
    }
    return {};
}

platform::Result<BackupSetRecord> read_backup_manifest(const std::string& set_folder) {
    auto reader = BackupRecordReader::open(set_folder);
    if (!reader) {
        return reader.error();
    }
    BackupSetRecord record{.created = reader.value().created()};
    // size() is the distinct count found by open, so the vector never grows past it.
    record.copies.reserve(reader.value().size());
    if (auto read = reader.value().for_each([&](const BackupCopy& copy) {
            record.copies.push_back(copy);
            return true;
        });
        !read) {
        return read.error();
    }
    return record;
}

}  // namespace tesvane
