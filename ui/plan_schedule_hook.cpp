// The page's schedule hook. The system's scheduler is not reachable from this build yet: a
// saved plan runs when `tesvane-cli clean --plan` is started, and nothing is registered or
// left behind.
#include "plan_schedule_hook.h"

namespace tesvane {

std::optional<QString> apply_schedule(const CleanPlan& /*plan*/,
                                      const platform::Environment& /*environment*/) {
    return std::nullopt;
}

std::optional<QString> withdraw_schedule(const std::string& /*plan_name*/,
                                         const platform::Environment& /*environment*/) {
    return std::nullopt;
}

}  // namespace tesvane
