// Windows path texts as the engine builds and compares them: backslash-joined components.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tesvane {

// Joins two components with one backslash, or one slash after a host path ("/tmp"). None is
// added after a text that already ends in "\" or "/", and an empty component adds nothing:
// join_path("", "a") is "a".
std::string join_path(std::string_view base, std::string_view component);

// The last component (after the last "\" or "/"), and everything before that separator.
std::string_view file_name_of(std::string_view path);
std::string_view parent_of(std::string_view path);

// The text with ASCII letters in lower case; other bytes unchanged.
std::string lower_ascii(std::string_view text);

// Whether `text` ends with `lower_suffix`, ASCII letters of `text` taken in lower case; no
// copy of the text is made (walks test every file name).
bool ends_with_ignoring_case(std::string_view text, std::string_view lower_suffix);

// Folds a path for comparison: "/" becomes "\", ASCII letters lower case, "." components
// dropped, ".." removes the component before it (never the drive), trailing separators gone.
std::string normalize_path(std::string_view path);

// The one form in which a path is checked and then used: "C:\a\b" with an upper-case drive
// letter, "\" separators, no empty, "." or ".." components (".." stops at the drive's root)
// and no trailing dots or spaces on a component, as Windows drops them. Nothing for a text
// that is not a fully qualified drive path: relative ("a\b"), drive-relative ("C:a"), UNC
// or device forms ("\\server\x", "\\?\C:\x", "\\.\C:"), POSIX ("/tmp"), or one holding a
// control character. The drive's root is "C:\".
std::optional<std::string> canonical_drive_path(std::string_view path);

// Whether `path` is `folder` or lies beneath it; both canonical, letter case ignored.
bool is_within(std::string_view path, std::string_view folder);

}  // namespace tesvane
