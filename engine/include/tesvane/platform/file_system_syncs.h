// POSIX only: whether a batch of files is put on the disk by one syncfs of their file system,
// or by an fsync of each file and folder, as where syncfs fails.
#pragma once

namespace tesvane::platform {

// For tests of the flush of each file: false takes every syncfs as failed. Call it while no
// other thread flushes a batch.
void allow_file_system_syncs(bool allowed);

}  // namespace tesvane::platform
