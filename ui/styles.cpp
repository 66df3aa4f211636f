// The application style sheet, read from the program's folder.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "qt_app.h"
#include "tesvane/engine_log.h"

namespace tesvane {

void load_styles(QApplication& app) {
    const QString path = QCoreApplication::applicationDirPath() + "/styles.qss";
    if (!QFileInfo::exists(path)) {
        return;
    }
    QFile file(path);
    QString failure;
    if (!file.open(QIODevice::ReadOnly)) {
        failure = file.errorString();
    } else {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            failure = file.errorString();
        } else {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = utf8.decode(bytes);
            if (utf8.hasError()) {
                failure = "not valid UTF-8";
            } else {
                app.setStyleSheet(text);
                return;
            }
        }
    }
    engine_log::error("Failed to load styles.qss: " + failure.toStdString());
}

}  // namespace tesvane
