// The clean options of the engine, and a partial update of them for set_options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tesvane {

struct EngineOptions {
    bool simulate = true;  // a clean deletes and copies nothing, it only adds up sizes
    bool backup = true;    // a clean copies each file into a backup set before deleting it
    // The folder last chosen in the window, kept as given; the engine works with the
    // backup_dir attribute instead.
    std::optional<std::string> backup_dir;
    // The user's keep list, canonical (canonical_keep_path), sorted, without repeats.
    std::vector<std::string> keep{};
    // Why the settings file that should hold the keep list cannot be used ("the settings file
    // /x/settings.json cannot be used: ..."); while set, a real clean refuses to start, since
    // it cannot know what the user keeps. Empty when the settings are in force.
    std::string settings_problem{};
};

// Any subset of the options and retention limits; members left empty keep their values.
struct OptionsUpdate {
    std::optional<bool> simulate{};
    std::optional<bool> backup{};
    std::optional<std::string> backup_dir{};
    std::optional<std::int64_t> max_backups{};
    std::optional<std::int64_t> max_backup_size{};
    // Replaces the keep list; texts that are no full path on a drive are left out.
    std::optional<std::vector<std::string>> keep{};
    // Replaces settings_problem; the empty text clears it.
    std::optional<std::string> settings_problem{};
    // Whether a new backup_dir is created when nothing exists there; a caller that only reads
    // or prunes the store turns this off.
    bool create_backup_dir = true;
};

}  // namespace tesvane
