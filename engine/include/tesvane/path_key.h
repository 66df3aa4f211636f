// Paths as the drive tells them apart: one file or folder whatever the letter case or the
// spelling ("C:/x", "C:\x\.", "C:\X"). Keys are compared and hashed where they lie, without
// folded copies, so that a million scan items can be merged and sorted cheaply.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace tesvane {

// The text a path is compared by: the path itself when it is spelt canonically (letter case
// and "/" aside), else its canonical form (canonical_drive_path), kept in `spare`. A text
// that is no path on a drive (relative, UNC) is taken as written.
std::string_view path_key(const std::string& path, std::deque<std::string>& spare);

// Orders keys with letter case ignored and the separator before every other character, so
// that everything beneath a folder sorts directly after it: "C:\a", "C:\a\b", "C:\a b".
// Negative, 0 or positive.
int compare_path_keys(std::string_view a, std::string_view b);

// Whether `path` is `folder` or lies beneath it, letter case ignored. An empty key holds
// nothing, not even itself.
bool path_key_covers(std::string_view folder, std::string_view path);

// Equal for keys that compare equal.
std::size_t hash_path_key(std::string_view key);

}  // namespace tesvane
