/*
 * Turns the engine's records (disk usage, scan items and results, clean, backup and restore
 * reports, engine state) into ordered JSON values whose keys keep the order they are set in. Scan
 * results also have a streaming path: write_json builds the text by hand through write_item,
 * write_string and append_number, and hands it to the stream in pieces through write_piece, so a
 * large scan never exists as one JSON value or one whole string. write_string keeps that
 * hand-written text UTF-8 by checking each byte of 0x80 or more with utf8_sequence and replacing
 * ill-formed runs with U+FFFD. write_item follows to_json(ScanItem) key for key, so both paths
 * give the same fields in the same order.
 */
#include "json_output.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "tesvane/age_cutoff.h"

namespace tesvane::cli {

Json to_json(const DiskUsage& usage) {
    Json record;
    // A zero usage returns before any field is read, so the record holds the integer 0 for all
    // four keys, percent included.
    if (usage.is_zero()) {
        // The zero record is all whole numbers.
        record["total"] = 0;
        record["used"] = 0;
        record["free"] = 0;
        record["percent"] = 0;
        return record;
    }
    record["total"] = usage.total;
    record["used"] = usage.used;
    record["free"] = usage.free;
    // Percent is taken from the record only when total is positive; a total of 0 with nonzero used
    // or free still writes percent as 0.
    if (usage.total > 0) {
        record["percent"] = usage.percent;
    } else {
        record["percent"] = 0;
    }
    return record;
}

Json to_json(const ScanItem& item) {
    Json record;
    record["path"] = item.path;
    record["size"] = item.size;
    record["type"] = item.type;
    // The cutoff appears only when it differs from kNoAgeCutoff, and each optional below only when
    // it holds a value; load_items reads a missing key back as that same empty value, so an item
    // survives a write and a read unchanged.
    if (item.older_than != kNoAgeCutoff) {
        record["older_than"] = age_cutoff_text(item.older_than);
    }
    if (item.file_count) {
        record["file_count"] = *item.file_count;
    }
    if (item.subtype) {
        record["subtype"] = *item.subtype;
    }
    if (item.modified) {
        record["modified"] = *item.modified;
    }
    if (item.extension) {
        record["extension"] = *item.extension;
    }
    return record;
}

Json to_json(const ScanResults& results) {
    Json categories = Json::object();
    // CATEGORY_KEYS fixes the key order, and every category gets a key, with an empty array when
    // its list is empty.
    for (std::size_t index = 0; index < CATEGORY_KEYS.size(); ++index) {
        Json items = Json::array();
        for (const ScanItem& item : results.list(index)) {
            items.push_back(to_json(item));
        }
        categories[std::string(CATEGORY_KEYS[index])] = std::move(items);
    }
    return categories;
}

Json to_json(const CleanReport& report) {
    Json errors = Json::array();
    for (const CleanError& error : report.errors) {
        // Each error becomes a two-key object, path then error, built from an initializer list.
        errors.push_back({{"path", error.path}, {"error", error.error}});
    }
    Json record;
    record["cleaned_items"] = report.cleaned_items;
    record["errors"] = std::move(errors);
    record["freed_space"] = report.freed_space;
    // Its parts: only what was deleted comes back to the drive at once.
    record["deleted_bytes"] = report.deleted_bytes;
    record["recycled_bytes"] = report.recycled_bytes;
    record["backed_up_bytes"] = report.backed_up_bytes;
    if (report.cancelled) {
        record["cancelled"] = true;  // only then: the report of a whole clean stays as it was
    }
    return record;
}

Json to_json(const BackupListing& listing) {
    Json backups = Json::array();
    for (const BackupEntry& entry : listing.backups) {
        Json record;
        record["name"] = entry.name;
        record["path"] = entry.path;
        record["size"] = entry.size;
        record["time"] = entry.time;
        record["timestamp"] = entry.timestamp;
        record["file_count"] = entry.file_count;
        record["restorable"] = entry.restorable;
        record["damaged"] = entry.damaged;
        backups.push_back(std::move(record));
    }
    Json record;
    record["backup_dir"] = listing.backup_dir;
    record["backup_count"] = listing.backup_count;
    record["total_size"] = listing.total_size;
    record["backups"] = std::move(backups);
    return record;
}

Json to_json(const RestoreReport& report) {
    // Skipped files and errors share the CleanError shape, so one lambda builds both arrays.
    const auto entries = [](const std::vector<CleanError>& list) {
        Json json = Json::array();
        for (const CleanError& entry : list) {
            json.push_back({{"path", entry.path}, {"error", entry.error}});
        }
        return json;
    };
    Json restored = Json::array();
    for (const RestoredFile& file : report.restored) {
        restored.push_back(
            {{"original", file.original}, {"restored_to", file.restored_to}, {"size", file.size}});
    }
    Json record;
    record["restored"] = std::move(restored);
    record["skipped"] = entries(report.skipped);
    record["errors"] = entries(report.errors);
    record["restored_bytes"] = report.restored_bytes;
    record["simulated"] = report.simulated;
    if (report.cancelled) {
        record["cancelled"] = true;
    }
    return record;
}

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

struct Utf8Sequence {
    std::size_t length;  // of the character, or of the ill-formed bytes one U+FFFD replaces
    bool well_formed;
};

// The sequence that starts at text[at], a byte of 0x80 or more. An ill-formed one ends
// before the first byte that no character could continue with, as Unicode advises and as
// nlohmann's replacing dump does, so that both writers agree.
Utf8Sequence utf8_sequence(std::string_view text, std::size_t at) {
    // The lead byte decides the length: 0xC2 to 0xDF starts two bytes, 0xE0 to 0xEF three, 0xF0 to
    // 0xF4 four; any other byte (a lone continuation byte, 0xC0, 0xC1, 0xF5 and above) is one
    // ill-formed byte by itself.
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    unsigned char second_low = 0x80;  // the lead byte narrows the second byte's range
    unsigned char second_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        second_low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        second_high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        second_low = lead == 0xF0 ? 0x90 : 0x80;   // no overlong forms
        second_high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing beyond U+10FFFF
    } else {
        return {1, false};
    }
    // On failure the returned length counts only the bytes accepted so far. Example: E0 80 fails
    // at the second byte because E0 demands 0xA0 or more, so {1, false} comes back; write_string
    // then replaces E0 alone and meets 0x80 as its own ill-formed lead, giving two U+FFFD.
    for (std::size_t next = 1; next < length; ++next) {
        // Text ending in the middle of a character, such as E2 82 at the end, returns {2, false}:
        // both bytes become one U+FFFD.
        if (at + next >= text.size()) {
            return {next, false};
        }
        const auto byte = static_cast<unsigned char>(text[at + next]);
        if (byte < (next == 1 ? second_low : 0x80) || byte > (next == 1 ? second_high : 0xBF)) {
            return {next, false};
        }
    }
    return {length, true};
}

void append_escaped(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
    }
}

}  // namespace

// A JSON string: quotes, backslashes and control characters escaped, well-formed UTF-8 kept
// as it is and each ill-formed part replaced by U+FFFD, so that the output is always UTF-8
// whatever bytes a name holds.
void write_string(std::string& out, std::string_view text) {
    out += '"';
    // Bytes from plain_from up to at are kept but not yet copied; only an escape or a replacement
    // forces the run out.
    std::size_t plain_from = 0;  // paths are mostly plain ASCII: copied a run at a time
    std::size_t at = 0;
    while (at < text.size()) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            ++at;
            continue;
        }
        std::size_t length = 1;
        if (c >= 0x80) {
            const Utf8Sequence sequence = utf8_sequence(text, at);
            // A well-formed multibyte character joins the pending run and is later copied byte for
            // byte.
            if (sequence.well_formed) {
                at += sequence.length;
                continue;
            }
            length = sequence.length;
        }
        out.append(text.substr(plain_from, at - plain_from));
        if (c >= 0x80) {
            out += kReplacementCharacter;
        } else {
            append_escaped(out, c);
        }
        at += length;
        plain_from = at;
    }
    // Whatever plain run is left after the last escape, or the whole text when nothing needed
    // escaping.
    out.append(text.substr(plain_from));
    out += '"';
}

void append_number(std::string& out, std::uint64_t number) {
    // The largest 64-bit value has 20 decimal digits, so the buffer always fits and to_chars
    // cannot run out of room.
    std::array<char, 20> digits;
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
    out.append(digits.data(), end);
}

void write_piece(std::ostream& out, std::string& text, std::size_t at_least) {
    // With the default kJsonPiece, short text is left to grow; a caller passes 0 to write out
    // whatever remains.
    if (text.size() >= at_least) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        text.clear();
    }
}

namespace {

// One item as to_json gives it, written without building a JSON value.
void write_item(std::string& out, const ScanItem& item) {
    out += "{\"path\":";
    write_string(out, item.path);
    out += ",\"size\":";
    append_number(out, item.size);
    out += ",\"type\":";
    write_string(out, item.type);
    if (item.older_than != kNoAgeCutoff) {
        out += ",\"older_than\":";
        write_string(out, age_cutoff_text(item.older_than));
    }
    if (item.file_count) {
        out += ",\"file_count\":";
        append_number(out, *item.file_count);
    }
    // The three optional text fields in to_json's order; pointers to the optionals avoid copying
    // their strings.
    for (const auto& [key, value] :
         {std::pair{"subtype", &item.subtype}, std::pair{"modified", &item.modified},
          std::pair{"extension", &item.extension}}) {
        if (*value) {
            out += ",\"";
            out += key;
            out += "\":";
            write_string(out, **value);
        }
    }
    out += '}';
}

}  // namespace

void write_json(std::ostream& out, const ScanResults& results, bool pretty) {
    // Pretty output puts items four spaces in and keys two; compact output uses empty strings, so
    // the same appends serve both.
    const char* item_indent = pretty ? "\n    " : "";
    const char* key_indent = pretty ? "\n  " : "";
    std::string text;
    // Room for one piece plus the item that pushes the buffer past it, so the buffer rarely has to
    // grow.
    text.reserve(2 * kJsonPiece);
    text += '{';
    for (std::size_t index = 0; index < CATEGORY_KEYS.size(); ++index) {
        text += index > 0 ? "," : "";
        text += key_indent;
        write_string(text, CATEGORY_KEYS[index]);
        text += pretty ? ": [" : ":[";
        const auto& items = results.list(index);
        for (std::size_t item = 0; item < items.size(); ++item) {
            text += item > 0 ? "," : "";
            text += item_indent;
            write_item(text, items[item]);
            // Checked after every item: once the buffer reaches kJsonPiece it goes out, keeping
            // memory near one piece however many items there are.
            write_piece(out, text);
        }
        // A pretty, non-empty list closes on its own line at key depth; an empty list stays "[]"
        // on the key's line.
        text += items.empty() || !pretty ? "" : key_indent;
        text += ']';
    }
    text += pretty ? "\n}\n" : "}\n";
    // at_least 0 writes the tail even when it is short.
    write_piece(out, text, 0);
}

// backup_dir appears under options only when one is set; the engine's own resolved backup_dir is
// always written beside it.
Json engine_state_to_json(const CleanerLogic& engine) {
    Json options;
    options["simulate"] = engine.options().simulate;
    options["backup"] = engine.options().backup;
    if (engine.options().backup_dir) {
        options["backup_dir"] = *engine.options().backup_dir;
    }
    Json state;
    state["options"] = options;
    state["safe_paths"] = engine.safe_paths();
    state["backup_dir"] = engine.backup_dir();
    state["max_backups"] = engine.max_backups();
    state["max_backup_size"] = engine.max_backup_size();
    return state;
}

}  // namespace tesvane::cli
