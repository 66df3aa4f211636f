// The restore report as tesvane-cli prints it: the JSON document written out a piece at a
// time, so that a restore of many files never holds its text whole, or a short summary.
#pragma once

#include <ostream>
#include <string>

#include "tesvane/backup_restore.h"

namespace tesvane::cli {

// The document to_json(report) gives, one entry a line.
void write_json(std::ostream& out, const RestoreReport& report);

// The counts and bytes restored, skipped and refused, then every error.
std::string restore_summary(const RestoreReport& report);

}  // namespace tesvane::cli
