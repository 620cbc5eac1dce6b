#pragma once

// Captures async-runtime faults for the lifetime of the object, so a test can provoke one and
// assert it instead of aborting.

#include "foundation/async/async_fault.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zelmar::test_support {

class FaultCapture {
public:
    FaultCapture()
        : previous_(setAsyncFaultReporter([faults = faults_](const std::string& message) {
              std::lock_guard lock(faults->mutex);
              faults->messages.push_back(message);
          })) {}
    ~FaultCapture() { setAsyncFaultReporter(std::move(previous_)); }
    FaultCapture(const FaultCapture&) = delete;
    FaultCapture& operator=(const FaultCapture&) = delete;

    std::vector<std::string> messages() const {
        std::lock_guard lock(faults_->mutex);
        return faults_->messages;
    }

private:
    struct Faults {
        std::mutex mutex;
        std::vector<std::string> messages;
    };
    // Declared first: the constructor hands it to the reporter it installs.
    std::shared_ptr<Faults> faults_ = std::make_shared<Faults>();
    AsyncFaultReporter previous_;
};

} // namespace zelmar::test_support
