#include "texts.h"

#include <QLocale>

#include "tesvane/platform/platform.h"

namespace tesvane {

namespace {

QHash<QString, TextTable> window_texts() {
    return {
        {"en",
         {
             {"title", "Tesvane"},
             {"disk_loading", "C drive usage: loading..."},
             {"scan", "Scan System"},
             {"clean_all", "Clean All"},
             {"clean_selected", "Clean Selected"},
             {"scan_results_title", "Scan Results"},
             {"scan_error_title", "Scan Error"},
             {"simulate", "Simulation mode (no delete)"},
             {"backup_before_delete", "Backup files before delete"},
             {"backup_dir", "Backup folder"},
             {"browse", "Browse"},
             {"status_scanning", "Scanning system..."},
             {"status_cleaning", "Cleaning, please wait..."},
             {"scan_none", "Scan complete, no items to clean"},
             {"scan_done", "Scan complete, space can be freed: {size}"},
             {"clean_done", "Clean completed, removed: {size}"},
             {"clean_deleted", "{size} deleted: the drive has this space back"},
             {"clean_recycled",
              "{size} moved to the Recycle Bin: still on the drive until the bin is emptied"},
             {"clean_backed_up", "{size} copied to the backup set"},
             {"clean_done_sim", "Simulation completed, potential free space: {size}"},
             {"clean_errors_title", "Clean Errors"},
             {"clean_error_prefix", "Errors: {count}"},
             {"reason_unsafe_path", "not a full path on drive C:, left alone"},
             {"reason_protected_path", "a protected system folder, left alone"},
             {"reason_backup_store", "in the backup folder, left alone"},
             {"reason_kept", "on the keep list, left alone"},
             {"reason_link", "reached through a link or junction, not followed"},
             {"reason_mount", "on another file system, not entered"},
             {"reason_backup_failed", "no backup copy could be made, so it stays: {error}"},
             {"reason_cancelled", "the clean was cancelled before the folder was emptied"},
             {"reason_not_in_set", "not in this backup set"},
             {"reason_exists", "a file is there already, left as it is"},
             {"reason_displaced", "moved away after it was restored"},
             {"no_items", "No items to clean"},
             {"select_prompt", "Please select items to clean"},
             {"language", "Language"},
             {"lang_zh", "简体中文"},
             {"lang_en", "English"},
             {"backup_manager", "Open backup folder"},
             {"tagline", "Smart clean, safe & efficient"},
             {"version_label", "Version: {version}"},
             {"item", "Item"},
             {"size", "Size"},
             {"path", "Path"},
             {"nav_home", "Home"},
             {"confirm_clean", "Clean {items} for real, {size} in all?"},
             {"confirm_categories", "Categories:"},
             {"confirm_category_line", "{name}: {items}, {size}"},
             {"confirm_more_categories", "and {count} more (see the details)"},
             {"confirm_recycled", "To the Recycle Bin, can be restored: {files}, {size}"},
             {"confirm_deleted", "Deleted for good: everything in {folders}, {size}"},
             {"confirm_bin", "Emptied for good: the Recycle Bin, {size}"},
             {"confirm_backup", "Backup copies are made first, in {folder}"},
             {"confirm_no_backup", "No backup copies are made"},
             {"confirm_personal", "Your own files, not caches: {names}"},
             {"confirm_question", "Clean now?"},
             {"clean_for_real", "Clean these for real"},
             {"show_backup_set", "Show the backup set"},
             {"cancel", "Cancel"},
             {"cancelling", "Cancelling..."},
             {"scan_cancelled", "Scan cancelled"},
             {"scan_cancelled_kept", "Scan cancelled: these are the results of the scan before"},
             {"share_of_used", "· {percent} of the {used} used on drive C:"},
             {"category_share", "{percent} of the space to free, {items}"},
             {"clean_cancelled", "Clean cancelled, removed: {size}"},
             {"progress_scan", "Scanning... {done}/{total} · {items}"},
             {"progress_clean", "Cleaning... {done}/{total} · {size} removed"},
             {"items_one", "1 item"},
             {"items_many", "{count} items"},
             {"files_one", "1 file"},
             {"files_many", "{count} files"},
             {"folders_one", "1 folder"},
             {"folders_many", "{count} folders"},
             {"selection_line", "Selected: {items}, {size}"},
             {"menu_open_folder", "Open containing folder"},
             {"menu_copy_path", "Copy path"},
             {"menu_select_category", "Select every item of this category"},
             {"backup_set_made", "Backup copies: {path}"},
             {"log_file", "Log file: {path}"},
             {"no_application", "No application opens {path}"},
             {"backup_dir_not_folder", "Not a folder: {path}"},
             {"backup_dir_not_created", "The folder cannot be created: {path}"},
             {"a11y_minimize", "Minimize"},
             {"a11y_close", "Close"},
             {"a11y_disk", "Drive C:"},
             {"a11y_status", "Status"},
             {"a11y_progress", "Progress"},
             {"a11y_results",
              "Categories, the largest first. Select items, or a category for all of its items, "
              "then clean them; the Menu key offers more."},
             {"a11y_simulate", "Shows what a clean would free without deleting anything"},
             {"a11y_backup", "Copies every file into the backup folder before it is deleted"},
             {"a11y_clean", "Asks before anything is deleted"},
         }},
        {"zh",
         {
             {"title", "Tesvane"},
             {"disk_loading", "C盘使用情况：加载中..."},
             {"scan", "扫描系统"},
             {"clean_all", "一键清理"},
             {"clean_selected", "清理选中"},
             {"scan_results_title", "扫描结果"},
             {"scan_error_title", "扫描错误"},
             {"simulate", "模拟模式（不删除）"},
             {"backup_before_delete", "删除前备份文件"},
             {"backup_dir", "备份目录"},
             {"browse", "浏览"},
             {"status_scanning", "正在扫描系统..."},
             {"status_cleaning", "正在清理，请稍候..."},
             {"scan_none", "扫描完成，没有可清理的项目"},
             {"scan_done", "扫描完成，可释放空间：{size}"},
             {"clean_done", "清理完成，已移除：{size}"},
             {"clean_deleted", "已删除 {size}：磁盘已收回这些空间"},
             {"clean_recycled", "已移至回收站 {size}：清空回收站之前仍占用磁盘"},
             {"clean_backed_up", "已复制到备份集 {size}"},
             {"clean_done_sim", "模拟完成，潜在释放：{size}"},
             {"clean_errors_title", "清理错误"},
             {"clean_error_prefix", "错误：{count}"},
             {"reason_unsafe_path", "不是 C 盘上的完整路径，未处理"},
             {"reason_protected_path", "受保护的系统文件夹，未处理"},
             {"reason_backup_store", "位于备份文件夹中，未处理"},
             {"reason_kept", "在保留列表中，未处理"},
             {"reason_link", "经由链接或联接点，未跟随"},
             {"reason_mount", "位于另一个文件系统上，未进入"},
             {"reason_backup_failed", "无法创建备份副本，因此保留原文件：{error}"},
             {"reason_cancelled", "清理已取消，目录未清理完"},
             {"reason_not_in_set", "备份集中没有此文件"},
             {"reason_exists", "文件已存在，保持原样"},
             {"reason_displaced", "恢复的文件已不在原路径"},
             {"no_items", "没有可清理的项目"},
             {"select_prompt", "请选择需要清理的项目"},
             {"language", "语言"},
             {"lang_zh", "简体中文"},
             {"lang_en", "English"},
             {"backup_manager", "打开备份目录"},
             {"tagline", "智能清理 · 安全高效"},
             {"version_label", "版本：{version}"},
             {"item", "项目"},
             {"size", "大小"},
             {"path", "路径"},
             {"nav_home", "首页"},
             {"confirm_clean", "确定真正清理 {items}，共 {size} 吗？"},
             {"confirm_categories", "类别："},
             {"confirm_category_line", "{name}：{items}，{size}"},
             {"confirm_more_categories", "以及另外 {count} 个类别（见详细信息）"},
             {"confirm_recycled", "移至回收站，可以还原：{files}，{size}"},
             {"confirm_deleted", "永久删除：{folders}中的全部内容，{size}"},
             {"confirm_bin", "永久清空：回收站，{size}"},
             {"confirm_backup", "先将备份副本保存到 {folder}"},
             {"confirm_no_backup", "不创建备份副本"},
             {"confirm_personal", "以下是您自己的文件，而不是缓存：{names}"},
             {"confirm_question", "现在清理吗？"},
             {"clean_for_real", "真正清理这些项目"},
             {"show_backup_set", "查看备份"},
             {"cancel", "取消"},
             {"cancelling", "正在取消..."},
             {"scan_cancelled", "扫描已取消"},
             {"scan_cancelled_kept", "扫描已取消：显示的是上一次扫描的结果"},
             {"share_of_used", "· 占 C 盘已用空间 {used} 的 {percent}"},
             {"category_share", "占可释放空间的 {percent}，{items}"},
             {"clean_cancelled", "清理已取消，已移除：{size}"},
             {"progress_scan", "正在扫描... {done}/{total} · {items}"},
             {"progress_clean", "正在清理... {done}/{total} · 已移除 {size}"},
             {"items_one", "1 项"},
             {"items_many", "{count} 项"},
             {"files_one", "1 个文件"},
             {"files_many", "{count} 个文件"},
             {"folders_one", "1 个文件夹"},
             {"folders_many", "{count} 个文件夹"},
             {"selection_line", "已选择：{items}，{size}"},
             {"menu_open_folder", "打开所在文件夹"},
             {"menu_copy_path", "复制路径"},
             {"menu_select_category", "选择此类别的全部项目"},
             {"backup_set_made", "备份副本：{path}"},
             {"log_file", "日志文件：{path}"},
             {"no_application", "没有应用程序可以打开 {path}"},
             {"backup_dir_not_folder", "不是文件夹：{path}"},
             {"backup_dir_not_created", "无法创建文件夹：{path}"},
             {"a11y_minimize", "最小化"},
             {"a11y_close", "关闭"},
             {"a11y_disk", "C 盘"},
             {"a11y_status", "状态"},
             {"a11y_progress", "进度"},
             {"a11y_results",
              "按大小排列的类别，最大的在前。选择项目，或选择类别以选中其全部项目，然后清理；菜单键"
              "提供更多操作。"},
             {"a11y_simulate", "只显示清理能释放多少空间，不删除任何文件"},
             {"a11y_backup", "删除每个文件之前先将其复制到备份目录"},
             {"a11y_clean", "删除任何内容之前都会先询问"},
         }},
    };
}

}  // namespace

const QHash<QString, TextTable>& LANG_STRINGS() {
    static const QHash<QString, TextTable> tables = [] {
        QHash<QString, TextTable> all = window_texts();
        for (const QHash<QString, TextTable>& more : {page_texts(), auto_texts()}) {
            for (auto language = more.begin(); language != more.end(); ++language) {
                all[language.key()].insert(language.value());
            }
        }
        return all;
    }();
    return tables;
}

namespace {

// Fills "{name}" placeholders; nullopt when one has no value or a brace stands alone.
std::optional<QString> fill(const QString& text, NamedValues values) {
    QString filled;
    for (qsizetype position = 0; position < text.size();) {
        const QChar c = text[position];
        if (c == '}') {
            return std::nullopt;
        }
        if (c != '{') {
            filled += c;
            ++position;
            continue;
        }
        const qsizetype close = text.indexOf('}', position + 1);
        if (close < 0) {
            return std::nullopt;
        }
        const QString name = text.mid(position + 1, close - position - 1);
        const auto value = std::find_if(values.begin(), values.end(),
                                        [&](const auto& pair) { return pair.first == name; });
        if (value == values.end()) {
            return std::nullopt;
        }
        filled += value->second.toString();
        position = close + 1;
    }
    return filled;
}

}  // namespace

QString translate(const QString& lang, const QString& key, NamedValues values) {
    const auto& tables = LANG_STRINGS();
    const TextTable& english = tables["en"];
    const TextTable& table = tables.contains(lang) ? tables[lang] : english;
    const QString text = table.value(key, english.value(key, key));
    return fill(text, values).value_or(text);
}

namespace {

// "1 …" or "{count} …", the count grouped by thousands in both languages: "18,204 items",
// "18,204 项".
QString counted(const QString& lang, const QString& one, const QString& many, std::uint64_t count) {
    if (count == 1) {
        return translate(lang, one);
    }
    return translate(lang, many,
                     {{"count", QLocale(QLocale::English).toString(qulonglong(count))}});
}

}  // namespace

QString items_text(const QString& lang, std::uint64_t count) {
    return counted(lang, "items_one", "items_many", count);
}

QString files_text(const QString& lang, std::uint64_t count) {
    return counted(lang, "files_one", "files_many", count);
}

QString folders_text(const QString& lang, std::uint64_t count) {
    return counted(lang, "folders_one", "folders_many", count);
}

QString language_of_locale(const QString& locale_name) {
    return locale_name.toLower().startsWith("zh") ? "zh" : "en";
}

QString detect_language() {
    return language_of_locale(QString::fromStdString(platform::user_locale_name()));
}

}  // namespace tesvane
