#pragma once

// Stand-ins for what the running-application monitor asks about application identities: custom
// identifiers that are known at once (no bundle has one), and evidence that never names a bundle,
// so every application is identified by its path. No test framework is needed, so benchmarks use
// them too.

#include "running/monitor/identity/application_customization_identity_tracker.h"

#include <memory>
#include <optional>

namespace zelmar::test_support {

// Custom application identifiers that are known at once: no bundle has one.
class ReadCustomAppIdentifiers final : public CustomAppIdentifierCacheAccess {
public:
    class Entry final : public CustomAppIdentifierEntry {
    public:
        Snapshot snapshot() const override { return {State::completed, CustomAppIdentifierReadResult{std::nullopt}}; }
        Task<std::optional<CustomAppIdentifierReadResult>> finalResultIfStarted() override { return none(); }
    };

    std::shared_ptr<CustomAppIdentifierEntry> entryForRunningApplication(const Url&) override {
        return std::make_shared<Entry>();
    }
    Task<std::optional<CustomAppIdentifierReadResult>> readRunningApplicationIdentifier(std::optional<Url>,
                                                                                        std::optional<Url>) override {
        return none();
    }

private:
    static Task<std::optional<CustomAppIdentifierReadResult>> none() { co_return CustomAppIdentifierReadResult{}; }
};

// Identity evidence that names the bundle by its path only.
inline RunningApplicationIdentityProbe pathIdentityProbe() {
    RunningApplicationIdentityProbe probe;
    probe.sourceURL = [](const Url& url) { return url.standardized(); };
    probe.initialEvidence = [](const Url&) { return std::nullopt; };
    probe.evidence = [](const Url&) { return std::nullopt; };
    probe.refined = [](const ApplicationCustomizationIdentifier&, const InspectedApplicationCustomizationEvidence&) {
        return std::nullopt;
    };
    return probe;
}

} // namespace zelmar::test_support
