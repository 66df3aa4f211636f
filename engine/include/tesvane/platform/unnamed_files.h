// POSIX only: whether a copy staged unnamed is written as a file of no name, where the file
// system allows one, or under its temporary name everywhere.
#pragma once

namespace tesvane::platform {

// For tests of the temporary-name path: false takes it as where the file system refuses an
// unnamed file. Call it while no other thread stages a copy.
void allow_unnamed_files(bool allowed);

}  // namespace tesvane::platform
