// The scan categories in their fixed order, which is also the order they are shown in. A
// category's key, names and scanner are its row of the category table (category_table.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tesvane {

enum class Category : std::uint8_t {
    temp,
    recycle,
    cache,
    logs,
    updates,
    thumbnails,
    prefetch,
    old_windows,
    error_reports,
    service_packs,
    memory_dumps,
    font_cache,
    disk_cleanup,
    app_cache,
    media_cache,
    search_index,
    backup_temp,
    update_temp,
    driver_backup,
    app_crash,
    app_logs,
    recent_items,
    notification,
    dns_cache,
    printer_temp,
    device_temp,
    windows_defender,
    store_cache,
    onedrive_cache,
    downloads,
    installer_cache,
    delivery_opt,
    large_files,
};

// The position of a category in the fixed order.
constexpr std::size_t index_of(Category category) {
    return static_cast<std::size_t>(category);
}

// Counted from the last category: a new one goes before large_files, which stays last.
inline constexpr std::size_t kCategoryCount = index_of(Category::large_files) + 1;

}  // namespace tesvane
