// Where a restore puts files: the folders of the originals, opened beneath drive C: and created
// where missing; the temporary name a file is written under and the names it takes beside a
// file already there; and the check that the files placed still are where the report says.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tesvane/platform/open_folder.h"

namespace tesvane {

// The name a restored file is written under in its target's folder before it gets its own,
// where it is not written unnamed: one per name it is to take, so that the files of a batch
// never share one and the next restore finds what a killed one left.
std::string restore_temporary_name(std::string_view name);
// Whether a name has that form (letter case ignored): no original is restored to such a name.
bool is_restore_temporary_name(std::string_view name);

// Past this many "(restored N)" names taken, the file is given up.
inline constexpr int kMaxBesideNames = 1000;

// The name a restored file takes beside a file at its own: "report.txt" -> "report
// (restored).txt" for 1, then "report (restored 2).txt"…
std::string beside_name(std::string_view name, int number);

// The open folders that copies go into: the last one is kept, as files of one folder come in
// runs, with its names listed once, so that a name is looked up without reading the folder
// again. Missing folders are created one at a time beneath the deepest one that exists.
class TargetFolders {
  public:
    explicit TargetFolders(bool simulate) : simulate_(simulate) {}

    // The folder at a canonical path on drive C:; nullptr in a simulation when it does not
    // exist yet (a restore would create it).
    platform::Result<const platform::OpenFolder*> at(const std::string& path);
    // The folder at() gave last, kept open for as long as the pointer is held.
    std::shared_ptr<const platform::OpenFolder> held() const { return cached_; }
    // The folders at() created folders in since this was asked last, held open: their new
    // entries are for the caller to flush before the files in them count as restored.
    std::vector<std::shared_ptr<const platform::OpenFolder>> take_changed_parents() {
        return std::exchange(changed_parents_, {});
    }

    // How the folder at `path` spells the entry that `name` names ignoring letter case, as
    // Windows matches names (the name itself where it is there as written); nothing when the
    // folder has no such entry or cannot be opened (at() then tells why). Creates nothing.
    std::optional<std::string> spelling_in(const std::string& path, const std::string& name);
    // Whether the folder at() gave has an entry that `name` names ignoring letter case.
    bool taken(std::string_view name) const;
    // A name just put into that folder.
    void add(const std::string& name);

  private:
    // Makes `path` the kept folder: opened, and created when `create`; listed.
    platform::Result<void> keep(const std::string& path, bool create);
    platform::Result<std::optional<platform::OpenFolder>> open_or_create(const std::string& path);

    bool simulate_;
    std::string cached_path_;
    bool cached_created_ = false;  // tried with creation: a missing folder stays missing
    std::shared_ptr<platform::OpenFolder> cached_;
    std::unordered_map<std::string, std::string> names_;  // folded -> as the folder spells it
    std::unordered_set<std::string> alternates_;          // more spellings of one folded name
    std::vector<std::shared_ptr<const platform::OpenFolder>> changed_parents_;
};

// A file a restore put in place, as it was put there.
struct PlacedFile {
    std::size_t report_index = 0;  // in RestoreReport::restored
    std::string folder;            // the canonical path of the folder it went into
    platform::FileIdentity folder_identity;
    std::string name;
    platform::FileIdentity identity;
};

// The report indexes of the files that are no longer at their folder's path under their
// name: the folder there is another one now (moved away and replaced meanwhile), or the name
// holds another file or nothing. Each folder is opened once.
std::vector<std::size_t> displaced_files(std::vector<PlacedFile> placed);

}  // namespace tesvane
