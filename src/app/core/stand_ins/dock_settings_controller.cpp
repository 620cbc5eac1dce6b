/*
 * Hides the Dock by overriding keys in its preference domain, and later puts back what they held.
 * The recovery record kept in `defaults_` is the only sign that a key is overridden:
 * `applyOverride` creates it before touching the Dock, and `restore` does nothing without it. Both
 * work on one key at a time, so one key can fail while the other succeeds.
 */
#include "app/core/stand_ins/dock_settings_controller.h"

#include "foundation/logging/loggers.h"

namespace zelmar::app::stand_in {

namespace {

// An absent key yields {"wasPresent": false} without a "value", which keeps it distinct from a key
// stored as false.
PlistValue savedRecord(const std::optional<PlistValue>& original) {
    PlistDictionary record;
    record.set("wasPresent", PlistValue(original.has_value()));
    if (original) {
        record.set("value", *original);
    }
    return PlistValue(std::move(record));
}

} // namespace

DockSettingsController::DockSettingsController(std::shared_ptr<DefaultsBackend> defaults,
                                               std::shared_ptr<platform::PreferenceDomain> dockDomain)
    : defaults_(std::move(defaults)), dockDomain_(std::move(dockDomain)) {}

void DockSettingsController::recoverLeftovers() {
    if (!terminationPreparationStarted) {
        restoreAll();
    }
}

// Failed Dock writes are only logged, so the cancellation is the one error a caller can receive.
Expected<void, Error> DockSettingsController::apply(const GlobalSettings& settings) {
    if (terminationPreparationStarted) {
        return unexpected(Error::cancelled());
    }
    for (const Override& override : kHidingOverrides) {
        if (settings.hideMacOSDock) {
            applyOverride(override, PlistValue(true));
        } else {
            restore(override);
        }
    }
    return {};
}

bool DockSettingsController::prepareForTermination(std::function<void()>) {
    // Set before restoring and not reset here, so a later `apply` cannot hide the Dock again.
    terminationPreparationStarted = true;
    restoreAll();
    return true;
}

void DockSettingsController::finishTermination() {
    terminationPreparationStarted = true;
    // Retries keys whose earlier restore failed; those already given back have no record and are
    // skipped.
    restoreAll();
}

void DockSettingsController::refreshDefaultAnimation() {
    const std::optional<PlistValue> effect = dockDomain_->copyValue("mineffect");
    // `name` points into `effect`. A missing, non-string or unknown value ends as genie.
    const std::string* name = effect ? effect->asString() : nullptr;
    defaultMinimizedWindowAnimation = !name              ? MinimizedWindowAnimation::genie
                                      : *name == "scale" ? MinimizedWindowAnimation::scale
                                      : *name == "suck"  ? MinimizedWindowAnimation::noEffect
                                                         : MinimizedWindowAnimation::genie;
}

void DockSettingsController::applyOverride(const Override& override, PlistValue value) {
    // An existing record is left alone. If autohide was false, the first call saves false and
    // writes true; saving again on a second call would record true and lose the original.
    if (!defaults_->object(override.recoveryKey)) {
        defaults_->set(override.recoveryKey, savedRecord(dockDomain_->copyValue(override.key)));
        // The saved original reaches storage before the Dock changes: a crash in between loses nothing.
        if (!defaults_->synchronize()) {
            Loggers::dock.error("Could not save the Dock's %{public}s before changing it", std::string(override.key));
            return;
        }
    }
    if (dockDomain_->copyValue(override.key) != value) {
        dockDomain_->setValue(override.key, std::move(value));
        if (Expected<void, Error> synchronized = dockDomain_->synchronize(); !synchronized) {
            Loggers::dock.error("Could not synchronize Dock preferences: %{public}@", synchronized.error());
        }
    }
}

void DockSettingsController::restore(const Override& override) {
    const std::optional<PlistValue> record = defaults_->object(override.recoveryKey);
    const PlistDictionary* saved = record ? record->asDictionary() : nullptr;
    // Without a record the key was not overridden, so a Dock setting the user chose stays
    // untouched.
    if (!saved) {
        return;
    }
    const PlistValue* presence = saved->find("wasPresent");
    const bool wasPresent = presence && presence->asBool().value_or(false);
    const PlistValue* original = saved->find("value");
    dockDomain_->setValue(override.key, wasPresent && original ? std::optional<PlistValue>(*original) : std::nullopt);
    if (Expected<void, Error> synchronized = dockDomain_->synchronize(); !synchronized) {
        // The record stays, so the next launch gives the key back.
        Loggers::dock.error("Could not synchronize Dock preferences: %{public}@", synchronized.error());
        return;
    }
    // Removed only after the Dock has synchronized, since the record holds the sole copy of the
    // original.
    defaults_->removeObject(override.recoveryKey);
    defaults_->synchronize();
}

void DockSettingsController::restoreAll() {
    for (const Override& override : kHidingOverrides) {
        restore(override);
    }
}

} // namespace zelmar::app::stand_in
