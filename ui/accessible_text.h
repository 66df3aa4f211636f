// Accessible names and descriptions drawn from the text tables, so that a screen reader hears
// the words the screen shows, in the window's language; and a stable id per widget, by which
// tests and the picture tool find it whatever the language.
#pragma once

#include <QString>

class QWidget;

namespace tesvane {

// Marks `widget` with its id and the text keys of its accessible name and description. An
// empty name key leaves the name to the widget's own text, as Qt reads it; an empty
// description key leaves the description to whoever sets it.
void describe(QWidget* widget, const char* id, const char* name_key = "",
              const char* description_key = "");

// The id `describe` gave the widget; empty for any other.
QString control_id(const QWidget& widget);

// Writes the accessible name and description of `root` and of every widget beneath it that
// `describe` marked, in `lang`.
void translate_accessible_texts(QWidget& root, const QString& lang);

}  // namespace tesvane
