/*
 * Passes each async fault message to the installed reporter, or to the logging default when none
 * is set.
 */
#include "foundation/async/async_fault.h"

#include "foundation/logging/loggers.h"

#include <cstdlib>
#include <mutex>
#include <utility>

namespace zelmar {
namespace {

std::mutex gMutex;
AsyncFaultReporter gReporter;

void reportByDefault(const std::string& message) {
    Loggers::app.fault("%{public}s", message);
#ifndef NDEBUG
    std::abort();
#endif
}

} // namespace

AsyncFaultReporter setAsyncFaultReporter(AsyncFaultReporter reporter) {
    std::lock_guard lock(gMutex);
    return std::exchange(gReporter, std::move(reporter));
}

void reportAsyncFault(const std::string& message) {
    AsyncFaultReporter reporter;
    {
        // Only the copy is locked: a reporter that reports or installs another would otherwise
        // deadlock on `gMutex`.
        std::lock_guard lock(gMutex);
        reporter = gReporter;
    }
    if (reporter) {
        reporter(message);
    } else {
        reportByDefault(message);
    }
}

} // namespace zelmar
