// Windows: the folder opens as a double-click in Explorer would (ShellExecuteW, default verb).
#include "folder_opener.h"
#include "platform/windows_shell.h"

namespace tesvane {

std::optional<QString> open_folder_in_file_manager(const QString& folder) {
    const auto opened = platform::shell_open(folder.toStdString());
    if (!opened) {
        return QString::fromStdString(opened.error().description);
    }
    return std::nullopt;
}

}  // namespace tesvane
