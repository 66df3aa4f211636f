// What tesvane-cli is told to clean: the items file (a regular file of bounded size, or
// standard input), its JSON turned into scan items with every field checked, and repeats
// of an item or a category key dropped.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "json_output.h"
#include "tesvane/scan_results.h"

namespace tesvane::cli {

// The most an items file may hold: far more than the scan output of any real drive.
inline constexpr std::uint64_t kItemsFileLimit = std::uint64_t{512} << 20;

// The largest size or file count an item may give: what a file system can report.
inline constexpr std::uint64_t kLargestCount = INT64_MAX;

// The parsed items of `file`, or of standard input for "-", in their order and without
// repeats. Throws std::invalid_argument, naming the file or the item, for anything but a
// regular file (a folder, a device, a pipe) or one over kItemsFileLimit bytes, both refused
// before reading, for text that is no JSON, and for what scan_items_from_json refuses.
std::vector<ScanItem> load_items(const std::string& file);

// The text of `input` to its end, read no further than one byte past `limit`. Throws
// std::invalid_argument naming `name` when there is more than `limit`.
std::string read_at_most(std::istream& input, std::uint64_t limit, const std::string& name);

// Scan items as `scan` prints them: an array of items, or the whole scan output (its lists
// in category order). Throws std::invalid_argument, naming the item, for anything else, for
// an item without a text `path`, for a field of the wrong type, and for a `size` or
// `file_count` that is not a whole number from 0 to kLargestCount written without fraction
// or exponent.
std::vector<ScanItem> scan_items_from_json(const Json& items);

// The items in their order, each path and type only at its first appearance; two spellings
// of one path (letter case, "/", a trailing separator) are one path, as the engine has them.
std::vector<ScanItem> unique_items(const std::vector<ScanItem>& items);
// The keys in their order, each only at its first appearance.
std::vector<std::string> unique_keys(const std::vector<std::string>& keys);

}  // namespace tesvane::cli
