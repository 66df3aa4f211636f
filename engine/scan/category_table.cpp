#include "category_table.h"

#include <stdexcept>
#include <vector>

#include "scanners.h"

namespace tesvane {

namespace {

using enum LocationRule;

const std::vector<LocationScanner>& table() {
    static const std::vector<LocationScanner> rows = {
        // ---- System locations -----------------------------------------------------------
        {.key = "temp",
         .locations = {{"{TEMP}", per_file}, {"C:\\Windows\\Temp", per_file}},
         .warn_unreadable_files = true},
        {.key = "recycle",
         .locations = {{"C:\\$Recycle.Bin", aggregate}},
         .location_warning = "无法访问回收站: ",
         .location_warning_has_path = false,
         .safe_path_test = false},
        {.key = "logs",
         .locations = {{"C:\\Windows\\Logs", per_file}, {"C:\\Windows\\debug", per_file}},
         .suffix_filter = SuffixFilter{{".log", ".etl", ".dmp"}},
         .location_warning = "无法访问日志目录"},
        {.key = "updates",
         .locations = {{"C:\\Windows\\SoftwareDistribution\\Download", aggregate},
                       {"C:\\Windows\\SoftwareDistribution\\DataStore", aggregate}},
         .location_warning = "无法访问Windows更新缓存"},
        {.key = "prefetch",
         .locations = {{"C:\\Windows\\Prefetch", per_file}},
         .suffix_filter = SuffixFilter{{".pf"}},
         .location_warning = "无法访问预读取文件夹"},
        {.key = "old_windows",
         .locations = {{"C:\\Windows.old", aggregate},
                       {"C:\\$Windows.~BT", aggregate},
                       {"C:\\$Windows.~WS", aggregate}},
         .location_warning = "无法访问旧Windows文件夹"},
        {.key = "error_reports",
         .locations = {{"C:\\ProgramData\\Microsoft\\Windows\\WER", aggregate},
                       {"C:\\Users\\{USERNAME}\\AppData\\Local\\Microsoft\\Windows\\WER",
                        aggregate},
                       {"{LOCALAPPDATA}\\Microsoft\\Windows\\WER", aggregate}},
         .location_warning = "无法访问错误报告文件夹"},
        {.key = "service_packs",
         .locations = {{"C:\\Windows\\$NtServicePackUninstall$", aggregate},
                       {"C:\\Windows\\$hf_mig$", aggregate}},
         .location_warning = "无法访问服务包备份文件夹"},
        {.key = "memory_dumps",
         .locations = {{"C:\\Windows\\Minidump", file_or_aggregate},
                       {"C:\\Windows\\MEMORY.DMP", file_or_aggregate},
                       {"C:\\Windows\\memory.dmp", file_or_aggregate}},
         .location_warning = "无法访问内存转储文件"},
        {.key = "font_cache",
         .locations = {{"C:\\Windows\\ServiceProfiles\\LocalService\\AppData\\Local\\FontCache",
                        file_or_aggregate},
                       {"C:\\Windows\\System32\\FNTCACHE.DAT", file_or_aggregate}},
         .location_warning = "无法访问字体缓存"},
        {.key = "disk_cleanup",
         .locations = {{"C:\\Windows\\System32\\LogFiles\\setupapi", aggregate},
                       {"C:\\Windows\\Temp\\CheckSur", aggregate},
                       {"C:\\Windows\\Logs\\CBS", aggregate}},
         .location_warning = "无法访问磁盘清理备份"},
        {.key = "search_index",
         .locations = {{"C:\\ProgramData\\Microsoft\\Search\\Data\\Temp", per_file},
                       {"C:\\ProgramData\\Microsoft\\Search\\Data\\Applications\\Windows",
                        per_file},
                       {"C:\\Windows\\ServiceProfiles\\LocalService\\AppData\\Local\\Microsoft\\"
                        "Windows\\Search",
                        per_file}},
         .suffix_filter = SuffixFilter{{".tmp", ".old", ".bak", ".log"}},
         .location_warning = "无法访问搜索索引目录"},
        {.key = "backup_temp",
         .locations = {{"C:\\Windows\\Temp\\WindowsBackup", per_file},
                       {"C:\\Windows\\Logs\\WindowsBackup", per_file},
                       {"{LOCALAPPDATA}\\Microsoft\\Windows\\WindowsBackup", per_file}},
         .age_test = AgeTest::over_30_whole_days,
         .location_warning = "无法访问备份临时文件目录"},
        {.key = "update_temp",
         .locations = {{"C:\\Windows\\SoftwareDistribution\\PostRebootEventCache", aggregate},
                       {"C:\\Windows\\SoftwareDistribution\\Temp", aggregate},
                       {"C:\\Windows\\WinSxS\\Temp", aggregate},
                       {"C:\\Windows\\Temp\\TrustedInstaller", aggregate}},
         .location_warning = "无法访问更新临时文件目录"},
        {.key = "driver_backup",
         .locations = {{"C:\\Windows\\inf\\OLD", aggregate},
                       {"C:\\Windows\\System32\\DriverStore\\Temp", aggregate}},
         .location_warning = "无法访问驱动备份目录"},
        {.key = "dns_cache",
         .locations = {{"C:\\Windows\\System32\\dnsrslvr.log", file_only},
                       {"C:\\Windows\\System32\\dns\\cache.dns", file_only}},
         .location_warning = "无法访问DNS缓存"},
        {.key = "printer_temp",
         .locations = {{"C:\\Windows\\System32\\spool\\PRINTERS", aggregate},
                       {"C:\\Windows\\System32\\spool\\SERVERS", aggregate},
                       {"C:\\Windows\\System32\\spool\\drivers\\color", aggregate}},
         .location_warning = "无法访问打印机临时文件目录"},
        {.key = "device_temp",
         .locations = {{"C:\\Windows\\INF\\setupapi.dev.log", file_or_aggregate},
                       {"C:\\Windows\\INF\\setupapi.log", file_or_aggregate},
                       {"C:\\Windows\\System32\\LogFiles\\setupapi", file_or_aggregate}},
         .location_warning = "无法访问设备临时文件目录"},
        {.key = "windows_defender",
         .locations = {{"C:\\ProgramData\\Microsoft\\Windows Defender\\Scans\\History", aggregate},
                       {"C:\\ProgramData\\Microsoft\\Windows Defender\\Quarantine", aggregate},
                       {"C:\\ProgramData\\Microsoft\\Windows Defender\\Support", aggregate}},
         .location_warning = "无法访问Windows Defender缓存目录"},
        {.key = "delivery_opt",
         .locations = {{"C:\\Windows\\ServiceProfiles\\NetworkService\\AppData\\Local\\Microsoft\\"
                        "Windows\\DeliveryOptimization\\Cache",
                        aggregate},
                       {"C:\\Windows\\SoftwareDistribution\\DeliveryOptimization\\Cache",
                        aggregate}},
         .location_warning = "无法访问Windows传递优化缓存"},

        // ---- Profile and application locations ------------------------------------------
        {.key = "thumbnails",
         .locations = {{"{LOCALAPPDATA}\\Microsoft\\Windows\\Explorer", folder_wildcard,
                        "thumbcache_*.db"},
                       {"C:\\Users\\{USERNAME}\\AppData\\Local\\Microsoft\\Windows\\Explorer",
                        folder_wildcard, "thumbcache_*.db"}},
         .location_warning = "无法访问缩略图缓存"},
        {.key = "app_cache",
         .locations = {{"{APPDATA}\\Adobe\\Common", aggregate},
                       {"{LOCALAPPDATA}\\Microsoft\\Office\\Recent", aggregate},
                       {"{LOCALAPPDATA}\\Microsoft\\Office\\OTele", aggregate},
                       {"{LOCALAPPDATA}\\Google\\DriveFS", aggregate},
                       {"{LOCALAPPDATA}\\Microsoft\\Teams\\Cache", aggregate},
                       {"{APPDATA}\\Slack\\Cache", aggregate},
                       {"{APPDATA}\\discord\\Cache", aggregate},
                       {"{LOCALAPPDATA}\\Microsoft\\Windows\\INetCache\\IE", aggregate}},
         .location_warning = "无法访问应用程序缓存"},
        {.key = "media_cache",
         .locations = {{"{LOCALAPPDATA}\\Microsoft\\Media Player", aggregate},
                       {"{APPDATA}\\vlc\\art", aggregate},
                       {"{LOCALAPPDATA}\\Spotify\\Storage", aggregate},
                       {"{APPDATA}\\Spotify\\cache", aggregate},
                       {"{LOCALAPPDATA}\\Microsoft\\Windows\\Explorer\\iconcache*", wildcard}},
         .location_warning = "无法访问媒体缓存",
         .match_warning = "无法访问媒体缓存文件"},
        {.key = "app_crash",
         .locations = {{"C:\\ProgramData\\Microsoft\\Windows\\WER\\ReportArchive", aggregate},
                       {"C:\\ProgramData\\Microsoft\\Windows\\WER\\ReportQueue", aggregate},
                       {"{LOCALAPPDATA}\\CrashDumps", aggregate},
                       {"{LOCALAPPDATA}\\Microsoft\\Windows\\WER\\ReportArchive", aggregate},
                       {"{LOCALAPPDATA}\\Microsoft\\Windows\\WER\\ReportQueue", aggregate}},
         .location_warning = "无法访问应用程序崩溃转储目录"},
        {.key = "app_logs",
         .locations = {{"{APPDATA}\\Microsoft\\Teams\\logs.txt", file_or_per_file},
                       {"{APPDATA}\\Microsoft\\Teams\\logs", file_or_per_file},
                       {"{LOCALAPPDATA}\\Microsoft\\Office\\*.log", wildcard},
                       {"{APPDATA}\\Slack\\logs", file_or_per_file},
                       {"{APPDATA}\\discord\\logs", file_or_per_file}},
         .age_test = AgeTest::older_than_cutoff,
         .location_warning = "无法访问应用程序日志",
         .match_warning = "无法访问应用程序日志文件"},
        {.key = "recent_items",
         .locations = {{"{APPDATA}\\Microsoft\\Windows\\Recent", aggregate},
                       {"{APPDATA}\\Microsoft\\Office\\Recent", aggregate}},
         .location_warning = "无法访问最近使用的文件列表缓存"},
        {.key = "notification",
         .locations =
             {{"{LOCALAPPDATA}\\Microsoft\\Windows\\Notifications", aggregate},
              {"C:\\Users\\{USERNAME}\\AppData\\Local\\Microsoft\\Windows\\ActionCenterCache",
               aggregate}},
         .location_warning = "无法访问Windows通知缓存"},
        {.key = "store_cache",
         .locations =
             {{"{LOCALAPPDATA}\\Packages\\Microsoft.WindowsStore_8wekyb3d8bbwe\\LocalCache",
               aggregate},
              {"{LOCALAPPDATA}\\Packages\\Microsoft.WindowsStore_8wekyb3d8bbwe\\LocalState",
               aggregate},
              {"{LOCALAPPDATA}\\Packages\\Microsoft.WindowsStore_8wekyb3d8bbwe\\TempState",
               aggregate}},
         .location_warning = "无法访问Windows Store缓存目录"},
        {.key = "onedrive_cache",
         .locations = {{"{LOCALAPPDATA}\\Microsoft\\OneDrive\\logs", aggregate},
                       {"{LOCALAPPDATA}\\Microsoft\\OneDrive\\settings\\Personal\\logs",
                        aggregate}},
         .location_warning = "无法访问OneDrive缓存目录"},
        {.key = "downloads",
         .locations = {{"C:\\Users\\{USERNAME}\\Downloads", aggregate},
                       {"{HOME}\\Downloads", aggregate}},
         .location_warning = "无法访问下载文件夹",
         .count_files = true},
    };
    return rows;
}

}  // namespace

const LocationScanner& location_scanner(std::string_view key) {
    for (const LocationScanner& row : table()) {
        if (row.key == key) {
            return row;
        }
    }
    throw std::out_of_range("no location scanner for " + std::string(key));
}

void scan_locations(const EngineContext& context, std::string_view key, ScanResults& results) {
    LocationScan(context, location_scanner(key), results[key], results.shared_listings(),
                 results.monitor())
        .run();
}

}  // namespace tesvane
