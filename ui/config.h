// The product's name and version as the window shows them.
#pragma once

#include <QString>

namespace tesvane {

inline const QString VERSION = QStringLiteral("1.0.0");
// The product's own web address, shown in the title and the navigation footer.
inline const QString WEB_ADDRESS = QStringLiteral("www.tesvane.app");
inline const QString APP_NAME =
    QStringLiteral("Tesvane - ") + WEB_ADDRESS + QStringLiteral(" | Contact Customer Service");

}  // namespace tesvane
