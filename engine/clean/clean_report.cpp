#include "tesvane/clean_report.h"

namespace tesvane {

CleanError error_entry(std::string path, const platform::OsError& error, ErrorReason reason) {
    return {std::move(path), error.description, reason, error.code};
}

}  // namespace tesvane
