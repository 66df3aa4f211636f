#include "tesvane/safety_policy.h"

#include <algorithm>
#include <array>
#include <optional>

#include "tesvane/path_text.h"

namespace tesvane {

namespace {

// Refused when a path begins with one of these, separator or not.
const std::vector<std::string> kProtectedPrefixes = {
    "C:\\Windows\\System32",
    "C:\\Windows\\SysWOW64",
    "C:\\Program Files",
    "C:\\Program Files (x86)",
};

// Refused only when a path names the folder itself.
constexpr std::array<std::string_view, 4> kSystemFolders = {
    "C:\\Windows",
    "C:\\Program Files",
    "C:\\Program Files (x86)",
    "C:\\ProgramData",
};

bool matches_protected(const std::string& folded, const std::vector<std::string>& prefixes) {
    for (const std::string& prefix : prefixes) {
        if (folded.starts_with(normalize_path(prefix))) {
            return true;
        }
    }
    for (std::string_view folder : kSystemFolders) {
        if (folded == normalize_path(folder)) {
            return true;
        }
    }
    return folded == "c:" || folded == "c:\\";
}

// Only folds case and separators, so that a prefix match still sees the text as written.
std::string fold_text(std::string_view path) {
    std::string folded = lower_ascii(path);
    std::replace(folded.begin(), folded.end(), '/', '\\');
    return folded;
}

}  // namespace

SafetyPolicy::SafetyPolicy() : protected_prefixes_(kProtectedPrefixes) {}

bool SafetyPolicy::allows(std::string_view path) const {
    // Only a fully qualified drive path can be judged. Its text as written and the folder it
    // names after ".", ".." and Windows' trailing dots and spaces are both checked, so neither
    // "C:\Windows\System32\.." nor "C:\Temp\..\Windows\System32" nor "C:\ProgramData." slips
    // through.
    const std::optional<std::string> canonical = canonical_drive_path(path);
    return canonical && !matches_protected(fold_text(path), protected_prefixes_) &&
           !matches_protected(fold_text(*canonical), protected_prefixes_);
}

}  // namespace tesvane
