// The engine's records as JSON for tesvane-cli: keys in the records' own order, sizes as
// whole numbers.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "tesvane/cleaner_logic.h"
#include "tesvane/scan_results.h"

namespace tesvane::cli {

using Json = nlohmann::ordered_json;

Json to_json(const DiskUsage& usage);
Json to_json(const ScanItem& item);
// Every category key in the fixed order, each with its list of items.
Json to_json(const ScanResults& results);
// The same, written straight to a stream: a scan can list hundreds of thousands of items.
void write_json(std::ostream& out, const ScanResults& results, bool pretty);
Json to_json(const CleanReport& report);
Json to_json(const BackupListing& listing);
Json to_json(const RestoreReport& report);

// Appends `text` as a JSON string: quotes, backslashes and control characters escaped, each
// ill-formed part of UTF-8 replaced by U+FFFD as dump() with the replace handler does.
void write_string(std::string& out, std::string_view text);
// Appends a number's decimal digits.
void append_number(std::string& out, std::uint64_t number);

// JSON text gathered for a stream goes out in pieces of about this size: a document of
// hundreds of thousands of entries is never held whole.
inline constexpr std::size_t kJsonPiece = 1 << 16;
// Writes `text` to `out` and empties it once it holds at least `at_least` bytes.
void write_piece(std::ostream& out, std::string& text, std::size_t at_least = kJsonPiece);

// The engine state: options, safe_paths, backup_dir, max_backups, max_backup_size.
Json engine_state_to_json(const CleanerLogic& engine);

}  // namespace tesvane::cli
