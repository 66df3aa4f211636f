#include "items_input.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "tesvane/age_cutoff.h"
#include "tesvane/checked_path.h"
#include "tesvane/json_input.h"

namespace tesvane::cli {

namespace {

std::string size_limit_text(std::uint64_t limit) {
    return limit % (1 << 20) == 0 ? std::to_string(limit >> 20) + " MiB"
                                  : std::to_string(limit) + " bytes";
}

// A path as an error message shows it: a long one is cut (at a character boundary).
std::string shown_path(const std::string& path) {
    constexpr std::size_t kShown = 120;
    if (path.size() <= kShown) {
        return path;
    }
    std::size_t end = kShown;
    while (end > 0 && (static_cast<unsigned char>(path[end]) & 0xC0) == 0x80) {
        --end;
    }
    return path.substr(0, end) + "...";
}

// Looks at the file before opening it: opening a pipe could wait forever, and reading a
// device such as /dev/zero would never end.
std::string read_regular_file(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (error) {
        throw std::invalid_argument("cannot read " + file + ": " + error.message());
    }
    if (fs::is_directory(status)) {
        throw std::invalid_argument("the items file " + file + " is a folder");
    }
    if (!fs::is_regular_file(status)) {
        throw std::invalid_argument("the items file " + file + " is not a regular file");
    }
    const std::uintmax_t size = fs::file_size(file, error);
    if (error) {
        throw std::invalid_argument("cannot read " + file + ": " + error.message());
    }
    if (size > kItemsFileLimit) {
        throw std::invalid_argument("the items file " + file + " is larger than " +
                                    size_limit_text(kItemsFileLimit));
    }
    std::ifstream input(file, std::ios::binary);
    if (!input) {
        throw std::invalid_argument("cannot read " + file);
    }
    // The limit holds even for a file that grows while it is read.
    return read_at_most(input, kItemsFileLimit, "the items file " + file);
}

// A size or count: nlohmann reads a non-negative whole number as unsigned, a negative one as
// signed, and anything with a fraction or exponent, or beyond 64 bits, as floating point.
std::optional<std::uint64_t> count_field(const Json& item, const char* key,
                                         const std::string& item_name) {
    const auto found = item.find(key);
    if (found == item.end() || found->is_null()) {
        return std::nullopt;
    }
    if (!found->is_number_unsigned() || found->get<std::uint64_t>() > kLargestCount) {
        throw std::invalid_argument(item_name + ": \"" + key +
                                    "\" must be a whole number from 0 to " +
                                    std::to_string(kLargestCount));
    }
    return found->get<std::uint64_t>();
}

std::optional<std::string> text_field(const Json& item, const char* key,
                                      const std::string& item_name) {
    const auto found = item.find(key);
    if (found == item.end() || found->is_null()) {
        return std::nullopt;
    }
    if (!found->is_string()) {
        throw std::invalid_argument(item_name + ": \"" + key + "\" must be text");
    }
    return found->get<std::string>();
}

// An age rule's cutoff, as the scan's JSON writes it; none when the key is missing or null.
AgeCutoff cutoff_field(const Json& item, const std::string& item_name) {
    const auto text = text_field(item, "older_than", item_name);
    if (!text) {
        return kNoAgeCutoff;
    }
    const auto cutoff = parse_age_cutoff(*text);
    if (!cutoff) {
        throw std::invalid_argument(item_name +
                                    ": \"older_than\" must be a UTC time such as "
                                    "2026-01-31T12:00:00Z");
    }
    return *cutoff;
}

ScanItem scan_item_from_json(const Json& item, std::size_t index) {
    std::string name = "item " + std::to_string(index);
    if (!item.is_object()) {
        throw std::invalid_argument(name + " is not an object");
    }
    const auto path = text_field(item, "path", name);
    if (!path) {
        throw std::invalid_argument(name + " has no \"path\"");
    }
    name += " (" + shown_path(*path) + ")";
    return ScanItem{
        .path = *path,
        .size = count_field(item, "size", name).value_or(0),
        .type = text_field(item, "type", name).value_or(""),
        .older_than = cutoff_field(item, name),
        .file_count = count_field(item, "file_count", name),
        .subtype = text_field(item, "subtype", name),
        .modified = text_field(item, "modified", name),
        .extension = text_field(item, "extension", name),
    };
}

}  // namespace

std::vector<ScanItem> load_items(const std::string& file) {
    const bool from_input = file == "-";
    const std::string text = from_input ? read_at_most(std::cin, kItemsFileLimit, "standard input")
                                        : read_regular_file(file);
    const ParsedJson parsed = parse_json_bounded(text);
    if (!parsed.ok()) {
        throw std::invalid_argument("invalid JSON in " + (from_input ? "standard input" : file) +
                                    ": " + parsed.problem);
    }
    return unique_items(scan_items_from_json(parsed.value));
}

std::string read_at_most(std::istream& input, std::uint64_t limit, const std::string& name) {
    std::string text;
    std::array<char, 1 << 16> buffer;
    while (input && text.size() <= limit) {
        const std::uint64_t wanted =
            std::min<std::uint64_t>(buffer.size(), limit + 1 - text.size());
        input.read(buffer.data(), static_cast<std::streamsize>(wanted));
        text.append(buffer.data(), static_cast<std::size_t>(input.gcount()));
    }
    if (text.size() > limit) {
        throw std::invalid_argument(name + " holds more than " + size_limit_text(limit));
    }
    if (input.bad()) {
        throw std::invalid_argument("cannot read " + name);
    }
    return text;
}

std::vector<ScanItem> scan_items_from_json(const Json& input) {
    // The items are looked at where they are: copying a JSON value recurses as deep as it is
    // nested, and an items file may nest arrays millions deep.
    std::vector<const Json*> items;
    if (input.is_object()) {
        // The whole output of `scan`: its lists one after another, in key order.
        for (const auto& [key, list] : input.items()) {
            if (!category_index(key) || !list.is_array()) {
                throw std::invalid_argument("\"" + key + "\" is no category of scan items");
            }
            for (const Json& item : list) {
                items.push_back(&item);
            }
        }
    } else if (input.is_array()) {
        for (const Json& item : input) {
            items.push_back(&item);
        }
    } else {
        throw std::invalid_argument("the items must be a JSON array of scan items");
    }
    std::vector<ScanItem> parsed;
    parsed.reserve(items.size());
    for (std::size_t index = 0; index < items.size(); ++index) {
        parsed.push_back(scan_item_from_json(*items[index], index));
    }
    return parsed;
}

std::vector<ScanItem> unique_items(const std::vector<ScanItem>& items) {
    // A type's items by the key their paths are told apart by, as the engine tells them.
    std::unordered_map<std::string, std::unordered_set<std::string, PathKeyHash, PathKeyEqual>>
        seen;
    std::vector<ScanItem> unique;
    for (const ScanItem& item : items) {
        if (seen[item.type].insert(path_comparison_key(item.path)).second) {
            unique.push_back(item);
        }
    }
    return unique;
}

std::vector<std::string> unique_keys(const std::vector<std::string>& keys) {
    std::unordered_set<std::string> seen;
    std::vector<std::string> unique;
    for (const std::string& key : keys) {
        if (seen.insert(key).second) {
            unique.push_back(key);
        }
    }
    return unique;
}

}  // namespace tesvane::cli
