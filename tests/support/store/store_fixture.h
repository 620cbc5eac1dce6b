/*
 * Loads stores over one shared `backend_` and gives their write scheduler `main_` and `clock_`,
 * which move only when a test drives them. A test changes the store, calls `advance()` and then
 * checks the backend's recorded writes or the stored entries. The makers turn small numbers into
 * ids, so a test can name a record again by its number.
 */
#pragma once

// A store on a recording in-memory backend, the manual executor and the manual clock, and small
// record makers for store tests.

#include "store/zelmar_store.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "support/store/recording_defaults_backend.h"
#include "support/uuids.h"

#include <gtest/gtest.h>

#include <memory>

namespace zelmar::testing {

using test_support::uuidNumber;

inline PaletteConfiguration makePalette(int number, std::string name = "Palette") {
    PaletteConfiguration palette = PaletteConfiguration::makeNew(name, uuidNumber(900));
    // Set after `makeNew` so that the id follows from `number`.
    palette.id = uuidNumber(number);
    return palette;
}

inline DisplayRecord makeDisplay(int number, std::string name = "Studio Display") {
    DisplayRecord record;
    record.id = uuidNumber(number);
    // Both identifiers come from the number: 7 gives `uuidNumber(7)` and "7".
    record.displayID = std::to_string(number);
    record.name = std::move(name);
    return record;
}

inline ItemCustomization makeItemCustomization(int number, const Uuid& paletteID, const Uuid& itemID) {
    ItemCustomization customization;
    customization.id = uuidNumber(number);
    customization.target = ItemCustomizationTarget::paletteItem(paletteID, itemID);
    customization.customName = "Custom " + std::to_string(number);
    return customization;
}

inline PaletteTemplate makeTemplate(int number, std::string name) {
    PaletteTemplate stored;
    stored.id = uuidNumber(number);
    stored.name = std::move(name);
    // The settings come from a palette with the same number and the default name, not the
    // template's name.
    stored.settings = PaletteTemplateSettings::fromConfiguration(makePalette(number));
    return stored;
}

// An application customization with a name, keyed by the identifier.
inline ItemCustomization makeApplicationCustomization(int number, ApplicationCustomizationIdentifier identifier,
                                                      std::optional<std::string> name = "App") {
    ItemCustomization customization;
    customization.id = uuidNumber(number);
    customization.target = ItemCustomizationTarget::application(std::move(identifier));
    customization.customName = std::move(name);
    return customization;
}

class StoreTest : public ::testing::Test {
protected:
    std::unique_ptr<ZelmarStore> loadStore(DockMaterials dockMaterials = DockMaterials::allowed) {
        ZelmarStore::Configuration configuration;
        // The backend is shared, not copied, so a second `loadStore()` in the same test starts
        // from what the first store wrote.
        configuration.backend = backend_;
        configuration.dockMaterials = dockMaterials;
        configuration.writeScheduler = ZelmarStore::defaultWriteScheduler(main_, clock_);
        return ZelmarStore::load(std::move(configuration));
    }

    // The stored dictionary of a domain key (empty when there is none).
    PlistDictionary storedEntries(std::string_view key) const {
        const std::optional<PlistValue> stored = backend_->object(key);
        // A value that is not a dictionary also reads as empty, so an empty result does not prove
        // that the key is absent.
        return stored && stored->asDictionary() ? *stored->asDictionary() : PlistDictionary{};
    }
    PlistValue storedEntry(std::string_view key, const Uuid& id) const {
        const PlistDictionary entries = storedEntries(key);
        const PlistValue* entry = entries.find(id.uuidString());
        // Copied because `entry` points into the local `entries`. A missing entry gives a default
        // value, not a failure.
        return entry ? *entry : PlistValue();
    }

    // Moves time on and runs whatever became due.
    void advance(Duration by) {
        // The clock moves first, so work that falls due is there for the executor to run in the
        // same call.
        clock_.advance(by);
        main_.runUntilIdle();
    }

    std::shared_ptr<RecordingDefaultsBackend> backend_ = std::make_shared<RecordingDefaultsBackend>();
    ManualExecutor main_;
    ManualClock clock_;
};

// A store loaded from an empty backend, with the writes of loading forgotten.
class LoadedStoreTest : public StoreTest {
protected:
    void SetUp() override {
        store_ = loadStore();
        main_.runUntilIdle();
        // Cleared after the executor is idle, so writes that loading queued there are forgotten
        // too. The stored values stay, and `batches` is not reset, so batch numbers go on from
        // those used while loading.
        backend_->writes.clear();
    }

    std::unique_ptr<ZelmarStore> store_;
};

} // namespace zelmar::testing
