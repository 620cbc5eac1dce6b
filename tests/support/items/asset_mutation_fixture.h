#pragma once

// The custom icon asset fixture with a loaded settings store and the asset-mutation gate that the
// item customization controller and the template transfer share.

#include "support/fault_capture.h"
#include "support/items/custom_icon_asset_fixture.h"
#include "support/store/recording_defaults_backend.h"
#include "support/store/store_fixture.h"

#include "items/customization/asset_mutation_gate.h"
#include "model/items/errors/cancellation_error.h"
#include "store/zelmar_store.h"

#include <memory>
#include <optional>
#include <set>

namespace zelmar::testing {

class AssetMutationTest : public CustomIconAssetTest {
protected:
    using References = std::set<CustomIconAssetReference>;

    void SetUp() override {
        CustomIconAssetTest::SetUp();
        ZelmarStore::Configuration configuration;
        configuration.backend = backend;
        configuration.writeScheduler = ZelmarStore::defaultWriteScheduler(main, clock);
        settings = ZelmarStore::load(std::move(configuration));
        main.runUntilIdle();
    }

    // Whether a started operation ended with a cancellation error.
    template <typename T> static bool endedCancelled(const std::shared_ptr<std::optional<Expected<T, Error>>>& out) {
        return out->has_value() && !(*out)->has_value() && isCancellationError((*out)->error());
    }

    std::shared_ptr<RecordingDefaultsBackend> backend = std::make_shared<RecordingDefaultsBackend>();
    std::unique_ptr<ZelmarStore> settings;
    std::shared_ptr<AssetMutationGate> gate = std::make_shared<AssetMutationGate>();
};

} // namespace zelmar::testing
