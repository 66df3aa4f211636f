// The restored files a restore reports, checked against what is at their paths a batch at a
// time.
#include "restored_files.h"

#include "tesvane/engine_log.h"
#include "tesvane/saturating.h"

namespace tesvane {

void RestoredFiles::confirm() {
    if (placed_.empty()) {
        return;
    }
    std::vector<RestoredFile>& listed = report_.restored;
    // The files placed since the last check are the list's last entries, in their order.
    const std::size_t first = placed_.front().report_index;
    const std::vector<std::size_t> displaced = displaced_files(std::move(placed_));
    placed_.clear();
    auto next = displaced.begin();
    std::size_t kept = first;
    for (std::size_t index = first; index < listed.size(); ++index) {
        RestoredFile& file = listed[index];
        if (next != displaced.end() && *next == index) {
            ++next;
            engine_log::error("恢复的文件已不在原路径: " + file.restored_to);
            report_.errors.push_back(
                {file.original, "恢复的文件已不在原路径", ErrorReason::displaced});
            report_.restored_bytes -= file.size;
        } else if (sink_) {
            hand_on(file);
        } else {
            if (kept != index) {
                listed[kept] = std::move(file);
            }
            ++kept;
        }
    }
    listed.resize(kept);
}

void RestoredFiles::add_simulated(RestoredFile file) {
    report_.restored_bytes = saturating_add(report_.restored_bytes, file.size);
    if (sink_) {
        hand_on(file);
    } else {
        report_.restored.push_back(std::move(file));
    }
}

void RestoredFiles::hand_on(const RestoredFile& file) {
    sink_(file);
    ++report_.streamed_files;
}

}  // namespace tesvane
