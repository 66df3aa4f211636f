#include "texts.h"

#include <QLocale>

#include "platform/platform.h"

namespace tesvane {

const QHash<QString, TextTable>& LANG_STRINGS() {
    static const QHash<QString, TextTable> tables = {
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
             {"no_items", "No items to clean"},
             {"select_prompt", "Please select items to clean"},
             {"language", "Language"},
             {"lang_zh", "Chinese (Simplified)"},
             {"lang_en", "English"},
             {"backup_manager", "Open backup folder"},
             {"tagline", "Smart clean, safe & efficient"},
             {"version_label", "Version: {version}"},
             {"item", "Item"},
             {"size", "Size"},
             {"path", "Path"},
             {"nav_home", "Home"},
             {"confirm_personal_files",
              "These items hold your own files, and they will be deleted:\n{categories}\n\n"
              "Delete them?"},
             {"confirm_category_line", "{name}: {items}, {size}"},
             {"confirm_total", "Together: {size}"},
             {"cancel", "Cancel"},
             {"cancelling", "Cancelling..."},
             {"scan_cancelled", "Scan cancelled"},
             {"clean_cancelled", "Clean cancelled, removed: {size}"},
             {"progress_scan", "Scanning... {done}/{total} · {items}"},
             {"progress_clean", "Cleaning... {done}/{total} · {size} removed"},
             {"items_one", "1 item"},
             {"items_many", "{count} items"},
             {"selection_line", "Selected: {items}, {size}"},
             {"menu_open_folder", "Open containing folder"},
             {"menu_copy_path", "Copy path"},
             {"menu_select_category", "Select every item of this category"},
             {"backup_set_made", "Backup copies: {path}"},
             {"log_file", "Log file: {path}"},
             {"no_application", "No application opens {path}"},
             {"backup_dir_not_folder", "Not a folder: {path}"},
             {"backup_dir_not_created", "The folder cannot be created: {path}"},
             {"nav_kept", "Kept items"},
             {"nav_backups", "Backups"},
             {"menu_keep", "Always keep"},
             {"keep_save_failed", "The keep list cannot be saved to {path}: {error}"},
             {"kept_hint",
              "Tesvane never lists or deletes these files and folders, nor anything inside "
              "them. A path removed here is listed again by the next scan."},
             {"kept_empty",
              "Nothing is kept. Right-click an item of the scan results and choose "
              "Always keep."},
             {"kept_remove", "Remove from list"},
             {"kept_skipped",
              "Skipped in {path}, since they are no full paths (the rest is kept): {entries}"},
             {"kept_unusable",
              "{problem}. Nothing is kept, and no real clean runs until the file is fixed or "
              "removed."},
             {"backups_hint", "Backup sets in {folder}, newest first"},
             {"backups_refresh", "Refresh"},
             {"backup_time", "Time"},
             {"backup_files", "Files"},
             {"backup_state", "Restore"},
             {"restorable", "Restorable"},
             {"not_restorable", "Not restorable (no manifest)"},
             {"damaged", "Damaged (manifest unreadable)"},
             {"original_path", "Original path"},
             {"restore_set", "Restore set"},
             {"restore_selected", "Restore selected files"},
             {"open_set_folder", "Open folder"},
             {"delete_set", "Delete set"},
             {"files_one", "1 file"},
             {"files_many", "{count} files"},
             {"confirm_restore",
              "Put {files} ({size}) back where they were?\n\nNothing is overwritten: where a "
              "file of that name exists, the copy is restored beside it as \"name "
              "(restored).ext\"."},
             {"confirm_delete_set",
              "Delete the backup set {name} with its {files} ({size})?\n\nIts copies cannot be "
              "restored afterwards."},
             {"progress_restore", "Restoring... {done}/{total} · {size}"},
             {"restore_title", "Restore"},
             {"restore_done", "Restored: {files}, {size}"},
             {"restore_cancelled", "Restore cancelled. Restored: {files}, {size}"},
             {"restored_beside", "Restored beside an existing file: {files}"},
             {"restore_failed", "The set cannot be restored: {error}"},
             {"delete_set_failed", "The set cannot be deleted: {error}"},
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
             {"no_items", "没有可清理的项目"},
             {"select_prompt", "请选择需要清理的项目"},
             {"language", "语言"},
             {"lang_zh", "中文简体"},
             {"lang_en", "英文"},
             {"backup_manager", "打开备份目录"},
             {"tagline", "智能清理 · 安全高效"},
             {"version_label", "版本：{version}"},
             {"item", "项目"},
             {"size", "大小"},
             {"path", "路径"},
             {"nav_home", "首页"},
             {"confirm_personal_files",
              "以下项目包含您自己的文件，它们将被删除：\n{categories}\n\n确定删除吗？"},
             {"confirm_category_line", "{name}：{items}，{size}"},
             {"confirm_total", "合计：{size}"},
             {"cancel", "取消"},
             {"cancelling", "正在取消..."},
             {"scan_cancelled", "扫描已取消"},
             {"clean_cancelled", "清理已取消，已移除：{size}"},
             {"progress_scan", "正在扫描... {done}/{total} · {items}"},
             {"progress_clean", "正在清理... {done}/{total} · 已移除 {size}"},
             {"items_one", "1 项"},
             {"items_many", "{count} 项"},
             {"selection_line", "已选择：{items}，{size}"},
             {"menu_open_folder", "打开所在文件夹"},
             {"menu_copy_path", "复制路径"},
             {"menu_select_category", "选择此类别的全部项目"},
             {"backup_set_made", "备份副本：{path}"},
             {"log_file", "日志文件：{path}"},
             {"no_application", "没有应用程序可以打开 {path}"},
             {"backup_dir_not_folder", "不是文件夹：{path}"},
             {"backup_dir_not_created", "无法创建文件夹：{path}"},
             {"nav_kept", "保留项目"},
             {"nav_backups", "备份"},
             {"menu_keep", "始终保留"},
             {"keep_save_failed", "无法将保留列表保存到 {path}：{error}"},
             {"kept_hint",
              "Tesvane 不会列出或删除这些文件和文件夹及其中的任何内容。"
              "从这里移除的路径会在下次扫描时重新列出。"},
             {"kept_empty", "没有保留的项目。在扫描结果中右键单击项目，然后选择“始终保留”。"},
             {"kept_remove", "从列表中移除"},
             {"kept_skipped", "{path} 中的这些条目不是完整路径，已跳过（其余仍然保留）：{entries}"},
             {"kept_unusable",
              "{problem}。在修复或删除该文件之前，不保留任何项目，也不会进行真实清理。"},
             {"backups_hint", "{folder} 中的备份，最新的在前"},
             {"backups_refresh", "刷新"},
             {"backup_time", "时间"},
             {"backup_files", "文件数"},
             {"backup_state", "恢复"},
             {"restorable", "可恢复"},
             {"not_restorable", "不可恢复（没有备份清单）"},
             {"damaged", "已损坏（备份清单无法读取）"},
             {"original_path", "原始路径"},
             {"restore_set", "恢复整个备份"},
             {"restore_selected", "恢复所选文件"},
             {"open_set_folder", "打开文件夹"},
             {"delete_set", "删除备份"},
             {"files_one", "1 个文件"},
             {"files_many", "{count} 个文件"},
             {"confirm_restore",
              "将 {files}（{size}）恢复到原来的位置吗？\n\n不会覆盖任何文件："
              "如果同名文件已存在，副本将恢复到它旁边，名为“名称 (restored).扩展名”。"},
             {"confirm_delete_set",
              "删除备份 {name} 及其 {files}（{size}）吗？\n\n删除后将无法再恢复这些副本。"},
             {"progress_restore", "正在恢复... {done}/{total} · {size}"},
             {"restore_title", "恢复"},
             {"restore_done", "已恢复：{files}，{size}"},
             {"restore_cancelled", "恢复已取消。已恢复：{files}，{size}"},
             {"restored_beside", "恢复到已有文件旁边：{files}"},
             {"restore_failed", "无法恢复此备份：{error}"},
             {"delete_set_failed", "无法删除此备份：{error}"},
         }},
    };
    return tables;
}

const QHash<QString, QHash<QString, QString>>& CATEGORY_NAMES() {
    static const QHash<QString, QHash<QString, QString>> names = {
        {"temp", {{"en", "Temporary Files"}, {"zh", "临时文件"}}},
        {"recycle", {{"en", "Recycle Bin"}, {"zh", "回收站"}}},
        {"cache", {{"en", "Browser Cache"}, {"zh", "浏览器缓存"}}},
        {"logs", {{"en", "System Logs"}, {"zh", "系统日志"}}},
        {"updates", {{"en", "Windows Update Cache"}, {"zh", "Windows更新缓存"}}},
        {"thumbnails", {{"en", "Thumbnails Cache"}, {"zh", "缩略图缓存"}}},
        {"prefetch", {{"en", "Prefetch Files"}, {"zh", "预读取文件"}}},
        {"old_windows", {{"en", "Old Windows Files"}, {"zh", "旧版 Windows 文件"}}},
        {"error_reports", {{"en", "Error Reports"}, {"zh", "错误报告"}}},
        {"service_packs", {{"en", "Service Pack Backups"}, {"zh", "服务包备份"}}},
        {"memory_dumps", {{"en", "Memory Dumps"}, {"zh", "内存转储"}}},
        {"font_cache", {{"en", "Font Cache"}, {"zh", "字体缓存"}}},
        {"disk_cleanup", {{"en", "Disk Cleanup Backups"}, {"zh", "磁盘清理备份"}}},
        {"app_cache", {{"en", "App Cache"}, {"zh", "应用程序缓存"}}},
        {"media_cache", {{"en", "Media Player Cache"}, {"zh", "媒体播放器缓存"}}},
        {"search_index", {{"en", "Search Index Temp"}, {"zh", "搜索索引临时文件"}}},
        {"backup_temp", {{"en", "Backup Temp Files"}, {"zh", "备份临时文件"}}},
        {"update_temp", {{"en", "Update Temp Files"}, {"zh", "更新临时文件"}}},
        {"driver_backup", {{"en", "Driver Backup"}, {"zh", "驱动备份"}}},
        {"app_crash", {{"en", "App Crash Dumps"}, {"zh", "应用崩溃转储"}}},
        {"app_logs", {{"en", "App Logs"}, {"zh", "应用日志"}}},
        {"recent_items", {{"en", "Recent Files"}, {"zh", "最近使用的文件"}}},
        {"notification", {{"en", "Windows Notifications Cache"}, {"zh", "Windows 通知缓存"}}},
        {"dns_cache", {{"en", "DNS Cache"}, {"zh", "DNS 缓存"}}},
        {"printer_temp", {{"en", "Printer Temp Files"}, {"zh", "打印机临时文件"}}},
        {"device_temp", {{"en", "Device Temp Files"}, {"zh", "设备临时文件"}}},
        {"windows_defender", {{"en", "Windows Defender Cache"}, {"zh", "Windows Defender 缓存"}}},
        {"store_cache", {{"en", "Windows Store Cache"}, {"zh", "Windows Store 缓存"}}},
        {"onedrive_cache", {{"en", "OneDrive Cache"}, {"zh", "OneDrive 缓存"}}},
        {"downloads", {{"en", "Downloads (instant clean)"}, {"zh", "下载文件夹（立刻清理）"}}},
        {"installer_cache",
         {{"en", "Installer Cache (>30 days)"}, {"zh", "安装程序缓存（30天前）"}}},
        {"delivery_opt", {{"en", "Delivery Optimization"}, {"zh", "Windows 传递优化缓存"}}},
        {"large_files", {{"en", "Large Files (>100MB)"}, {"zh", "大文件（>100MB）"}}},
    };
    return names;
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

QString category_name(const QString& lang, const QString& key) {
    const auto row = CATEGORY_NAMES().find(key);
    if (row == CATEGORY_NAMES().end()) {
        return key;
    }
    return row->value(lang, row->value("en", key));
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

QString language_of_locale(const QString& locale_name) {
    return locale_name.toLower().startsWith("zh") ? "zh" : "en";
}

QString detect_language() {
    return language_of_locale(QString::fromStdString(platform::user_locale_name()));
}

}  // namespace tesvane
