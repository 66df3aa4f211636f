// Shows a folder in the system's file manager.
#pragma once

#include <QString>

#include <optional>

namespace tesvane {

// Why a folder did not open: the system's message, or, when the desktop has no application
// for folders, none; `folder` is the folder as the system names it.
struct OpenFolderFailure {
    QString folder;
    QString system_message;
};

// Opens the folder given as a path text.
std::optional<OpenFolderFailure> open_folder_in_file_manager(const QString& folder);

}  // namespace tesvane
