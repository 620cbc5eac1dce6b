#pragma once

// PaletteModelFactory: how the central model, which owns it, makes its palette models: over the
// store, the global presentation, the file manager's display names and the name line breaker it
// was given, with the palette's shared ownership and icon-sizing states.
//
// - A committed icon sizing reloads the palette's stored configuration into all of its models; an
//   ended one is the central model's `iconSizingEnded`.
// - A model reconciles application positions only while it is the palette's editing model.
// - These callbacks hold the central model and the palette model weakly.
// Main thread only.

#include <memory>

#include "layout/content/palette_content_placement.h"
#include "layout/geometry/metrics/name_line_breaker.h"
#include "palette_model/palette_model.h"

namespace zelmar {

class PaletteApplicationOwnershipState;
class ZelmarModel;
class ZelmarStore;

class PaletteModelFactory {
public:
    PaletteModelFactory(ZelmarStore& store, std::shared_ptr<PalettePresentation> presentation,
                        PathDisplayName displayName, std::shared_ptr<const NameLineBreaker> nameLineBreaker,
                        std::shared_ptr<const SymbolicLinkReads> linkReads);

    PaletteModelFactory(const PaletteModelFactory&) = delete;
    PaletteModelFactory& operator=(const PaletteModelFactory&) = delete;

    const PalettePresentation& presentation() const { return *presentation_; }
    const PathDisplayName& displayName() const { return displayName_; }
    const SymbolicLinkReads& linkReads() const { return *linkReads_; }

    // A model on a display that is not attached puts its cells off from the start (see PaletteModel).
    std::shared_ptr<PaletteModel> make(const PaletteConfiguration& configuration,
                                       const std::shared_ptr<PaletteApplicationOwnershipState>& ownership,
                                       const std::shared_ptr<IconSizingAccess>& iconSizing, bool computesCells,
                                       bool displayIsAttached, const std::weak_ptr<ZelmarModel>& central) const;

private:
    ZelmarStore& store_;
    std::shared_ptr<PalettePresentation> presentation_;
    PathDisplayName displayName_;
    std::shared_ptr<const NameLineBreaker> nameLineBreaker_;
    std::shared_ptr<const SymbolicLinkReads> linkReads_;
};

} // namespace zelmar
