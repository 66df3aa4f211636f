// What an operation of the engine reads about the world it works in: the machine, the time,
// the clean options, and the rules of what it may touch. The facade owns one; scans, cleans,
// restores and the backup store borrow it for the length of one operation.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tesvane/engine_options.h"
#include "tesvane/keep_list.h"
#include "tesvane/platform/platform.h"
#include "tesvane/safety_policy.h"

namespace tesvane {

struct EngineContext {
    explicit EngineContext(const platform::Environment& machine) : environment(machine) {}

    platform::FileTime now() const { return clock(); }

    // Replaces the keep list: options.keep gets the canonical forms of the texts that are full
    // paths on a drive, and keep those with the paths they name through links and junctions.
    void set_keep(const std::vector<std::string>& paths);

    const platform::Environment& environment;  // not owned
    // The current time as the scanners read it; tests fix it.
    std::function<platform::FileTime()> clock = [] { return std::chrono::system_clock::now(); };
    EngineOptions options;
    SafetyPolicy safety;
    // options.keep with the paths it names through links and junctions: what the scans leave
    // out and the cleans leave in place.
    KeepList keep;
    std::string backup_dir;
    std::int64_t max_backups = 5;
    std::int64_t max_backup_size = 1073741824;
};

}  // namespace tesvane
