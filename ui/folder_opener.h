// Shows a folder in the system's file manager.
#pragma once

#include <QString>

#include <optional>

namespace tesvane {

// Opens the folder given as a path text; the system's message when that fails.
std::optional<QString> open_folder_in_file_manager(const QString& folder);

}  // namespace tesvane
