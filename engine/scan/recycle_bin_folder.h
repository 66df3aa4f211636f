// The folder that stands for the whole recycle bin in a scan, and the test that an item
// names it.
#pragma once

#include <string_view>

namespace tesvane {

inline constexpr std::string_view kRecycleBinFolder = "C:\\$Recycle.Bin";

// Whether the path names the recycle bin's folder, ignoring ASCII letter case and one
// trailing backslash.
bool is_recycle_bin_path(std::string_view path);

}  // namespace tesvane
