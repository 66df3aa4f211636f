// The one check of what a clean may remove and a restore may write: a checked path on drive
// C:, not protected, not the backup store or in it, and for a removal not kept. The clean's
// items, the two cleaners on their own and the restore's originals all pass through it.
#pragma once

#include <optional>
#include <string>

#include "path_checks.h"
#include "tesvane/checked_path.h"
#include "tesvane/engine_context.h"
#include "tesvane/error_reason.h"

namespace tesvane {

class TargetCheck {
  public:
    // Reads the backup store's canonical path and identity once, for the whole operation: a
    // path costs no system call of its own, but the store test's once per parent folder.
    explicit TargetCheck(const EngineContext& context);

    // Why nothing may be written or removed at the path, if so: not on drive C: (the drive's
    // root neither), protected, or the backup store whatever spelling reaches it.
    std::optional<ErrorReason> place_refusal(const CheckedPath& path);
    // The same for removing what is at the path, which the keep list may also refuse.
    std::optional<ErrorReason> removal_refusal(const CheckedPath& path);

    // Whether the backup store lies in the folder, by its path as chosen or as the links on
    // the way lead: what empties the folder wholesale (the recycle bin) would take it along.
    bool store_beneath(const CheckedPath& folder) const;

    // The store's folder identity, which a folder clean never enters.
    const std::optional<platform::FileIdentity>& store_identity() const { return store_; }

  private:
    const EngineContext& context_;
    std::optional<std::string> store_path_;
    std::optional<std::string> store_final_path_;  // links on the way followed
    std::optional<platform::FileIdentity> store_;
    BackupStoreTest store_test_;
};

}  // namespace tesvane
