#include "tesvane/engine_context.h"

#include "tesvane/path_text.h"

namespace tesvane {

void EngineContext::set_keep(const std::vector<std::string>& paths) {
    std::vector<std::string> canonical;
    std::vector<std::string> spellings;
    for (const std::string& path : paths) {
        if (auto kept = canonical_keep_path(path)) {
            // Named through a link or junction ("C:\Users\All Users" is C:\ProgramData), a
            // kept path is met by scans and cleans at its target's path: both are kept.
            if (auto target = canonical_drive_path(platform::final_drive_path(*kept))) {
                spellings.push_back(std::move(*target));
            }
            spellings.push_back(*kept);
            canonical.push_back(std::move(*kept));
        }
    }
    keep = KeepList(spellings);
    options.keep = KeepList(canonical).paths();
}

}  // namespace tesvane
