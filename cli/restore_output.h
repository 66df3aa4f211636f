// The restore report as tesvane-cli prints it: the JSON document written out a piece at a
// time as the restore goes, so that a restore of many files never holds its text or its
// entries whole, or a short summary.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

#include "tesvane/backup_restore.h"

namespace tesvane::cli {

// The document to_json(report) gives, one entry a line, written as the restore hands on its
// files: each restored file as it comes, then the rest of the report once it is done. Text
// goes out in pieces of a few KiB, each ending a line; nothing goes out before the first
// piece is full, so a restore refused at its start writes nothing.
class RestoreJsonWriter {
  public:
    // `before_write` (empty: none) runs before each piece of restored entries goes to `out`
    // while the restore runs.
    explicit RestoreJsonWriter(std::ostream& out, std::function<void()> before_write = {});

    void restored(const RestoredFile& file);
    // The entries of `report.restored` after those written before, then its other lists and
    // figures.
    void finish(const RestoreReport& report);

  private:
    void write_if_full();

    std::ostream& out_;
    std::function<void()> before_write_;
    std::string text_;
    std::size_t entries_ = 0;
};

// The whole document of a report that lists its restored files.
void write_json(std::ostream& out, const RestoreReport& report);

// The counts and bytes restored, skipped and refused, then every error.
std::string restore_summary(const RestoreReport& report);

}  // namespace tesvane::cli
