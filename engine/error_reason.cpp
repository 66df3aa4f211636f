/*
 * Sorts an OS error into a reason: only not_contained errors are split, EXDEV into mount and
 * anything else into link.
 */
#include "tesvane/error_reason.h"

#include <cerrno>

namespace tesvane {

const char* refusal_text(ErrorReason reason) {
    return reason == ErrorReason::kept ? "用户保留的路径" : "不安全的路径";
}

ErrorReason reason_of(const platform::OsError& error) {
    if (error.kind != platform::ErrorKind::not_contained) {
        return ErrorReason::os_error;
    }
    return error.code == EXDEV ? ErrorReason::mount : ErrorReason::link;
}

}  // namespace tesvane
