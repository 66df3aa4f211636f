#include "tesvane/checked_path.h"

#include "tesvane/path_key.h"
#include "tesvane/path_text.h"
#include "tesvane/platform/platform.h"

namespace tesvane {

std::optional<std::string> canonical_item_path(const std::string& path) {
    const auto written = canonical_drive_path(path);
    if (!written) {
        return std::nullopt;
    }
    // The system's own reading of the path (device names, say) is the one that counts.
    return canonical_read_path(platform::system_full_path(*written));
}

std::optional<std::string> canonical_read_path(const std::string& read) {
    auto checked = canonical_drive_path(read);
    // A ":" past the drive names a file's stream ("a.txt:s", "a.txt::$DATA"): not the entry
    // the checks see, and never an item a scan lists.
    if (checked && checked->find(':', 2) != std::string::npos) {
        return std::nullopt;
    }
    return checked;
}

std::optional<CheckedPath> CheckedPath::from_written(const std::string& text) {
    auto canonical = canonical_item_path(text);
    return canonical ? std::optional(CheckedPath(std::move(*canonical))) : std::nullopt;
}

std::optional<CheckedPath> CheckedPath::from_read(const std::string& read) {
    auto canonical = canonical_read_path(read);
    return canonical ? std::optional(CheckedPath(std::move(*canonical))) : std::nullopt;
}

bool operator==(const CheckedPath& a, const CheckedPath& b) {
    return compare_path_keys(a.text_, b.text_) == 0;
}

std::strong_ordering operator<=>(const CheckedPath& a, const CheckedPath& b) {
    return compare_path_keys(a.text_, b.text_) <=> 0;
}

std::string path_comparison_key(std::string_view text) {
    return canonical_drive_path(text).value_or(std::string(text));
}

bool same_path(std::string_view a, std::string_view b) {
    return compare_path_keys(path_comparison_key(a), path_comparison_key(b)) == 0;
}

std::size_t PathKeyHash::operator()(std::string_view key) const {
    return hash_path_key(key);
}

bool PathKeyEqual::operator()(std::string_view a, std::string_view b) const {
    return compare_path_keys(a, b) == 0;
}

}  // namespace tesvane
