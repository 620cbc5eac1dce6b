#pragma once

// Where the palette root view meets the models: the click and customize handlers it hands to the
// item strip and the clickable margin, the tooltip content it reports to its window, the filter
// that keeps the frames of visible items, and two small geometry helpers.
//
// - A primary click outside edit mode first tries the central model's immediate activations
//   (minimized window, Handoff item, running application); otherwise it asks for a launch feedback
//   request for the cell's resolved item and starts the primary action without waiting for it. In
//   edit mode it only brings the editors forward. Either way, a palette that mirrors notification
//   badges asks the Dock mirror to refresh their values.
// - PaletteRootActions is the central model as the root view asks it; `centralActions` binds one
//   to a ZelmarModel. An absent function does nothing and answers no. The item menus it builds
//   ask the icon cache, when one is given, which applications can shed their squircle.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>

#include "central/actions/primary_item_action.h"
#include "foundation/geometry.h"
#include "layout/geometry/presentation/palette_animation_values.h"
#include "model/customization/squircle_jailbreak_candidate.h"
#include "model/placement/palette_enumerations.h"
#include "model/placement/palette_instance_id.h"
#include "palette/item_views/strip/palette_item_strip_view.h"
#include "palette_model/content/palette_tooltip_content.h"
#include "palette_model/palette_model.h"
#include "ui/drawing/rounded_rectangle.h"

namespace zelmar {

class ZelmarModel;
class PaletteDropState;
class DragSessionRegistry;
class ItemIconCache;

struct PaletteRootActions {
    PaletteItemActions items;
    std::function<bool(const PalettePresentationItem&, const Uuid& paletteID, const Uuid& displayRecordID,
                       std::uint64_t modifierFlags)>
        handleImmediateActivation;
    std::function<primary_action::LaunchRequest(const ResolvedItem&)> launchFeedbackRequest;
    std::function<void(const PalettePresentationItem&, const Uuid& paletteID, const Uuid& displayRecordID,
                       std::uint64_t modifierFlags, primary_action::LaunchRequest)>
        performPrimaryAction;
    std::function<void()> raiseEditors;
    std::function<void(const PalettePresentationItem&, const Uuid& paletteID, const Uuid& displayRecordID,
                       const Rect& anchor)>
        requestItemCustomization;
    // Whether the Dock mirror has demand for notification badges, and its refresh of their values.
    std::function<bool()> mirrorsNotificationBadges;
    std::function<void()> refreshBadgeValues;
    std::function<void(const PaletteInstanceID&)> editPalette;
    // Offers to pick a Shortcut for the palette instance, replacing the item.
    std::function<void(const PaletteInstanceID&, const Uuid& replacingItemID)> requestShortcutPicker;
};

// The actions over the central model. Menus consult `icons` for folder icons and their state;
// without a cache no menu offers a folder icon state.
PaletteRootActions centralActions(const std::shared_ptr<ZelmarModel>& model, ItemIconCache* icons = nullptr);

// The cell's application's own icon file that can replace its squircled icon, as the icon cache
// finds it; without a cache, none.
std::function<std::optional<SquircleJailbreakCandidate>(const PalettePresentationItem&)>
standardSquircleJailbreakCandidate(ItemIconCache* icons);
// Whether the item's folder shows its own Finder icon, as the icon cache's folder provider knows;
// an unknown answer, or no cache, counts as no.
std::function<bool(const ResolvedItem&)> standardHasCustomFinderFolderIcon(ItemIconCache* icons);

void handlePrimaryClick(PaletteModel& model, const PaletteRootActions& actions, const PalettePresentationItem& item,
                        std::uint64_t modifierFlags);
void handleCustomizeItem(PaletteModel& model, const PaletteRootActions& actions, const PalettePresentationItem& item,
                         const Rect& anchor);

// Observed reads of the model, the drop state and the drag registry.
PaletteTooltipContent tooltipContent(const PaletteModel& model, const PaletteDropState& dropState,
                                     const DragSessionRegistry* dragSessions,
                                     const std::optional<PalettePresentationItemID>& pressedItemID);

// The entries whose item is in `itemIDs` and, when the values scale it, at a scale above 0.
std::unordered_map<PalettePresentationItemID, Rect>
visibleItemFrames(const std::unordered_map<PalettePresentationItemID, Rect>& frames, const PresentationItemIDs& itemIDs,
                  const PaletteAnimationValues& values);

// The palette's depth in a size: the height on the top and bottom edges, the width on the sides.
double crossAxisLength(PaletteEdge edge, double width, double height);
// Each positive radius grown by `outset`; others (not a number included) 0.
ui::CornerRadii outsetCornerRadii(const ui::CornerRadii& radii, double outset);

} // namespace zelmar
