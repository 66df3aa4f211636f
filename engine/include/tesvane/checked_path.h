// A path of the user's in the one form the engine checks and then uses, made where the path
// enters (an item to clean, an original to restore), and the rule by which the edges (an
// items file, the keep list's commands) tell two path texts apart as the engine does.
#pragma once

#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tesvane {

// The one form of a path that is checked and then used; nothing for a path that is not fully
// qualified on a drive or that names a stream of a file.
std::optional<std::string> canonical_item_path(const std::string& path);
// The same for a path the system has already read (system_full_path or its kin gave it).
std::optional<std::string> canonical_read_path(const std::string& read);

// A canonical drive path (canonical_item_path), equal to another and ordered by its key:
// letter case as Windows folds it (compare_path_keys). There is none for a text that is no
// full path on a drive or that names a stream.
class CheckedPath {
  public:
    // A path as a user or a list writes it, taken as the system reads it (a device name, 8.3
    // names, the spelling a listing gives).
    static std::optional<CheckedPath> from_written(const std::string& text);
    // A path the system has already read (system_full_path or its kin gave it).
    static std::optional<CheckedPath> from_read(const std::string& read);

    const std::string& text() const { return text_; }
    bool on_drive_c() const { return text_.front() == 'C'; }
    bool is_drive_root() const { return text_.size() == 3; }

    friend bool operator==(const CheckedPath& a, const CheckedPath& b);
    friend std::strong_ordering operator<=>(const CheckedPath& a, const CheckedPath& b);

  private:
    explicit CheckedPath(std::string text) : text_(std::move(text)) {}

    std::string text_;
};

// The text two paths are told apart by, without asking the system: the canonical form of a
// drive path (canonical_drive_path), else the text as written. Keys compare with
// compare_path_keys and hash with hash_path_key (path_key.h).
std::string path_comparison_key(std::string_view text);
// Whether two texts name one path by that rule: "C:\a\B", "c:/a/b/" and "C:\a\.\b" do.
bool same_path(std::string_view a, std::string_view b);

// For sets and maps of comparison keys.
struct PathKeyHash {
    std::size_t operator()(std::string_view key) const;
};
struct PathKeyEqual {
    bool operator()(std::string_view a, std::string_view b) const;
};

}  // namespace tesvane
