// Windows: the folder opens as a double-click in Explorer would (ShellExecuteW, default verb).
#include "folder_opener.h"
#include "tesvane/platform/windows_shell.h"

namespace tesvane {

std::optional<OpenFolderFailure> open_folder_in_file_manager(const QString& folder) {
    const auto opened = platform::shell_open(folder.toStdString());
    if (!opened) {
        return OpenFolderFailure{
            .folder = folder, .system_message = QString::fromStdString(opened.error().description)};
    }
    return std::nullopt;
}

}  // namespace tesvane
