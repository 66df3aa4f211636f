// The user's keep list: files and folders that no scan lists and no clean touches, with
// everything beneath the folders. Asked about every entry a scan reads, so the common answer
// ("not kept") is cheap.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tesvane/platform/platform.h"

namespace tesvane {

// The form in which a kept path is stored and compared: canonical_drive_path, then as the
// system spells that path (long names rather than 8.3 ones), since scans and cleans compare
// the system's spelling; a file's stream ("x.iso:s") is its file. Nothing for a text
// that is no full path on a drive.
std::optional<std::string> canonical_keep_path(std::string_view text);

// What `keep add` puts on the list for a path the user names, in the window as on the
// command line: its canonical_keep_path, which must lie on drive C:, the one drive the engine
// cleans. Nothing for any other text.
std::optional<std::string> keep_entry_for(std::string_view text);

// Whether an entry of the list, as the settings file holds it, is the path the user names in
// any spelling: as written, or as the system spells either of them (`keep remove`).
bool names_kept_path(std::string_view entry, std::string_view text);

// The paths the user keeps: nothing at or beneath them is listed by a scan or touched by a clean.
class KeepList {
  public:
    KeepList() = default;
    // Takes canonical forms (canonical_drive_path); texts that are no full path on a drive are
    // left out, and a stream's name stands for its file.
    explicit KeepList(const std::vector<std::string>& paths);
    bool empty() const { return paths_.empty(); }
    // Whether the canonical path is kept: it, or a folder above it, is on the list. A named
    // stream ("x.iso:s") is taken for its file.
    bool keeps(std::string_view path) const;
    // Whether something on the list lies strictly beneath the canonical folder.
    bool keeps_beneath(std::string_view folder) const;
    const std::vector<std::string>& paths() const {
        return paths_;
    }  // canonical, sorted, no duplicates

  private:
    bool lists(std::string_view path) const;

    std::vector<std::string> paths_;  // ordered by compare_path_keys
};

// Takes the kept entries out of a folder's listing, all of them when the folder itself is
// kept; true when any went. `folder` is a path on a drive (another text keeps nothing out).
bool leave_out_kept(const KeepList& keep, std::string_view folder,
                    std::vector<platform::DirEntry>& listing);

}  // namespace tesvane
