// Where the large-file scanner looks: the folders it walks and the ones it never enters.
// The scan reads the roots too, to hand that scanner the listings other scanners make there.
#pragma once

#include <array>
#include <string_view>

namespace tesvane {

inline constexpr std::array<std::string_view, 4> kLargeFileRoots = {
    "C:\\Users", "C:\\Program Files", "C:\\Program Files (x86)", "C:\\ProgramData"};

inline constexpr std::array<std::string_view, 4> kExcludedFolders = {
    "C:\\Windows", "C:\\Program Files\\WindowsApps", "C:\\Program Files (x86)\\WindowsApps",
    "C:\\$Recycle.Bin"};

}  // namespace tesvane
