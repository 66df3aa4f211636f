// The check of the restored files a restore reports against what is at their paths.
#include "restored_files.h"

#include "tesvane/engine_log.h"

namespace tesvane {

void drop_displaced(std::vector<PlacedFile> placed, RestoreReport& report) {
    const std::vector<std::size_t> displaced = displaced_files(std::move(placed));
    if (displaced.empty()) {
        return;
    }
    std::vector<RestoredFile> kept;
    kept.reserve(report.restored.size() - displaced.size());
    auto next = displaced.begin();
    for (std::size_t index = 0; index < report.restored.size(); ++index) {
        RestoredFile& file = report.restored[index];
        if (next != displaced.end() && *next == index) {
            ++next;
            engine_log::error("恢复的文件已不在原路径: " + file.restored_to);
            report.errors.push_back(
                {file.original, "恢复的文件已不在原路径", ErrorReason::displaced});
            report.restored_bytes -= file.size;
        } else {
            kept.push_back(std::move(file));
        }
    }
    report.restored = std::move(kept);
}

}  // namespace tesvane
