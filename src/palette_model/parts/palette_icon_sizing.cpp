#include "palette_model/parts/palette_icon_sizing.h"

#include <utility>

#include "foundation/logging/loggers.h"
#include "palette_model/icon_sizing_diagnostics.h"
#include "palette_model/palette_model.h"
#include "store/zelmar_store.h"

namespace zelmar {

PaletteIconSizing::PaletteIconSizing(PaletteModel& model, ZelmarStore& store,
                                     std::shared_ptr<IconSizingAccess> iconSizing, Uuid displayRecordID)
    : model_(model), store_(store), iconSizing_(std::move(iconSizing)), displayRecordID_(std::move(displayRecordID)) {}

std::optional<IconSizingSessionRef> PaletteIconSizing::iconSizingSession() const {
    if (!iconSizing_) {
        return std::nullopt;
    }
    return iconSizing_->session(displayRecordID_,
                                model_.configuration().varyByDisplay.contains(PaletteDisplayAttribute::size));
}

std::optional<PaletteAppearance> PaletteIconSizing::liveIconSizingAppearance() const {
    const auto session = iconSizingSession();
    if (!session) {
        return std::nullopt;
    }
    return iconSizing_->applyingSessionValues(*session, model_.configuration().appearance);
}

bool PaletteIconSizing::ownsIconSizingInteraction() const {
    const auto session = iconSizingSession();
    return session && session->displayRecordID == displayRecordID_;
}

bool PaletteIconSizing::hasIconSizingSession() const {
    return iconSizingSession().has_value();
}

bool PaletteIconSizing::beginIconSizing() {
    if (iconSizing_ && iconSizing_->beginSession(displayRecordID_, model_.configuration())) {
        return true;
    }
    Loggers::windows.error("Could not begin icon sizing for palette %{public}s on display %{public}s because another "
                           "display owns the shared interaction",
                           model_.id().uuidString(), displayRecordID_.uuidString());
    return false;
}

void PaletteIconSizing::commitIconSizing(const std::optional<std::pair<ResolutionKey, PalettePlacement>>& placement,
                                         const std::optional<PaletteRelativePlacement>& relativePlacement) {
    const auto session = iconSizingSession();
    if ((session && session->displayRecordID != displayRecordID_) || (!session && !placement)) {
        return;
    }
    const auto stored = store_.palette(model_.id());
    PaletteConfiguration base = stored ? stored->resolvedForDisplay(displayRecordID_) : model_.configuration();
    if (session) {
        base.appearance = iconSizing_->applyingSessionValues(*session, base.appearance);
    }
    if (placement && base.varyByDisplay.contains(PaletteDisplayAttribute::position)) {
        base.placements.insert_or_assign(placement->first, placement->second);
        if (relativePlacement) {
            base.relativePlacement = relativePlacement;
        }
    }
    if (base != model_.configuration()) {
        model_.setConfiguration(std::move(base));
    }
    if (didCommitIconSizing_) {
        didCommitIconSizing_();
    }
    IconSizingDiagnostics::recordArrival("session-committed", model_);
    if (session) {
        iconSizing_->endSession(*session);
    }
    finishIconSizingInteraction_ = nullptr;
    if (session && didEndIconSizing_) {
        didEndIconSizing_();
    }
}

} // namespace zelmar
