// The restored files a restore reports: a file it put in place is reported once its name is on
// the disk and it still is where it was put, to the caller's sink or the report's list.
#pragma once

#include <vector>

#include "restore_targets.h"
#include "tesvane/backup_restore.h"

namespace tesvane {

// A report written out as the restore goes never takes an entry back, so an entry has to be
// true when it is handed on: each file is checked once the names of its batch are on the disk,
// rather than once when the restore ends, long after its entry went out. A file moved away
// with its folder (or replaced) before its check is no restored file of the report: it becomes
// an error entry. Only the files of the batches not yet checked are held, never the whole set's.
class RestoredFiles {
  public:
    // `sink` (empty: none) is kept by reference, as `report` is.
    RestoredFiles(RestoreReport& report, const RestoredSink& sink) : report_(report), sink_(sink) {}

    // Where the restore's batches put the files they gave names; their entries go at the end
    // of the report's list until they are checked.
    std::vector<PlacedFile>& placed() { return placed_; }
    // The names of the files placed so far are on the disk: each still where it was put is
    // reported, any other is an error entry.
    void confirm();
    // A file a simulation would restore: nothing is put in place, so nothing is checked.
    void add_simulated(RestoredFile file);

  private:
    void hand_on(const RestoredFile& file);

    RestoreReport& report_;
    const RestoredSink& sink_;
    std::vector<PlacedFile> placed_;
};

}  // namespace tesvane
