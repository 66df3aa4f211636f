// POSIX only: whether a file's copy is made in the kernel (copy_file_range), where the two
// files allow it, or through the process's memory everywhere.
#pragma once

namespace tesvane::platform {

// For tests of the copy through memory: false takes it as where the kernel refuses to copy.
// Call it while no other thread copies a file.
void allow_kernel_copies(bool allowed);

}  // namespace tesvane::platform
