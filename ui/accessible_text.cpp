#include "accessible_text.h"

#include <QWidget>

#include "texts.h"

namespace tesvane {

namespace {

constexpr const char* kId = "control_id";
constexpr const char* kNameKey = "accessible_name_key";
constexpr const char* kDescriptionKey = "accessible_description_key";

void translate_widget(QWidget& widget, const QString& lang) {
    if (const QString key = widget.property(kNameKey).toString(); !key.isEmpty()) {
        widget.setAccessibleName(translate(lang, key));
    }
    if (const QString key = widget.property(kDescriptionKey).toString(); !key.isEmpty()) {
        widget.setAccessibleDescription(translate(lang, key));
    }
}

}  // namespace

void describe(QWidget* widget, const char* id, const char* name_key, const char* description_key) {
    widget->setProperty(kId, QString(id));
    widget->setProperty(kNameKey, QString(name_key));
    widget->setProperty(kDescriptionKey, QString(description_key));
}

QString control_id(const QWidget& widget) {
    return widget.property(kId).toString();
}

void translate_accessible_texts(QWidget& root, const QString& lang) {
    translate_widget(root, lang);
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        translate_widget(*widget, lang);
    }
}

}  // namespace tesvane
