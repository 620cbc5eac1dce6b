/*
 * Keeps its calls, observers and value in a Shared that the test owns, so they stay within reach
 * once the controller itself is handed over. Observing answers at once with a first value; later
 * ones come only when the test calls the stored observer.
 */
#pragma once

// The update framework's controller as the updater sees it: values the test reports through the
// observers it was given, and the calls it records.

#include "platform/system/updater.h"

#include <memory>
#include <string>
#include <vector>

namespace zelmar::test_support {

class FakeUpdaterController final : public platform::UpdaterController {
public:
    struct Shared {
        std::vector<std::string> calls;
        Observer canCheck;
        Observer automatic;
        bool automaticValue = false;
    };
    explicit FakeUpdaterController(Shared& shared) : shared_(shared) {}

    void startUpdater() override { shared_.calls.push_back("start"); }
    Token observeCanCheckForUpdates(Observer observer) override {
        shared_.calls.push_back("observe canCheck");
        shared_.canCheck = observer;
        // The first answer carries no value, so the observer has to cope with none before the test
        // reports one.
        observer(std::nullopt);
        return std::make_shared<int>(0);
    }
    Token observeAutomaticallyChecksForUpdates(Observer observer) override {
        shared_.calls.push_back("observe automatic");
        shared_.automatic = observer;
        observer(shared_.automaticValue);
        return std::make_shared<int>(0);
    }
    bool automaticallyChecksForUpdates() const override { return shared_.automaticValue; }
    void setAutomaticallyChecksForUpdates(bool checks) override {
        shared_.calls.push_back(checks ? "automatic on" : "automatic off");
        // The stored observer is not told, so a test reports the change through `automatic`
        // itself.
        shared_.automaticValue = checks;
    }
    void checkForUpdates() override { shared_.calls.push_back("check"); }
    void resetUpdateCycle() override { shared_.calls.push_back("reset"); }

private:
    Shared& shared_;
};

} // namespace zelmar::test_support
