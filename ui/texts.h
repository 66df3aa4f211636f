// The interface texts in English and Simplified Chinese, the lookups of the category display
// names, and the lookups that fill their placeholders ({size}, {count}, {version}).
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace tesvane {

using TextTable = QHash<QString, QString>;

// Language code ("en", "zh") to its table; both tables have the same keys.
const QHash<QString, TextTable>& LANG_STRINGS();
// The texts of the Kept items and Backups pages, per language code; part of LANG_STRINGS.
QHash<QString, TextTable> page_texts();
// The texts of the Automatic cleaning page, per language code; part of LANG_STRINGS.
QHash<QString, TextTable> auto_texts();

using NamedValues = std::initializer_list<std::pair<QString, QVariant>>;

// The text of `key` in `lang` (English when the language or the key is missing there; the
// key itself when English lacks it too), with its placeholders filled. A template whose
// placeholders cannot all be filled is returned unchanged, braces included.
QString translate(const QString& lang, const QString& key, NamedValues values = {});

// The display name of a category in `lang`, else in English, else the key itself.
QString category_name(const QString& lang, const QString& key);
// A sentence on what a category holds and what deleting it means, in `lang`, else in
// English; empty for a key that is no category.
QString category_tip(const QString& lang, const QString& key);

// "1 item", "{count} items" in `lang`, the count grouped by thousands.
QString items_text(const QString& lang, std::uint64_t count);
// "1 file", "{count} files" in `lang`, grouped the same way.
QString files_text(const QString& lang, std::uint64_t count);
// "1 folder", "{count} folders" in `lang`, grouped the same way.
QString folders_text(const QString& lang, std::uint64_t count);

// "zh" when the user's locale name starts with "zh" in any letter case, else "en".
QString detect_language();
QString language_of_locale(const QString& locale_name);

}  // namespace tesvane
