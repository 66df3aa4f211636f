// The exit codes of tesvane-cli, which scripts and scheduled runs act on.
#pragma once

namespace tesvane::cli {

inline constexpr int kDone = 0;         // every item cleaned, or the command did what it says
inline constexpr int kFailure = 1;      // could not run (another clean holds the lock, too)
inline constexpr int kUsageError = 2;   // refused before anything was touched
inline constexpr int kSomeFailed = 3;   // a clean that left items; its report says which
inline constexpr int kCancelled = 130;  // as a shell reports a program that SIGINT ended

}  // namespace tesvane::cli
