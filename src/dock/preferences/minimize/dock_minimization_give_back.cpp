/*
 * Gives the saved originals back to the Dock through the writer and moves the journal on once each
 * key has been handled. Any failed step returns at once, before the record moves on.
 */
#include "dock/preferences/minimize/dock_minimization_give_back.h"

namespace zelmar {

namespace {

constexpr std::string_view kGiveBackOrder[] = {"mineffect", "minimize-to-application", "genie-speed"};

// Numbers compare by value here: the user's own integer 0 is a "genie-speed" of 0 as well.
bool showsTakeoverValue(std::string_view key, const std::optional<PlistValue>& current) {
    for (const ManagedMinimizationPreference& preference : managedMinimizationPreferences()) {
        if (preference.key == key) {
            // The numeric test applies just where the takeover value is a real, here
            // "genie-speed"; the other two keys must pass sameDockValue.
            return sameDockValue(current, preference.takeoverValue) ||
                   (current && current->kind() == PlistKind::integer && preference.takeoverValue.isReal() &&
                    current->asNumber() == preference.takeoverValue.asNumber());
        }
    }
    return false;
}

} // namespace

Expected<void, Error> DockMinimizationGiveBack::writeOriginals(DockMinimizationWriter& writer) const {
    if (Expected<void, Error> started = writer.setPhase(DockMinimizationPhase::restoring, true); !started) {
        return started;
    }
    for (const std::string_view key : kGiveBackOrder) {
        const Expected<std::optional<PlistValue>, Error> current = writer.access().read(std::string(key));
        if (!current) {
            return unexpected(current.error());
        }
        // On a repeated run, a key already given back no longer matches and is skipped, unless its
        // original equals the takeover value; then the same value is written again.
        if (!showsTakeoverValue(key, *current)) {
            continue;
        }
        if (Expected<void, Error> written =
                writer.writePreference(std::string(key), writer.record()->snapshot.original(key));
            !written) {
            return written;
        }
    }
    // Changing a copy and persisting it once stores phase, reload flag and Dock identity together.
    DockMinimizationRecord next = *writer.record();
    next.phase = DockMinimizationPhase::awaitingRestoration;
    next.reloadPending = true;
    next.restorationDockIdentity = writer.currentDockIdentity();
    return writer.persist(std::move(next));
}

} // namespace zelmar
