/*
 * Prefixes the message and escapes its control characters with escape_controls.
 */
#include "error_message.h"

#include <iostream>

#include "tesvane/control_escapes.h"

namespace tesvane::cli {

void print_error(std::string_view message) {
    std::cerr << "tesvane-cli: " << escape_controls(message) << '\n';
}

}  // namespace tesvane::cli
