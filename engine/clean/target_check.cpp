/*
 * Decides whether a clean may remove, or a restore write, at a checked path. The constructor
 * resolves the backup store's canonical path, its link-followed path and its identity once. The
 * refusals are checked in a fixed order, so the first one found is the reason reported.
 */
#include "target_check.h"

#include "tesvane/path_text.h"
#include "tesvane/platform/platform.h"

namespace tesvane {

// store_test_ is built from store_, so store_ must stay declared before it; the final path is
// sought only when the canonical path exists.
TargetCheck::TargetCheck(const EngineContext& context)
    : context_(context),
      store_path_(canonical_item_path(context.backup_dir)),
      store_final_path_(store_path_ ? canonical_drive_path(platform::final_drive_path(*store_path_))
                                    : std::nullopt),
      store_(folder_identity(context.backup_dir)),
      store_test_(store_) {}

std::optional<ErrorReason> TargetCheck::place_refusal(const CheckedPath& path) {
    if (!path.on_drive_c() || path.is_drive_root()) {
        return ErrorReason::unsafe_path;
    }
    if (!context_.safety.allows(path.text())) {
        return ErrorReason::protected_path;
    }
    // By text first (a store not made yet has no identity), then by the folders' identity.
    if ((store_path_ && is_within(path.text(), *store_path_)) || store_test_.holds(path.text())) {
        return ErrorReason::backup_store;
    }
    return std::nullopt;
}

std::optional<ErrorReason> TargetCheck::removal_refusal(const CheckedPath& path) {
    // Place refusals come before the keep list, so a kept path inside the store is reported as
    // backup_store.
    if (auto refused = place_refusal(path)) {
        return refused;
    }
    if (context_.keep.keeps(path.text())) {
        return ErrorReason::kept;
    }
    return std::nullopt;
}

bool TargetCheck::store_beneath(const CheckedPath& folder) const {
    const auto within = [&](const std::optional<std::string>& store) {
        // The arguments are the reverse of place_refusal's: here the store must lie within the
        // folder.
        return store && is_within(*store, folder.text());
    };
    return within(store_path_) || within(store_final_path_);
}

}  // namespace tesvane
