#include "error_reason.h"

namespace tesvane {

const char* refusal_text(ErrorReason reason) {
    return reason == ErrorReason::kept ? "用户保留的路径" : "不安全的路径";
}

ErrorReason reason_of(const platform::OsError& error) {
    return error.kind == platform::ErrorKind::not_contained ? ErrorReason::link
                                                            : ErrorReason::os_error;
}

}  // namespace tesvane
