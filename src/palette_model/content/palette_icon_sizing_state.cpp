#include "palette_model/content/palette_icon_sizing_state.h"

namespace zelmar {

namespace {

// A value that is not a number always counts as changed.
bool sameNumber(double a, double b) {
    return a == b;
}

bool sameValues(const PaletteIconSizingState::Values& a, const PaletteIconSizingState::Values& b) {
    return sameNumber(a.iconSize, b.iconSize) && sameNumber(a.iconPadding, b.iconPadding) &&
           sameNumber(a.iconSpacing, b.iconSpacing) && sameNumber(a.endPaddingPercent, b.endPaddingPercent) &&
           a.paddingAndSpacingTrackIconSize == b.paddingAndSpacingTrackIconSize;
}

} // namespace

PaletteIconSizingState::Values PaletteIconSizingState::Values::of(const PaletteAppearance& appearance) {
    return {appearance.iconSize, appearance.iconPadding, appearance.iconSpacing, appearance.endPaddingPercent,
            appearance.paddingAndSpacingTrackIconSize};
}

std::optional<PaletteIconSizingState::Session> PaletteIconSizingState::applyingSession(const Uuid& displayRecordID,
                                                                                       bool isIndependent) const {
    const Sessions& all = sessions_.get();
    if (const auto own = all.find(displayRecordID); own != all.end()) {
        return own->second;
    }
    if (isIndependent) {
        return std::nullopt;
    }
    for (const auto& [display, session] : all) {
        if (!session.isIndependent) {
            return session;
        }
    }
    return std::nullopt;
}

bool PaletteIconSizingState::beginSession(const Uuid& displayRecordID, const PaletteConfiguration& configuration) {
    const bool independent = configuration.varyByDisplay.contains(PaletteDisplayAttribute::size);
    if (const auto existing = applyingSession(displayRecordID, independent)) {
        return existing->displayRecordID == displayRecordID;
    }
    const PaletteAppearance& appearance = configuration.appearance;
    Session session{Uuid::random(), displayRecordID, independent,
                    PaletteAppearance::IconSizeProportions::captured(appearance, isHorizontal(configuration.edge)),
                    Values::of(appearance)};
    sessions_.modify([&](Sessions& all) { all.insert_or_assign(displayRecordID, std::move(session)); });
    return true;
}

void PaletteIconSizingState::updateSessionValues(const PaletteAppearance& appearance, const Uuid& displayRecordID) {
    const Sessions& all = sessions_.get();
    const auto found = all.find(displayRecordID);
    if (found == all.end() || sameValues(found->second.values, Values::of(appearance))) {
        return;
    }
    sessions_.modify([&](Sessions& edited) { edited.at(displayRecordID).values = Values::of(appearance); });
}

void PaletteIconSizingState::endSession(const Session& session) {
    endSession(IconSizingSessionRef{session.id, session.displayRecordID});
}

std::optional<IconSizingSessionRef> PaletteIconSizingState::session(const Uuid& displayRecordID,
                                                                    bool isIndependent) const {
    const auto found = applyingSession(displayRecordID, isIndependent);
    return found ? std::optional(IconSizingSessionRef{found->id, found->displayRecordID}) : std::nullopt;
}

PaletteAppearance PaletteIconSizingState::applyingSessionValues(const IconSizingSessionRef& session,
                                                                const PaletteAppearance& appearance) const {
    const Sessions& all = sessions_.get();
    const auto found = all.find(session.displayRecordID);
    if (found == all.end() || found->second.id != session.id) {
        return appearance;
    }
    return applyingIconSizingValues(appearance, found->second.values);
}

void PaletteIconSizingState::endSession(const IconSizingSessionRef& session) {
    const Sessions& all = sessions_.get();
    const auto found = all.find(session.displayRecordID);
    if (found != all.end() && found->second.id == session.id) {
        sessions_.modify([&](Sessions& edited) { edited.erase(session.displayRecordID); });
    }
}

PaletteAppearance applyingIconSizingValues(PaletteAppearance appearance, const PaletteIconSizingState::Values& values) {
    appearance.iconSize = PaletteAppearance::iconSizeRange(values.iconSize);
    appearance.setIconPadding(values.iconPadding);
    appearance.setIconSpacing(values.iconSpacing);
    appearance.endPaddingPercent = PaletteAppearance::endPaddingPercentRange(values.endPaddingPercent);
    appearance.paddingAndSpacingTrackIconSize = values.paddingAndSpacingTrackIconSize;
    return appearance;
}

} // namespace zelmar
