// The recycle bin's scanner: C:\$Recycle.Bin plus what the shell keeps elsewhere, as one item.
#include "cleaner_logic.h"
#include "location_table.h"
#include "path_text.h"
#include "recycle_bin_folder.h"

namespace tesvane {

bool is_recycle_bin_path(std::string_view path) {
    if (path.ends_with('\\')) {
        path.remove_suffix(1);
    }
    return lower_ascii(path) == lower_ascii(kRecycleBinFolder);
}

void CleanerLogic::_scan_recycle_bin(ScanResults& results) const {
    // Emptying takes the whole bin: with anything in it kept, it is no item (the clean refuses
    // it too).
    if (context_.keep.keeps(kRecycleBinFolder) || context_.keep.keeps_beneath(kRecycleBinFolder)) {
        return;
    }
    scan_locations("recycle", results);
    // The shell keeps part of the bin outside the folder (on POSIX, the Trash entries of the
    // prefix's files). Emptying removes it too, so the one item measures both, and stands
    // for the bin even when the folder is absent or empty.
    const std::uint64_t elsewhere = platform::shell_recycled_bytes();
    if (elsewhere == 0) {
        return;
    }
    std::vector<ScanItem>& items = results["recycle"];
    if (items.empty()) {
        const std::string_view folder = location_scanner("recycle").locations.front().text;
        items.push_back(ScanItem{.path = std::string(folder), .size = 0, .type = "recycle"});
    }
    items.front().size += elsewhere;
}

}  // namespace tesvane
