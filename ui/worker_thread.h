// What the worker threads share: an engine operation run so that it reports exactly once,
// whatever it throws, and the release of a replaced worker.
#pragma once

#include <QString>

#include <exception>
#include <string>

#include "tesvane/engine_log.h"

class QThread;

namespace tesvane {

// The texts of the exceptions nested in `failure`, one per line: the failure's details.
std::string nested_details(const std::exception& failure);

// Runs `operation`; on any failure logs "<what> failed: <text>" with its details and hands
// the text to `report_error`.
template <typename Operation, typename ReportError>
void run_reporting(const char* what, Operation operation, ReportError report_error) {
    std::string text;
    std::string details;
    try {
        operation();
        return;
    } catch (const std::exception& failure) {
        text = failure.what();
        details = nested_details(failure);
    } catch (...) {
        text = "unknown failure";
    }
    engine_log::error(std::string(what) + " failed: " + text + details);
    report_error(QString::fromStdString(text));
}

// Releases a replaced worker once its thread has ended (it may still be finishing after its
// report); never while the thread runs. Does nothing for nullptr.
void retire_worker(QThread* worker);

}  // namespace tesvane
