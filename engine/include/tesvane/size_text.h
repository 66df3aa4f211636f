// Byte counts as people read them: "512 B", "1.50 KB", … up to "PB".
#pragma once

#include <optional>
#include <string>

namespace tesvane {

// Below 1024 bytes the whole number and " B"; otherwise the first unit of KB, MB, GB, TB and
// PB at which the quotient is below 1024 (PB at most), to two decimals. An absent value is
// "0 B".
std::string format_size(std::optional<double> bytes);

}  // namespace tesvane
