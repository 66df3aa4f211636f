// Linux: the folder, mapped from its Windows path text into the Wine prefix, opens in the
// desktop's file manager.
#include <QDesktopServices>
#include <QUrl>

#include "folder_opener.h"
#include "tesvane/platform/wine_prefix.h"

namespace tesvane {

std::optional<OpenFolderFailure> open_folder_in_file_manager(const QString& folder) {
    const QString native = QString::fromStdString(platform::native_path(folder.toStdString()));
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(native))) {
        return OpenFolderFailure{.folder = native, .system_message = {}};
    }
    return std::nullopt;
}

}  // namespace tesvane
