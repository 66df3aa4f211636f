// Whether a path lies in the backup store whatever spelling reaches it, by the folders' own
// identity: the part of the target check (target_check.h) that asks the file system.
#pragma once

#include <optional>
#include <string>

#include "tesvane/platform/open_folder.h"

namespace tesvane {

// The identity of the folder at a path (links followed, as a chosen backup folder may be
// one); nothing when no folder can be opened there.
std::optional<platform::FileIdentity> folder_identity(const std::string& path);

// Tells by the folders' own identity whether a canonical path lies in the backup store: a host
// path into the prefix or another spelling of the store is still the store. Paths of one
// folder come in runs, so the verdict on the last parent is kept.
class BackupStoreTest {
  public:
    explicit BackupStoreTest(std::optional<platform::FileIdentity> store) : store_(store) {}

    bool holds(const std::string& path);

  private:
    bool is_store(const std::string& path) const;

    std::optional<platform::FileIdentity> store_;
    std::string last_parent_;
    bool parent_inside_ = false;
};

}  // namespace tesvane
