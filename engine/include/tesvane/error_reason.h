// Why the engine left a path alone or failed on it. The window words each reason in its own
// language; a report's error text stays what the log and the JSON say.
#pragma once

#include <utility>

#include "tesvane/platform/os_error.h"

namespace tesvane {

enum class ErrorReason {
    unsafe_path,     // no full path on drive C:, a stream, a recycle item naming anything else
    protected_path,  // a protected system folder or beneath one (SafetyPolicy)
    backup_store,    // the backup store or beneath it, however spelled
    kept,            // on the user's keep list, or beneath a path on it
    link,            // a link or junction on the way, or a folder moved away meanwhile
    mount,           // another file system on the way
    backup_failed,   // no copy could be made, so the original stays
    cancelled,       // the clean stopped before the folder was emptied
    not_in_set,      // the backup set holds no copy of that original
    exists,          // a file is at the original path already, and stays
    displaced,       // a restored file no longer is where the restore put it
    os_error,        // the system's own failure: its code and message
};

// The text a refusal before anything was touched is reported with, as the log and the
// command line's JSON have always said it.
const char* refusal_text(ErrorReason reason);

// The reason of a failure the system or a walk through open folders reported.
ErrorReason reason_of(const platform::OsError& error);

// A failure that ends an item, with a reason of the engine's own that its error kind alone
// does not tell (a backup copy that failed, the backup store met inside a folder).
class ReasonedFailure : public platform::OsFailure {
  public:
    ReasonedFailure(platform::OsError error, ErrorReason reason)
        : OsFailure(std::move(error)), reason_(reason) {}
    ErrorReason reason() const { return reason_; }

  private:
    ErrorReason reason_;
};

}  // namespace tesvane
