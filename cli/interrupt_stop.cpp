/*
 * A jthread polls the watch every 10 ms and stops source_ once. The jthread's own token, stopped
 * when the object is destroyed, ends the loop.
 */
#include "interrupt_stop.h"

#include <chrono>

namespace tesvane::cli {

InterruptStop::InterruptStop(const CommandWatch& watch)
    : relay_([this, &watch](std::stop_token done) {
          while (!done.stop_requested()) {
              if (watch.interrupted()) {
                  source_.request_stop();
                  return;
              }
              std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
      }) {}

}  // namespace tesvane::cli
