// The scanners that only apply the location rules: each runs its row of the location table.
// The recycle bin's scanner adds the shell's share of the bin (recycle_bin.cpp).
#include "cleaner_logic.h"
#include "location_table.h"
#include "scan_tasks.h"

namespace tesvane {

ScanResults CleanerLogic::scan_system() const {
    return run_scan_tasks(*this, scan_task_list());
}

void CleanerLogic::scan_locations(std::string_view key, ScanResults& results) const {
    LocationScan(*this, location_scanner(key), results[key], results.shared_listings(),
                 results.monitor())
        .run();
}

void CleanerLogic::_scan_temp_files(ScanResults& results) const {
    scan_locations("temp", results);
}
void CleanerLogic::_scan_system_logs(ScanResults& results) const {
    scan_locations("logs", results);
}
void CleanerLogic::_scan_windows_updates(ScanResults& results) const {
    scan_locations("updates", results);
}
void CleanerLogic::_scan_thumbnails_cache(ScanResults& results) const {
    scan_locations("thumbnails", results);
}
void CleanerLogic::_scan_prefetch(ScanResults& results) const {
    scan_locations("prefetch", results);
}
void CleanerLogic::_scan_old_windows(ScanResults& results) const {
    scan_locations("old_windows", results);
}
void CleanerLogic::_scan_error_reports(ScanResults& results) const {
    scan_locations("error_reports", results);
}
void CleanerLogic::_scan_service_packs(ScanResults& results) const {
    scan_locations("service_packs", results);
}
void CleanerLogic::_scan_memory_dumps(ScanResults& results) const {
    scan_locations("memory_dumps", results);
}
void CleanerLogic::_scan_font_cache(ScanResults& results) const {
    scan_locations("font_cache", results);
}
void CleanerLogic::_scan_disk_cleanup_backup(ScanResults& results) const {
    scan_locations("disk_cleanup", results);
}
void CleanerLogic::_scan_app_cache(ScanResults& results) const {
    scan_locations("app_cache", results);
}
void CleanerLogic::_scan_media_cache(ScanResults& results) const {
    scan_locations("media_cache", results);
}
void CleanerLogic::_scan_search_index(ScanResults& results) const {
    scan_locations("search_index", results);
}
void CleanerLogic::_scan_backup_temp(ScanResults& results) const {
    scan_locations("backup_temp", results);
}
void CleanerLogic::_scan_update_temp(ScanResults& results) const {
    scan_locations("update_temp", results);
}
void CleanerLogic::_scan_driver_backup(ScanResults& results) const {
    scan_locations("driver_backup", results);
}
void CleanerLogic::_scan_app_crash(ScanResults& results) const {
    scan_locations("app_crash", results);
}
void CleanerLogic::_scan_app_logs(ScanResults& results) const {
    scan_locations("app_logs", results);
}
void CleanerLogic::_scan_recent_items(ScanResults& results) const {
    scan_locations("recent_items", results);
}
void CleanerLogic::_scan_notification_cache(ScanResults& results) const {
    scan_locations("notification", results);
}
void CleanerLogic::_scan_dns_cache(ScanResults& results) const {
    scan_locations("dns_cache", results);
}
void CleanerLogic::_scan_printer_temp(ScanResults& results) const {
    scan_locations("printer_temp", results);
}
void CleanerLogic::_scan_device_temp(ScanResults& results) const {
    scan_locations("device_temp", results);
}
void CleanerLogic::_scan_windows_defender(ScanResults& results) const {
    scan_locations("windows_defender", results);
}
void CleanerLogic::_scan_store_cache(ScanResults& results) const {
    scan_locations("store_cache", results);
}
void CleanerLogic::_scan_onedrive_cache(ScanResults& results) const {
    scan_locations("onedrive_cache", results);
}
void CleanerLogic::_scan_downloads_immediate(ScanResults& results) const {
    scan_locations("downloads", results);
}
void CleanerLogic::_scan_delivery_optimization(ScanResults& results) const {
    scan_locations("delivery_opt", results);
}

}  // namespace tesvane
