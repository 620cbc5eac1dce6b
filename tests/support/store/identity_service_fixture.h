/*
 * Puts the service on top of the store that the base fixture loads, with callbacks that capture
 * the fixture: they count their calls and answer from `evidence_`. A test sets `evidence_`, makes
 * the service start its work, calls `runInspections()` and then reads the counters or the stored
 * customizations. The free functions make the identifiers, descriptors and evidence that go in.
 */
#pragma once

// An identity service over a loaded store, with a manual inspection executor, a probe whose
// answers and calls the test controls, and descriptors of running processes.

#include "support/files/disk_link_reads.h"
#include "support/store/customization_store_fixture.h"

#include "items/customization/identity/application_customization_identity_service.h"

namespace zelmar::testing {

// The path equals the default `bundlePath` of `makeRunningTool`, and the bundle and signed
// identifiers share "com.example.tool", so the constants can describe one and the same tool.
inline const ApplicationCustomizationIdentifier kToolPath =
    ApplicationCustomizationIdentifier::filePath("/Apps/Tool.app");
inline const ApplicationCustomizationIdentifier kToolBundle =
    ApplicationCustomizationIdentifier::bundleIdentifier("com.example.tool");
inline const ApplicationCustomizationIdentifier kToolSigned =
    ApplicationCustomizationIdentifier::signedCode("TEAM", "com.example.tool");
inline const ApplicationCustomizationIdentifier kToolDocument =
    ApplicationCustomizationIdentifier::document("VOL-1", 77);

inline RunningApplicationDescriptor makeRunningTool(std::optional<ApplicationCustomizationIdentifier> identifier,
                                                    std::string bundlePath = "/Apps/Tool.app",
                                                    int processIdentifier = 41, std::uint64_t launchOrdinal = 1) {
    RunningApplicationDescriptor descriptor;
    descriptor.id.processIdentifier = processIdentifier;
    // Derived from the process identifier: 41 gives {0, 41}. Two descriptors with the same process
    // identifier therefore have equal ids even when their launch ordinals differ.
    descriptor.id.applicationSerialNumber =
        RunningApplicationSerialNumber{0, static_cast<std::uint32_t>(processIdentifier)};
    descriptor.localizedName = "Tool";
    descriptor.bundleURL = Url::fileURL(bundlePath, DirectoryHint::isDirectory);
    descriptor.applicationCustomizationIdentifier = std::move(identifier);
    descriptor.launchOrdinal = launchOrdinal;
    return descriptor;
}

inline ApplicationCustomizationIdentityEvidence makeEvidence(ApplicationCustomizationIdentifier identifier) {
    ApplicationCustomizationIdentityEvidence evidence;
    evidence.identifier = std::move(identifier);
    return evidence;
}

class IdentityServiceTest : public CustomizationStoreTest {
protected:
    using Service = ApplicationCustomizationIdentityService;

    void SetUp() override {
        // Must come first: `makeService()` dereferences `store_`, which is null until the base has
        // loaded it.
        CustomizationStoreTest::SetUp();
        service_ = makeService();
    }

    std::unique_ptr<Service> makeService() {
        ApplicationCustomizationIdentifierProbe probe;
        // Reads `evidence_` when called, not when the probe is built, so a test can change the
        // answer between inspections. Until a test sets it, the answer is nullopt.
        const auto answer = [this](const Url& url) {
            ++probeCalls_;
            probedURLs_.push_back(url);
            return evidence_;
        };
        probe.evidence = answer;
        // Goes through `answer`, so a signing call counts twice: one plain and one signing call
        // leave `probeCalls_` at 2, `signingProbeCalls_` at 1 and two entries in `probedURLs_`.
        probe.signingEvidence = [this, answer](const Url& url) {
            ++signingProbeCalls_;
            return answer(url);
        };
        Service::Environment environment;
        environment.main = &main_;
        environment.inspection = &inspection_;
        environment.resolveApplicationBundleURL = [](const std::optional<Url>& bundleURL, const std::optional<Url>&) {
            return bundleURL;
        };
        environment.resolvingSymlinks = [](const std::string& path) { return path; };
        environment.linkReads = test_support::diskLinkReads();
        return std::make_unique<Service>(*store_, std::move(probe), std::move(environment), [this](const Url& url) {
            ++canonicalizations_;
            return url.standardized();
        });
    }

    // Lets every started inspection answer and its completion come back.
    void runInspections() {
        // One pass in this order: completions queued by the inspections run on the main executor,
        // but an inspection that those completions start waits for the next call.
        inspection_.runUntilIdle();
        main_.runUntilIdle();
    }

    std::optional<ItemCustomization> customizationFor(const ApplicationCustomizationIdentifier& identifier) const {
        return store_->findItemCustomization(ItemCustomizationTarget::application(identifier));
    }
    std::optional<ApplicationCustomizationIdentifier> storedTarget(int number) const {
        // Nullopt covers both a number without a record and a record whose target gives no
        // application identifier.
        const auto stored = store_->itemCustomization(uuidNumber(number));
        return stored ? stored->target.applicationIdentifier() : std::nullopt;
    }

    ManualExecutor inspection_;
    std::optional<ApplicationCustomizationIdentityEvidence> evidence_;
    int probeCalls_ = 0;
    int signingProbeCalls_ = 0;
    int canonicalizations_ = 0;
    std::vector<Url> probedURLs_;
    // Declared last, so it is destroyed before the counters its callbacks write to, and before the
    // base's store and executors.
    std::unique_ptr<Service> service_;
};

} // namespace zelmar::testing
