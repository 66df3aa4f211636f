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

std::vector<std::string> normalized(const auto& paths) {
    std::vector<std::string> result;
    for (const auto& path : paths) {
        result.push_back(normalize_path(path));
    }
    return result;
}

// The folders in their normal form, made once: every path checked is held against them all.
const std::vector<std::string>& normal_system_folders() {
    static const std::vector<std::string> folders = normalized(kSystemFolders);
    return folders;
}

bool matches_protected(const std::string& folded, const std::vector<std::string>& prefixes) {
    for (const std::string& prefix : prefixes) {
        if (folded.starts_with(prefix)) {
            return true;
        }
    }
    for (const std::string& folder : normal_system_folders()) {
        if (folded == folder) {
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

SafetyPolicy::SafetyPolicy()
    : protected_prefixes_(kProtectedPrefixes), normal_prefixes_(normalized(kProtectedPrefixes)) {}

bool SafetyPolicy::allows(std::string_view path) const {
    // Only a fully qualified drive path can be judged. Its text as written and the folder it
    // names after ".", ".." and Windows' trailing dots and spaces are both checked, so neither
    // "C:\Windows\System32\.." nor "C:\Temp\..\Windows\System32" nor "C:\ProgramData." slips
    // through.
    const std::optional<std::string> canonical = canonical_drive_path(path);
    return canonical && !matches_protected(fold_text(path), normal_prefixes_) &&
           !matches_protected(fold_text(*canonical), normal_prefixes_);
}

}  // namespace tesvane
