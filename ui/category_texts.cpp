// The category texts: each category's display name and its tooltip, a sentence on what it
// holds and what deleting it means, in English and Simplified Chinese.
#include "texts.h"

namespace tesvane {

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

QString category_name(const QString& lang, const QString& key) {
    const auto row = CATEGORY_NAMES().find(key);
    if (row == CATEGORY_NAMES().end()) {
        return key;
    }
    return row->value(lang, row->value("en", key));
}

namespace {

const QHash<QString, QHash<QString, QString>>& CATEGORY_TIPS() {
    static const QHash<QString, QHash<QString, QString>> tips = {
        {"temp",
         {{"en",
           "Files programs left in the Windows and user temporary folders. Deleting them is safe; "
           "a program still running may make some again."},
          {"zh",
           "程序留在 Windows "
           "和用户临时文件夹中的文件。删除是安全的；仍在运行的程序可能会重新创建其中一些。"}}},
        {"recycle",
         {{"en",
           "What you deleted earlier and the Recycle Bin still holds. Emptying it deletes these "
           "files for good."},
          {"zh", "您之前删除、仍留在回收站中的文件。清空回收站会永久删除这些文件。"}}},
        {"cache",
         {{"en",
           "Pages and pictures Chrome, Edge and Firefox keep to open sites faster. Deleting them "
           "is safe; sites open a little slower at first."},
          {"zh",
           "Chrome、Edge 和 Firefox "
           "为更快打开网站而保存的网页和图片。删除是安全的；网站起初会打开得稍慢一些。"}}},
        {"logs",
         {{"en",
           "Log files Windows writes about its own work. Deleting them only loses the history they "
           "record."},
          {"zh", "Windows 记录自身运行情况的日志文件。删除它们只会丢失其中记录的历史。"}}},
        {"updates",
         {{"en",
           "Update files Windows has downloaded. Deleting them is safe; an update not yet "
           "installed is downloaded again."},
          {"zh", "Windows 已下载的更新文件。删除是安全的；尚未安装的更新会重新下载。"}}},
        {"thumbnails",
         {{"en",
           "Small pictures Explorer keeps of your files. Deleting them is safe; Explorer draws "
           "them again."},
          {"zh", "资源管理器为文件保存的缩略图。删除是安全的；资源管理器会重新生成。"}}},
        {"prefetch",
         {{"en",
           "Notes Windows keeps to start programs faster. Deleting them is safe; programs start a "
           "little slower at first."},
          {"zh", "Windows 为加快程序启动而保存的记录。删除是安全的；程序起初会启动得稍慢一些。"}}},
        {"old_windows",
         {{"en",
           "The previous Windows installation kept after an upgrade. Deleting it means you can no "
           "longer go back to that version."},
          {"zh", "升级后保留的旧版 Windows 安装。删除后将无法再退回到该版本。"}}},
        {"error_reports",
         {{"en",
           "Reports Windows collected about programs that failed. Deleting them is safe; they are "
           "then no longer sent."},
          {"zh", "Windows 收集的程序故障报告。删除是安全的；这些报告之后不再发送。"}}},
        {"service_packs",
         {{"en",
           "Files kept to uninstall old Windows updates. Deleting them means those updates can no "
           "longer be removed."},
          {"zh", "为卸载旧 Windows 更新而保留的文件。删除后将无法再卸载这些更新。"}}},
        {"memory_dumps",
         {{"en",
           "Copies of the memory Windows saved when it crashed. Deleting them is safe unless "
           "someone is studying that crash."},
          {"zh", "Windows 崩溃时保存的内存副本。除非有人正在分析该崩溃，否则删除是安全的。"}}},
        {"font_cache",
         {{"en",
           "A cache Windows keeps to draw fonts faster. Deleting it is safe; Windows builds it "
           "again."},
          {"zh", "Windows 为加快字体显示而保存的缓存。删除是安全的；Windows 会重新生成。"}}},
        {"disk_cleanup",
         {{"en",
           "Setup and servicing logs Windows keeps after updates. Deleting them only loses the "
           "history they record."},
          {"zh", "Windows 更新后保留的安装和维护日志。删除它们只会丢失其中记录的历史。"}}},
        {"app_cache",
         {{"en",
           "Caches of Office, Teams, Slack, Discord and other programs. Deleting them is safe; the "
           "programs fetch again what they need."},
          {"zh",
           "Office、Teams、Slack、Discord 等程序的缓存。删除是安全的；程序会重新获取所需内容。"}}},
        {"media_cache",
         {{"en",
           "Album art and music caches of media players. Deleting them is safe; music saved for "
           "offline use may have to be downloaded again."},
          {"zh",
           "媒体播放器的专辑封面和音乐缓存。删除是安全的；为离线收听保存的音乐可能需要重新下载"
           "。"}}},
        {"search_index",
         {{"en",
           "Temporary files of Windows Search. Deleting them is safe; the search index itself "
           "stays."},
          {"zh", "Windows 搜索的临时文件。删除是安全的；搜索索引本身会保留。"}}},
        {"backup_temp",
         {{"en",
           "Temporary files and logs of Windows Backup. Deleting them is safe; your backups are "
           "not touched."},
          {"zh", "Windows 备份的临时文件和日志。删除是安全的；不会影响您的备份。"}}},
        {"update_temp",
         {{"en", "Temporary files Windows Update left behind. Deleting them is safe."},
          {"zh", "Windows 更新留下的临时文件。删除是安全的。"}}},
        {"driver_backup",
         {{"en",
           "Old copies of drivers Windows replaced. Deleting them means those drivers can no "
           "longer be rolled back."},
          {"zh", "Windows 替换下来的旧驱动副本。删除后将无法再回滚这些驱动。"}}},
        {"app_crash",
         {{"en",
           "Crash dumps and reports of programs that failed. Deleting them is safe unless someone "
           "is studying those crashes."},
          {"zh", "程序故障的崩溃转储和报告。除非有人正在分析这些崩溃，否则删除是安全的。"}}},
        {"app_logs",
         {{"en",
           "Log files of Teams, Office, Slack and Discord older than 30 days. Deleting them only "
           "loses the history they record."},
          {"zh",
           "Teams、Office、Slack 和 Discord 超过 30 "
           "天的日志文件。删除它们只会丢失其中记录的历史。"}}},
        {"recent_items",
         {{"en",
           "The shortcuts behind the lists of recently used files. Deleting them empties those "
           "lists; the files themselves stay."},
          {"zh", "最近使用文件列表背后的快捷方式。删除后这些列表会清空；文件本身保留。"}}},
        {"notification",
         {{"en",
           "The store of past Windows notifications. Deleting it clears the notification history."},
          {"zh", "过去 Windows 通知的存储。删除后通知历史会被清除。"}}},
        {"dns_cache",
         {{"en",
           "Files in which Windows notes the addresses of sites. Deleting them is safe; the "
           "addresses are looked up again."},
          {"zh", "Windows 记录网站地址的文件。删除是安全的；地址会重新查询。"}}},
        {"printer_temp",
         {{"en",
           "Print jobs and printer files left in the print spooler. Deleting them cancels anything "
           "still waiting to print."},
          {"zh", "打印后台处理程序中留下的打印任务和打印机文件。删除会取消仍在等待打印的内容。"}}},
        {"device_temp",
         {{"en", "Setup logs of device drivers. Deleting them only loses the history they record."},
          {"zh", "设备驱动程序的安装日志。删除它们只会丢失其中记录的历史。"}}},
        {"windows_defender",
         {{"en",
           "Scan history, quarantine and support files of Windows Defender. Deleting them also "
           "deletes quarantined files for good."},
          {"zh",
           "Windows Defender 的扫描历史、隔离区和支持文件。删除后隔离的文件也会被永久删除。"}}},
        {"store_cache",
         {{"en",
           "Caches of the Microsoft Store app. Deleting them is safe; the Store fetches them "
           "again."},
          {"zh", "Microsoft Store 应用的缓存。删除是安全的；Store 会重新获取。"}}},
        {"onedrive_cache",
         {{"en",
           "Log files of OneDrive. Deleting them is safe; your OneDrive files are not touched."},
          {"zh", "OneDrive 的日志文件。删除是安全的；不会影响您的 OneDrive 文件。"}}},
        {"downloads",
         {{"en",
           "Everything in your Downloads folder: your own files. Deleting empties the folder for "
           "good, so back up what you want to keep."},
          {"zh",
           "下载文件夹中的全部内容，都是您自己的文件。删除会永久清空该文件夹，请先备份想保留的文件"
           "。"}}},
        {"installer_cache",
         {{"en",
           "Leftover installer files more than 30 days old. Deleting them is safe, though "
           "repairing an old program may then ask for its installer."},
          {"zh",
           "超过 30 天的残留安装文件。删除是安全的，但之后修复旧程序时可能需要其安装程序。"}}},
        {"delivery_opt",
         {{"en",
           "Update pieces Windows shares with other computers. Deleting them is safe; Windows "
           "downloads again what it needs."},
          {"zh", "Windows 与其他电脑共享的更新片段。删除是安全的；Windows 会重新下载所需内容。"}}},
        {"large_files",
         {{"en",
           "Your own files over 100 MB anywhere on drive C:. Deleting moves them to the Recycle "
           "Bin; check each one first."},
          {"zh", "C 盘上超过 100 MB 的您自己的文件。删除会将其移至回收站；请先逐一确认。"}}},
    };
    return tips;
}

}  // namespace

QString category_tip(const QString& lang, const QString& key) {
    const auto row = CATEGORY_TIPS().find(key);
    if (row == CATEGORY_TIPS().end()) {
        return {};
    }
    return row->value(lang, row->value("en"));
}

}  // namespace tesvane
