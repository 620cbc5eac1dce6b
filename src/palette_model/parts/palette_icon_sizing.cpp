/*
 * Runs icon sizing for one palette on one display, from beginning a session to writing its values
 * into the configuration. The session belongs to `iconSizing_` and is asked for anew each time, so
 * nothing here can go stale. It may have been begun by another display: its values then show here
 * too, but only the display that owns it can commit it. Without `iconSizing_` there is no session
 * and none can begin.
 */
#include "palette_model/parts/palette_icon_sizing.h"

#include <utility>

#include "foundation/logging/loggers.h"
#include "store/zelmar_store.h"

namespace zelmar {

PaletteIconSizing::PaletteIconSizing(const PaletteModelState& state, IconSizingCommit& commit, ZelmarStore& store,
                                     std::shared_ptr<IconSizingAccess> iconSizing)
    : state_(state), commit_(commit), store_(store), iconSizing_(std::move(iconSizing)) {}

std::optional<IconSizingSessionRef> PaletteIconSizing::iconSizingSession() const {
    if (!iconSizing_) {
        return std::nullopt;
    }
    return iconSizing_->session(state_.displayRecordID,
                                state_.configuration.get().varyByDisplay.contains(PaletteDisplayAttribute::size));
}

std::optional<PaletteAppearance> PaletteIconSizing::liveIconSizingAppearance() const {
    const auto session = iconSizingSession();
    if (!session) {
        return std::nullopt;
    }
    // Needs no null check of its own, as a session exists only when `iconSizing_` is set.
    return iconSizing_->applyingSessionValues(*session, state_.configuration.get().appearance);
}

bool PaletteIconSizing::ownsIconSizingInteraction() const {
    const auto session = iconSizingSession();
    return session && session->displayRecordID == state_.displayRecordID;
}

bool PaletteIconSizing::hasIconSizingSession() const {
    return iconSizingSession().has_value();
}

bool PaletteIconSizing::beginIconSizing() {
    if (iconSizing_ && iconSizing_->beginSession(state_.displayRecordID, state_.configuration.get())) {
        return true;
    }
    Loggers::windows.error("Could not begin icon sizing for palette %{public}s on display %{public}s because another "
                           "display owns the shared interaction",
                           state_.paletteID().uuidString(), state_.displayRecordID.uuidString());
    return false;
}

void PaletteIconSizing::commitIconSizing(const std::optional<std::pair<ResolutionKey, PalettePlacement>>& placement,
                                         const std::optional<PaletteRelativePlacement>& relativePlacement) {
    const auto session = iconSizingSession();
    // Another display's session blocks the commit even when a placement is given. Without a
    // session, a placement alone is enough to go on.
    if ((session && session->displayRecordID != state_.displayRecordID) || (!session && !placement)) {
        return;
    }
    // Starts from the stored palette as resolved for this display, and from the model's
    // configuration only when the store has no such palette.
    const auto stored = store_.palette(state_.paletteID());
    PaletteConfiguration base =
        stored ? stored->resolvedForDisplay(state_.displayRecordID) : state_.configuration.get();
    if (session) {
        base.appearance = iconSizing_->applyingSessionValues(*session, base.appearance);
    }
    // A placement is written only if the position varies by display. Without a new relative
    // placement the earlier one stays.
    if (placement && base.varyByDisplay.contains(PaletteDisplayAttribute::position)) {
        base.placements.insert_or_assign(placement->first, placement->second);
        if (relativePlacement) {
            base.relativePlacement = relativePlacement;
        }
    }
    if (base != state_.configuration.get()) {
        commit_.storeConfiguration(std::move(base));
    }
    // From here on the steps run even if the configuration did not change.
    if (didCommitIconSizing_) {
        didCommitIconSizing_();
    }
    commit_.recordIconSizingCommit();
    // The session ends only after its values are stored; ended earlier, the live appearance would
    // be gone before the configuration held the new sizes.
    if (session) {
        iconSizing_->endSession(*session);
    }
    // Cleared before the last callback, which thus runs with the interaction fully over. A commit
    // of a placement alone does not call it.
    finishIconSizingInteraction_ = nullptr;
    if (session && didEndIconSizing_) {
        didEndIconSizing_();
    }
}

} // namespace zelmar
