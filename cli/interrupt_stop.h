// A stop token that Ctrl+C stops, for the operations of tesvane-cli that take one: the watch
// learns of Ctrl+C on its own thread, and a relay thread passes it on within 10 ms.
#pragma once

#include <stop_token>
#include <thread>

#include "command_watch.h"

namespace tesvane::cli {

class InterruptStop {
  public:
    explicit InterruptStop(const CommandWatch& watch);

    std::stop_token token() const { return source_.get_token(); }

  private:
    std::stop_source source_;
    std::jthread relay_;  // after source_, which it stops; ends with the object
};

}  // namespace tesvane::cli
