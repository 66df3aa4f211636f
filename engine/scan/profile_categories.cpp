// The rows of the categories of the user's profile and programs (category_table.h): their
// names and tooltips, and the locations their scanners read or their scanners of their own.
#include "scanners.h"
#include "tesvane/category_table.h"

namespace tesvane {

using enum LocationRule;

// Each row either names a scan function of its own or lists locations with a rule each. A
// location's components are separated by backslashes, and a placeholder such as {APPDATA} must
// fill a whole component for expand_location to replace it.
std::vector<CategoryRow> profile_category_rows() {
    // A wildcard pattern may appear only in a location's last component. A placeholder whose
    // variable is unset or is rejected leaves a text that is not a drive path, and such a location
    // is never opened. The app_logs age test keeps only logs written before the 30-day cutoff.
    // Setting count_files makes each Downloads total also carry its file count.
    return {
        {.category = Category::cache,
         .key = "cache",
         .scanner_name = "_scan_browser_cache",
         .en = {"Browser Cache",
                "Pages and pictures Chrome, Edge and Firefox keep to open sites faster. Deleting "
                "them is safe; sites open a little slower at first."},
         .zh = {"浏览器缓存",
                "Chrome、Edge 和 Firefox "
                "为更快打开网站而保存的网页和图片。删除是安全的；网站起初会打开得稍慢一些。"},
         .custom_scan = scan_browser_cache},
        {.category = Category::thumbnails,
         .key = "thumbnails",
         .scanner_name = "_scan_thumbnails_cache",
         .en = {"Thumbnails Cache",
                "Small pictures Explorer keeps of your files. Deleting them is safe; Explorer "
                "draws them again."},
         .zh = {"缩略图缓存", "资源管理器为文件保存的缩略图。删除是安全的；资源管理器会重新生成。"},
         .location_scan =
             {.locations = {{"{LOCALAPPDATA}\\Microsoft\\Windows\\Explorer", folder_wildcard,
                             "thumbcache_*.db"},
                            {"C:\\Users\\{USERNAME}\\AppData\\Local\\Microsoft\\Windows\\Explorer",
                             folder_wildcard, "thumbcache_*.db"}},
              .location_warning = "无法访问缩略图缓存"}},
        {.category = Category::app_cache,
         .key = "app_cache",
         .scanner_name = "_scan_app_cache",
         .en = {"App Cache",
                "Caches of Office, Teams, Slack, Discord and other programs. Deleting them is "
                "safe; the programs fetch again what they need."},
         .zh =
             {"应用程序缓存",
              "Office、Teams、Slack、Discord 等程序的缓存。删除是安全的；程序会重新获取所需内容。"},
         .location_scan = {.locations = {{"{APPDATA}\\Adobe\\Common", aggregate},
                                         {"{LOCALAPPDATA}\\Microsoft\\Office\\Recent", aggregate},
                                         {"{LOCALAPPDATA}\\Microsoft\\Office\\OTele", aggregate},
                                         {"{LOCALAPPDATA}\\Google\\DriveFS", aggregate},
                                         {"{LOCALAPPDATA}\\Microsoft\\Teams\\Cache", aggregate},
                                         {"{APPDATA}\\Slack\\Cache", aggregate},
                                         {"{APPDATA}\\discord\\Cache", aggregate},
                                         {"{LOCALAPPDATA}\\Microsoft\\Windows\\INetCache\\IE",
                                          aggregate}},
                           .location_warning = "无法访问应用程序缓存"}},
        {.category = Category::media_cache,
         .key = "media_cache",
         .scanner_name = "_scan_media_cache",
         .en = {"Media Player Cache",
                "Album art and music caches of media players. Deleting them is safe; music saved "
                "for offline use may have to be downloaded again."},
         .zh = {"媒体播放器缓存",
                "媒体播放器的专辑封面和音乐缓存。删除是安全的；为离线收听保存的音乐可能需要重新下载"
                "。"},
         .location_scan =
             {.locations = {{"{LOCALAPPDATA}\\Microsoft\\Media Player", aggregate},
                            {"{APPDATA}\\vlc\\art", aggregate},
                            {"{LOCALAPPDATA}\\Spotify\\Storage", aggregate},
                            {"{APPDATA}\\Spotify\\cache", aggregate},
                            {"{LOCALAPPDATA}\\Microsoft\\Windows\\Explorer\\iconcache*", wildcard}},
              .location_warning = "无法访问媒体缓存",
              .match_warning = "无法访问媒体缓存文件"}},
        {.category = Category::app_crash,
         .key = "app_crash",
         .scanner_name = "_scan_app_crash",
         .en = {"App Crash Dumps",
                "Crash dumps and reports of programs that failed. Deleting them is safe unless "
                "someone is studying those crashes."},
         .zh = {"应用崩溃转储",
                "程序故障的崩溃转储和报告。除非有人正在分析这些崩溃，否则删除是安全的。"},
         .location_scan =
             {.locations = {{"C:\\ProgramData\\Microsoft\\Windows\\WER\\ReportArchive", aggregate},
                            {"C:\\ProgramData\\Microsoft\\Windows\\WER\\ReportQueue", aggregate},
                            {"{LOCALAPPDATA}\\CrashDumps", aggregate},
                            {"{LOCALAPPDATA}\\Microsoft\\Windows\\WER\\ReportArchive", aggregate},
                            {"{LOCALAPPDATA}\\Microsoft\\Windows\\WER\\ReportQueue", aggregate}},
              .location_warning = "无法访问应用程序崩溃转储目录"}},
        {.category = Category::app_logs,
         .key = "app_logs",
         .scanner_name = "_scan_app_logs",
         .en = {"App Logs",
                "Log files of Teams, Office, Slack and Discord older than 30 days. Deleting them "
                "only loses the history they record."},
         .zh = {"应用日志",
                "Teams、Office、Slack 和 Discord 超过 30 "
                "天的日志文件。删除它们只会丢失其中记录的历史。"},
         .location_scan = {.locations = {{"{APPDATA}\\Microsoft\\Teams\\logs.txt",
                                          file_or_per_file},
                                         {"{APPDATA}\\Microsoft\\Teams\\logs", file_or_per_file},
                                         {"{LOCALAPPDATA}\\Microsoft\\Office\\*.log", wildcard},
                                         {"{APPDATA}\\Slack\\logs", file_or_per_file},
                                         {"{APPDATA}\\discord\\logs", file_or_per_file}},
                           .age_test = AgeTest::older_than_cutoff,
                           .location_warning = "无法访问应用程序日志",
                           .match_warning = "无法访问应用程序日志文件"}},
        {.category = Category::recent_items,
         .key = "recent_items",
         .scanner_name = "_scan_recent_items",
         .en = {"Recent Files",
                "The shortcuts behind the lists of recently used files. Deleting them empties "
                "those lists; the files themselves stay."},
         .zh = {"最近使用的文件",
                "最近使用文件列表背后的快捷方式。删除后这些列表会清空；文件本身保留。"},
         .location_scan = {.locations = {{"{APPDATA}\\Microsoft\\Windows\\Recent", aggregate},
                                         {"{APPDATA}\\Microsoft\\Office\\Recent", aggregate}},
                           .location_warning = "无法访问最近使用的文件列表缓存"}},
        {.category = Category::notification,
         .key = "notification",
         .scanner_name = "_scan_notification_cache",
         .en = {"Windows Notifications Cache",
                "The store of past Windows notifications. Deleting it clears the notification "
                "history."},
         .zh = {"Windows 通知缓存", "过去 Windows 通知的存储。删除后通知历史会被清除。"},
         .location_scan =
             {.locations =
                  {{"{LOCALAPPDATA}\\Microsoft\\Windows\\Notifications", aggregate},
                   {"C:\\Users\\{USERNAME}\\AppData\\Local\\Microsoft\\Windows\\ActionCenterCache",
                    aggregate}},
              .location_warning = "无法访问Windows通知缓存"}},
        {.category = Category::store_cache,
         .key = "store_cache",
         .scanner_name = "_scan_store_cache",
         .en = {"Windows Store Cache",
                "Caches of the Microsoft Store app. Deleting them is safe; the Store fetches them "
                "again."},
         .zh = {"Windows Store 缓存",
                "Microsoft Store 应用的缓存。删除是安全的；Store 会重新获取。"},
         .location_scan =
             {.locations =
                  {{"{LOCALAPPDATA}\\Packages\\Microsoft.WindowsStore_8wekyb3d8bbwe\\LocalCache",
                    aggregate},
                   {"{LOCALAPPDATA}\\Packages\\Microsoft.WindowsStore_8wekyb3d8bbwe\\LocalState",
                    aggregate},
                   {"{LOCALAPPDATA}\\Packages\\Microsoft.WindowsStore_8wekyb3d8bbwe\\TempState",
                    aggregate}},
              .location_warning = "无法访问Windows Store缓存目录"}},
        {.category = Category::onedrive_cache,
         .key = "onedrive_cache",
         .scanner_name = "_scan_onedrive_cache",
         .en =
             {"OneDrive Cache",
              "Log files of OneDrive. Deleting them is safe; your OneDrive files are not touched."},
         .zh = {"OneDrive 缓存", "OneDrive 的日志文件。删除是安全的；不会影响您的 OneDrive 文件。"},
         .location_scan =
             {.locations = {{"{LOCALAPPDATA}\\Microsoft\\OneDrive\\logs", aggregate},
                            {"{LOCALAPPDATA}\\Microsoft\\OneDrive\\settings\\Personal\\logs",
                             aggregate}},
              .location_warning = "无法访问OneDrive缓存目录"}},
        {.category = Category::downloads,
         .key = "downloads",
         .scanner_name = "_scan_downloads_immediate",
         .en = {"Downloads (instant clean)",
                "Everything in your Downloads folder: your own files. Deleting empties the folder "
                "for good, so back up what you want to keep."},
         .zh = {"下载文件夹（立刻清理）",
                "下载文件夹中的全部内容，都是您自己的文件。删除会永久清空该文件夹，请先备份想保留的"
                "文件。"},
         .location_scan = {.locations = {{"C:\\Users\\{USERNAME}\\Downloads", aggregate},
                                         {"{HOME}\\Downloads", aggregate}},
                           .location_warning = "无法访问下载文件夹",
                           .count_files = true}},
        {.category = Category::installer_cache,
         .key = "installer_cache",
         .scanner_name = "_scan_installer_cache_safe",
         .en = {"Installer Cache (>30 days)",
                "Leftover installer files more than 30 days old. Deleting them is safe, though "
                "repairing an old program may then ask for its installer."},
         .zh = {"安装程序缓存（30天前）",
                "超过 30 天的残留安装文件。删除是安全的，但之后修复旧程序时可能需要其安装程序。"},
         .custom_scan = scan_installer_cache},
        {.category = Category::large_files,
         .key = "large_files",
         .scanner_name = "_scan_large_files",
         .en = {"Large Files (>100MB)",
                "Your own files over 100 MB anywhere on drive C:. Deleting moves them to the "
                "Recycle Bin; check each one first."},
         .zh = {"大文件（>100MB）",
                "C 盘上超过 100 MB 的您自己的文件。删除会将其移至回收站；请先逐一确认。"},
         .custom_scan = scan_large_files},
    };
}

}  // namespace tesvane
