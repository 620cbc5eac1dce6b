#pragma once

// The private registry of a simulated Mac for one test: the default scenario with its running
// applications, the sim's registry facility, and a log capture.

#include "platform/sim/apps/sim_private_application_services.h"

#include "support/sim/sim_world_fixture.h"

#include "foundation/logging/log_sink.h"
#include "foundation/logging/loggers.h"

#include <memory>
#include <string>
#include <vector>

namespace zelmar::test_support {

class LaunchServicesRegistryTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        services = platform::sim::SimPrivateApplicationServices::create(*world);
    }

    // Makes the exported symbol `name` missing for every look-up.
    void removeSymbol(const std::string& name) {
        world->faults().on("PrivateApplicationServices.symbol", name).always();
    }

    // The messages of the "app" category at `level`.
    std::vector<std::string> appMessages(LogLevel level) const {
        std::vector<std::string> messages;
        for (const LogEntry& entry : logs.entries()) {
            if (entry.category == "app" && entry.level == level) {
                messages.push_back(entry.message);
            }
        }
        return messages;
    }

    LogCapture logs;
    std::shared_ptr<platform::sim::SimPrivateApplicationServices> services;
};

} // namespace zelmar::test_support
