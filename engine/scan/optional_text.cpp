// How a missing-or-present text prints, for test failures and diagnostics.
#include "tesvane/optional_text.h"

#include <iomanip>
#include <ostream>

namespace tesvane {

std::ostream& operator<<(std::ostream& out, const OptionalText& text) {
    if (!text) {
        return out << "nullopt";
    }
    return out << std::quoted(*text);
}

}  // namespace tesvane
