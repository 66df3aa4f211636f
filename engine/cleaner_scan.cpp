// The facade's scan: the whole scan on the pool, and each scanner on its own.
#include "cleaner_logic.h"
#include "scan_tasks.h"
#include "scanners.h"

namespace tesvane {

ScanResults CleanerLogic::scan_system(std::stop_token stop, ProgressObserver* observer) const {
    return run_scan_tasks(context_, scan_task_list(), std::move(stop), observer);
}

void CleanerLogic::_scan_temp_files(ScanResults& results) const {
    scan_locations(context_, "temp", results);
}
void CleanerLogic::_scan_system_logs(ScanResults& results) const {
    scan_locations(context_, "logs", results);
}
void CleanerLogic::_scan_windows_updates(ScanResults& results) const {
    scan_locations(context_, "updates", results);
}
void CleanerLogic::_scan_thumbnails_cache(ScanResults& results) const {
    scan_locations(context_, "thumbnails", results);
}
void CleanerLogic::_scan_prefetch(ScanResults& results) const {
    scan_locations(context_, "prefetch", results);
}
void CleanerLogic::_scan_old_windows(ScanResults& results) const {
    scan_locations(context_, "old_windows", results);
}
void CleanerLogic::_scan_error_reports(ScanResults& results) const {
    scan_locations(context_, "error_reports", results);
}
void CleanerLogic::_scan_service_packs(ScanResults& results) const {
    scan_locations(context_, "service_packs", results);
}
void CleanerLogic::_scan_memory_dumps(ScanResults& results) const {
    scan_locations(context_, "memory_dumps", results);
}
void CleanerLogic::_scan_font_cache(ScanResults& results) const {
    scan_locations(context_, "font_cache", results);
}
void CleanerLogic::_scan_disk_cleanup_backup(ScanResults& results) const {
    scan_locations(context_, "disk_cleanup", results);
}
void CleanerLogic::_scan_app_cache(ScanResults& results) const {
    scan_locations(context_, "app_cache", results);
}
void CleanerLogic::_scan_media_cache(ScanResults& results) const {
    scan_locations(context_, "media_cache", results);
}
void CleanerLogic::_scan_search_index(ScanResults& results) const {
    scan_locations(context_, "search_index", results);
}
void CleanerLogic::_scan_backup_temp(ScanResults& results) const {
    scan_locations(context_, "backup_temp", results);
}
void CleanerLogic::_scan_update_temp(ScanResults& results) const {
    scan_locations(context_, "update_temp", results);
}
void CleanerLogic::_scan_driver_backup(ScanResults& results) const {
    scan_locations(context_, "driver_backup", results);
}
void CleanerLogic::_scan_app_crash(ScanResults& results) const {
    scan_locations(context_, "app_crash", results);
}
void CleanerLogic::_scan_app_logs(ScanResults& results) const {
    scan_locations(context_, "app_logs", results);
}
void CleanerLogic::_scan_recent_items(ScanResults& results) const {
    scan_locations(context_, "recent_items", results);
}
void CleanerLogic::_scan_notification_cache(ScanResults& results) const {
    scan_locations(context_, "notification", results);
}
void CleanerLogic::_scan_dns_cache(ScanResults& results) const {
    scan_locations(context_, "dns_cache", results);
}
void CleanerLogic::_scan_printer_temp(ScanResults& results) const {
    scan_locations(context_, "printer_temp", results);
}
void CleanerLogic::_scan_device_temp(ScanResults& results) const {
    scan_locations(context_, "device_temp", results);
}
void CleanerLogic::_scan_windows_defender(ScanResults& results) const {
    scan_locations(context_, "windows_defender", results);
}
void CleanerLogic::_scan_store_cache(ScanResults& results) const {
    scan_locations(context_, "store_cache", results);
}
void CleanerLogic::_scan_onedrive_cache(ScanResults& results) const {
    scan_locations(context_, "onedrive_cache", results);
}
void CleanerLogic::_scan_downloads_immediate(ScanResults& results) const {
    scan_locations(context_, "downloads", results);
}
void CleanerLogic::_scan_delivery_optimization(ScanResults& results) const {
    scan_locations(context_, "delivery_opt", results);
}

void CleanerLogic::_scan_recycle_bin(ScanResults& results) const {
    scan_recycle_bin(context_, results);
}
void CleanerLogic::_scan_browser_cache(ScanResults& results) const {
    scan_browser_cache(context_, results);
}
void CleanerLogic::_scan_installer_cache_safe(ScanResults& results) const {
    scan_installer_cache(context_, results);
}
void CleanerLogic::_scan_large_files(ScanResults& results) const {
    scan_large_files(context_, results);
}

}  // namespace tesvane
