#include "clean_question.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <deque>
#include <string_view>

#include "tesvane/category_table.h"
#include "tesvane/path_key.h"
#include "tesvane/platform/platform.h"
#include "tesvane/size_text.h"
#include "texts.h"

namespace tesvane {

namespace {

// The categories whose items are the user's own files rather than caches.
constexpr Category kPersonalCategories[] = {Category::downloads, Category::large_files};
// The categories a question names one by one; the rest go to its details.
constexpr std::size_t kNamedCategories = 8;

// Whether a category's items can be folders: only the aggregate rules list folders. A
// scanner with logic of its own may list anything, and its items are looked up.
bool may_list_folders(Category category) {
    const CategoryRow& row = category_row(category);
    if (row.custom_scan != nullptr) {
        return true;
    }
    const std::vector<Location>& locations = row.location_scan.locations;
    return std::any_of(locations.begin(), locations.end(), [](const Location& at) {
        return at.rule == LocationRule::aggregate || at.rule == LocationRule::file_or_aggregate;
    });
}

std::uint64_t distinct_paths(const ScanResults& results, std::span<const ItemPlace> places) {
    std::vector<std::string_view> paths;
    paths.reserve(places.size());
    for (const ItemPlace& place : places) {
        paths.push_back(results.list(place.category)[place.item].path);
    }
    std::sort(paths.begin(), paths.end());
    return static_cast<std::uint64_t>(std::unique(paths.begin(), paths.end()) - paths.begin());
}

QString size_text(std::uint64_t bytes) {
    return QString::fromStdString(format_size(static_cast<double>(bytes)));
}

}  // namespace

CleanPreview preview_clean(const ScanResults& results, const DistinctSizes& sizes,
                           std::span<const ItemPlace> places) {
    CleanPreview preview;
    preview.items = distinct_paths(results, places);
    preview.bytes = sizes.of(places);

    std::array<std::vector<ItemPlace>, kCategoryCount> by_category;
    std::vector<ItemPlace> files;
    std::vector<ItemPlace> folders;
    std::vector<ItemPlace> bin;
    const std::size_t recycle = index_of(Category::recycle);
    std::array<bool, kCategoryCount> folder_category{};
    for (std::size_t category = 0; category < kCategoryCount; ++category) {
        folder_category[category] = may_list_folders(static_cast<Category>(category));
    }
    for (const ItemPlace& place : places) {
        by_category[place.category].push_back(place);
        const std::string& path = results.list(place.category)[place.item].path;
        if (place.category == recycle) {
            bin.push_back(place);
        } else if (folder_category[place.category] && platform::is_directory(path)) {
            folders.push_back(place);
        } else {
            files.push_back(place);
        }
    }
    for (std::size_t category = 0; category < kCategoryCount; ++category) {
        if (!by_category[category].empty()) {
            preview.categories.push_back({static_cast<std::uint8_t>(category),
                                          distinct_paths(results, by_category[category]),
                                          sizes.of(by_category[category])});
        }
    }
    std::stable_sort(preview.categories.begin(), preview.categories.end(),
                     [](const auto& a, const auto& b) { return a.bytes > b.bytes; });

    preview.empties_bin = !bin.empty();
    preview.bin_bytes = sizes.of(bin);
    std::vector<ItemPlace> for_good = bin;
    for_good.insert(for_good.end(), folders.begin(), folders.end());
    const std::uint64_t gone_for_good = sizes.of(for_good);
    preview.folders = distinct_paths(results, folders);
    preview.deleted_bytes = gone_for_good - preview.bin_bytes;
    // A file inside a folder that goes too goes with the folder: only the others are counted.
    std::deque<std::string> spare;
    std::vector<std::string_view> folder_keys;
    for (const ItemPlace& place : folders) {
        folder_keys.push_back(path_key(results.list(place.category)[place.item].path, spare));
    }
    std::erase_if(files, [&](const ItemPlace& place) {
        const std::string_view key = path_key(results.list(place.category)[place.item].path, spare);
        return std::any_of(folder_keys.begin(), folder_keys.end(),
                           [&](std::string_view folder) { return path_key_covers(folder, key); });
    });
    preview.files = distinct_paths(results, files);
    preview.recycled_bytes = preview.bytes - gone_for_good;
    return preview;
}

QuestionText clean_question(const CleanPreview& preview, const QString& lang,
                            const std::optional<QString>& backup_folder) {
    const auto t = [&](const char* key, NamedValues values = {}) {
        return translate(lang, key, values);
    };
    QStringList lines{t("confirm_clean", {{"items", items_text(lang, preview.items)},
                                          {"size", size_text(preview.bytes)}}),
                      "", t("confirm_categories")};
    QStringList every_category;
    QStringList personal;
    for (const CleanPreview::Category& category : preview.categories) {
        const QString key = QString::fromUtf8(CATEGORY_KEYS[category.category].data(),
                                              qsizetype(CATEGORY_KEYS[category.category].size()));
        every_category << t("confirm_category_line", {{"name", category_name(lang, key)},
                                                      {"items", items_text(lang, category.items)},
                                                      {"size", size_text(category.bytes)}});
        if (std::find(std::begin(kPersonalCategories), std::end(kPersonalCategories),
                      static_cast<Category>(category.category)) != std::end(kPersonalCategories)) {
            personal << category_name(lang, key);
        }
    }
    const bool all_named = std::size_t(every_category.size()) <= kNamedCategories;
    lines << every_category.mid(0, all_named ? every_category.size() : kNamedCategories - 1);
    if (!all_named) {
        lines << t("confirm_more_categories",
                   {{"count", every_category.size() - qsizetype(kNamedCategories - 1)}});
    }
    lines << "";
    if (preview.files > 0) {
        lines << t("confirm_recycled", {{"files", files_text(lang, preview.files)},
                                        {"size", size_text(preview.recycled_bytes)}});
    }
    if (preview.folders > 0) {
        lines << t("confirm_deleted", {{"folders", folders_text(lang, preview.folders)},
                                       {"size", size_text(preview.deleted_bytes)}});
    }
    if (preview.empties_bin) {
        lines << t("confirm_bin", {{"size", size_text(preview.bin_bytes)}});
    }
    lines << (backup_folder ? t("confirm_backup", {{"folder", *backup_folder}})
                            : t("confirm_no_backup"));
    if (!personal.isEmpty()) {
        lines << t("confirm_personal", {{"names", personal.join(lang == "zh" ? "、" : ", ")}});
    }
    lines << "" << t("confirm_question");
    return {lines.join("\n"), all_named ? QString() : every_category.join("\n")};
}

}  // namespace tesvane
