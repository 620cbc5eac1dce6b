#pragma once

// A loaded store for item customization tests: customizations are seeded as if they had been
// loaded (nothing dirty, nothing written), and log lines are captured.

#include "support/store/store_fixture.h"

#include "foundation/logging/log_sink.h"

namespace zelmar::testing {

inline RunningApplicationCustomizationProvenance
makeProvenance(std::string sourcePath, int processIdentifier = 41,
               std::optional<RunningApplicationSerialNumber> serialNumber = std::nullopt) {
    RunningApplicationCustomizationProvenance provenance;
    provenance.processIdentifier = processIdentifier;
    provenance.applicationSerialNumber = serialNumber;
    provenance.sourcePath = std::move(sourcePath);
    return provenance;
}

class CustomizationStoreTest : public StoreTest {
protected:
    void SetUp() override {
        store_ = loadStore();
        main_.runUntilIdle();
    }

    void seed(std::vector<ItemCustomization> customizations) {
        store_->setItemCustomizations(std::move(customizations));
        backend_->writes.clear();
    }

    const std::vector<ItemCustomization>& stored() const { return store_->itemCustomizations(); }

    std::unique_ptr<ZelmarStore> store_;
    LogCapture capture_;
};

} // namespace zelmar::testing
