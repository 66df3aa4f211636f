// The category texts, from the category table: each category's display name and its tooltip,
// a sentence on what it holds and what deleting it means, in English and Simplified Chinese.
#include "tesvane/category_table.h"
#include "texts.h"

namespace tesvane {

namespace {

// The row's texts in `lang`: Chinese for "zh", else English.
const CategoryText& texts_of(const CategoryRow& row, const QString& lang) {
    return lang == "zh" ? row.zh : row.en;
}

QString text_of(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

QString category_name(const QString& lang, const QString& key) {
    const std::optional<Category> category = category_of(key.toStdString());
    if (!category) {
        return key;
    }
    return text_of(texts_of(category_row(*category), lang).name);
}

QString category_tip(const QString& lang, const QString& key) {
    const std::optional<Category> category = category_of(key.toStdString());
    if (!category) {
        return {};
    }
    return text_of(texts_of(category_row(*category), lang).tip);
}

}  // namespace tesvane
