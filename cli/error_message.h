// Messages on standard error: one line, names in them escaped for the terminal.
#pragma once

#include <string_view>

namespace tesvane::cli {

// "tesvane-cli: " and the message, its controls escaped, as one line on standard error.
void print_error(std::string_view message);

}  // namespace tesvane::cli
