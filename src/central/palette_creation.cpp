/*
 * Builds the configuration of a new palette from a preset, a template or the imported macOS Dock,
 * finds it a place on a display and adds it to the store. makeNewPalette picks between the import
 * and the plain preset, while templates have their own entry point. Placement lays out the
 * palettes already stored for the display and chooses a location with those frames in view, so it
 * has to run before the new palette is added. Replacing the Dock from an import is the exception:
 * it takes the Dock's own edge and anchor, and changes the global Dock settings once the palette
 * is stored.
 */
#include "central/palette_creation.h"

#include <algorithm>
#include <cmath>

#include "foundation/logging/loggers.h"
#include "layout/geometry/placement/display_layout_resolution.h"
#include "layout/geometry/placement/edge_geometry.h"
#include "layout/geometry/placement/palette_frame_solution.h"
#include "model/items/palette_spacer_kind.h"
#include "model/placement/palette_enumerations.h"
#include "store/zelmar_store.h"

namespace zelmar {

namespace {

bool isDockPreset(PalettePreset::ID id) {
    return id == PalettePreset::ID::dock || id == PalettePreset::ID::dockCopyFromMacOS ||
           id == PalettePreset::ID::dockReplaceMacOSDock;
}

} // namespace

PaletteCreation::PaletteCreation(ZelmarStore& store, const DisplayDirectory& displayDirectory,
                                 ModelMetrics modelMetrics, const CentralModelClientHold& client)
    : store_(store), displayDirectory_(displayDirectory), modelMetrics_(std::move(modelMetrics)), client_(client) {}

// Derives metrics from the configuration alone, for a palette that has no live model to ask,
// including one that is not stored yet.
PaletteMetrics PaletteCreation::configurationMetrics(const PaletteConfiguration& configuration) {
    const PaletteAppearance& appearance = configuration.appearance;
    PaletteMetricsInputs inputs;
    inputs.itemCount = static_cast<std::int64_t>(configuration.items.size());
    std::vector<PaletteLayoutItemKind> kinds;
    for (const PaletteItem& item : configuration.items) {
        // The kinds run parallel to the items, one entry per item in the same order. Spacers are
        // tested first, then dividers, and whatever is left is laid out as an ordinary item.
        if (const auto spacer = spacerKind(item.kind)) {
            kinds.push_back(PaletteLayoutItemKind::spacer(*spacer));
        } else if (item.kind == PaletteItemKind::divider) {
            kinds.push_back(PaletteLayoutItemKind::divider());
        } else {
            kinds.push_back(PaletteLayoutItemKind::item());
        }
    }
    inputs.layoutItemKinds = std::move(kinds);
    inputs.iconSize = appearance.iconSize;
    inputs.iconPadding = appearance.iconPadding;
    inputs.iconSpacing = appearance.iconSpacing;
    inputs.endPaddingPercent = appearance.endPaddingPercent;
    inputs.showNames = appearance.showNames;
    inputs.allowNamesToOverlap = appearance.allowNamesToOverlap;
    inputs.nameTextSize = appearance.nameTextSize;
    inputs.nameLineLimit = appearance.nameLineLimit;
    inputs.nameTextWeight = appearance.nameTextWeight;
    // The margin is the one length rounded here: 7.6 becomes 8, while icon size, padding and
    // spacing pass through unrounded.
    inputs.margin = std::round(appearance.margin);
    inputs.isHorizontal = isHorizontal(configuration.edge);
    PaletteMetrics metrics(std::move(inputs));
    // The name line counts are worked out from the finished inputs, so this comes after
    // construction and before anyone measures the result.
    metrics.updateNameLineCounts();
    return metrics;
}

// Runs the stored palettes of a display through the layout solver and returns the content
// rectangle of each on screen, with its margin. Solving them together matters because the solver
// can scale a palette or stretch its flexible spacers, so the frames cannot be read off the
// configurations.
std::vector<OccupiedPaletteFrame> PaletteCreation::occupiedPaletteFrames(const Uuid& displayRecordID,
                                                                         const DisplaySnapshot& snapshot) const {
    // Stored placements are filed by frame size and scale. After a change of resolution the lookup
    // below misses and the relative placements take over.
    const ResolutionKey resolution(snapshot.frame.size.width, snapshot.frame.size.height, snapshot.scale);
    std::map<Uuid, PaletteMetrics> metricsByPalette;
    std::vector<SolverInput> inputs;
    for (const PaletteConfiguration& palette : store_.palettesForDisplay(displayRecordID)) {
        // A palette that ignores conflicts is left out altogether: it blocks no location and has
        // no influence on how the others are solved.
        if (palette.ignorePaletteConflict) {
            continue;
        }
        // Metrics of the live model are preferred. The provider may be unset or have no answer for
        // this palette, and then the configuration has to do.
        std::optional<PaletteMetrics> metrics =
            modelMetrics_ ? modelMetrics_(palette.id, displayRecordID) : std::nullopt;
        if (!metrics) {
            metrics = configurationMetrics(palette);
        }
        const double length = edgeLength(snapshot, palette.edge);
        PalettePlacement placement;
        placement.anchor = PaletteAnchor::cornerMin;
        const auto shared = palette.sharedPositionForDisplay(displayRecordID);
        // The first match wins: the placement stored for this exact resolution, then the position
        // shared for this display, then the palette's own relative placement. With none of them,
        // the minimum-corner placement set above stands.
        if (const auto stored = palette.placements.find(resolution); stored != palette.placements.end()) {
            placement = stored->second;
        } else if (shared && shared->relativePlacement) {
            placement = shared->relativePlacement->resolvedPlacement(metrics->contentLength(), length);
        } else if (palette.relativePlacement) {
            placement = palette.relativePlacement->resolvedPlacement(metrics->contentLength(), length);
            if (!placement.reference) {
                placement = placement.reanchored(palette.anchor, palette.edge, metrics->contentLength());
            } else {
                // The placement is re-expressed for the anchor from which the palette grows. The
                // reference offset stays as it is; just its anchor changes, and the plain offset
                // moves back by that anchor's share of the content length. With a reference offset
                // of 500, a length of 200 and a fraction of 0.5, the offset becomes 500 - 0.5 *
                // 200 = 400.
                const PaletteAnchor growth = resolvedForGrowth(palette.anchor, placement.anchor, palette.edge);
                const double moved = placement.reference->offset - anchorFraction(growth) * metrics->contentLength();
                placement.reference->anchor = growth;
                // An offset that is infinite or not a number would spoil the layout, so it falls
                // back to 0.
                placement.offset = std::isfinite(moved) ? moved : 0;
            }
        }
        metricsByPalette.insert_or_assign(palette.id, *metrics);
        inputs.push_back({palette.id, palette.edge, placement, *metrics, false, 1, std::nullopt});
    }
    std::vector<OccupiedPaletteFrame> frames;
    for (const ResolvedPalette& resolved : resolvePaletteLayout(inputs, snapshot)) {
        const auto found = metricsByPalette.find(resolved.id);
        if (found == metricsByPalette.end()) {
            continue;
        }
        // The solver's scale and extra spacer length go into a copy of the metrics before the
        // frame is solved. Without them the rectangle would have the unscaled size and not the one
        // the palette takes up.
        PaletteMetrics metrics = found->second;
        metrics.setRuntimeScale(resolved.runtimeScale);
        metrics.flexibleSpacerExtraLength = resolved.flexibleSpacerExtraLength;
        const PaletteFrameSolution solution =
            PaletteFrameSolution::solve(resolved.edge, metrics, snapshot, resolved.resolvedOffset);
        frames.push_back({solution.contentRectOnScreen(), metrics.margin});
    }
    return frames;
}

// Estimates the icon size from the space the Dock takes away from the visible frame. If no size
// follows from that thickness, the caller's fallback is used.
double PaletteCreation::estimatedDockIconSize(double fallback) const {
    double thickness = 0;
    for (const auto& display : displayDirectory_.attachedDisplays()) {
        const Rect& frame = display.snapshot.frame;
        const Rect& visible = display.snapshot.visibleFrame;
        // Takes the widest gap at the bottom, left or right over the attached displays. The gap at
        // the top is left out because the menu bar causes it. A display with frame.minY 0 and
        // visible.minY 70 contributes 70.
        thickness = std::max(
            {thickness, visible.minY() - frame.minY(), visible.minX() - frame.minX(), frame.maxX() - visible.maxX()});
    }
    return PaletteAppearance::iconSizeForDockThickness(thickness).value_or(fallback);
}

std::set<Uuid> PaletteCreation::attachedDisplayRecordIDs() const {
    std::set<Uuid> ids;
    for (const auto& display : displayDirectory_.attachedDisplays()) {
        ids.insert(display.id());
    }
    return ids;
}

void PaletteCreation::applyMinimizedWindowDefaults(PaletteConfiguration& configuration, PalettePreset::ID preset,
                                                   const Uuid& displayRecordID) const {
    // Held in a local so that the calls below go to one and the same client.
    const std::shared_ptr<CentralModelClient> client = client_.get();
    if (!isDockPreset(preset)) {
        configuration = client->prepareMinimizedWindowsForNewPalette(std::move(configuration));
        return;
    }
    // The animation is set before the client prepares the configuration, so the preparation
    // already sees it. No answer leaves the preset's value in place.
    if (const std::optional<MinimizedWindowAnimation> animation = client->minimizedWindowAnimationForNewPalette()) {
        configuration.minimizedWindowAnimation = animation;
    }
    configuration = client->prepareMinimizedWindowsForNewPalette(std::move(configuration));
    const std::vector<PaletteConfiguration> shown = store_.palettesForDisplay(displayRecordID);
    // A new Dock-style palette animates minimized windows unless a palette on this display already
    // both shows and animates them. This overrides whatever the preparation set, and it must be
    // worked out before the new palette is stored, or that palette would be counted too.
    configuration.animatesMinimizedWindows = std::none_of(shown.begin(), shown.end(), [](const auto& palette) {
        return palette.showsMinimizedWindows && palette.animatesMinimizedWindows;
    });
}

// Without an attached display there is no geometry to place against, so the configuration is
// returned as it came. Callers therefore set a usable appearance first.
void PaletteCreation::place(PaletteConfiguration& configuration, const Uuid& displayRecordID,
                            const std::vector<PreferredPaletteLocation>& candidates,
                            const EdgeAppearanceProvider& appearance) const {
    const std::optional<DisplayDirectory::AttachedDisplay> display = displayDirectory_.attachedDisplay(displayRecordID);
    if (!display) {
        return;
    }
    const std::vector<OccupiedPaletteFrame> occupied = occupiedPaletteFrames(displayRecordID, display->snapshot);
    const ChosenPaletteLocation chosen = choosePreferredPaletteLocation(
        appearance, static_cast<std::int64_t>(configuration.items.size()), candidates, occupied, display->snapshot);
    configuration.edge = chosen.edge;
    // The appearance is asked for again because the chosen edge may differ from the one the
    // configuration started with.
    configuration.appearance = appearance(chosen.edge);
    const DisplaySnapshot& snapshot = display->snapshot;
    // The placement is recorded for the display's present resolution; entries for other
    // resolutions are not touched.
    configuration.placements.insert_or_assign(
        ResolutionKey(snapshot.frame.size.width, snapshot.frame.size.height, snapshot.scale), chosen.placement);
}

PaletteConfiguration PaletteCreation::presetConfiguration(std::string_view name, const Uuid& displayRecordID,
                                                          const PalettePreset& preset) const {
    PaletteConfiguration configuration = PaletteConfiguration::makeNew(name, displayRecordID);
    preset.configurationChanges(configuration);
    // The preset's changes bring in the items, so their paths can be located no earlier than this.
    locateOnThisHost(configuration.items.edit());
    return configuration;
}

void PaletteCreation::locateOnThisHost(std::vector<PaletteItem>& items) const {
    for (PaletteItem& item : items) {
        if (item.isFileSystemItem() && !item.path.empty()) {
            // An empty answer means no location was found, and the item then keeps its original
            // path instead of losing it.
            if (std::string located = systemPath(item.path); !located.empty()) {
                item.path = std::move(located);
            }
        }
    }
}

PaletteConfiguration PaletteCreation::makePaletteFromPreset(std::string_view name, const Uuid& displayRecordID,
                                                            const PalettePreset& preset,
                                                            const std::vector<PreferredPaletteLocation>& candidates) {
    PaletteConfiguration configuration = presetConfiguration(name, displayRecordID, preset);
    applyMinimizedWindowDefaults(configuration, preset.id, displayRecordID);
    const double tileSize = estimatedDockIconSize(64);
    // The provider works from this copy, taken before the preset's look is applied. It may be
    // called several times during placement, and each call must start from the same base instead
    // of building on the previous result.
    const PaletteAppearance base = configuration.appearance;
    const EdgeAppearanceProvider appearance = [&](PaletteEdge) { return preset.appearance(base, tileSize); };
    // place returns early when the display is not attached, so the preset's look is applied here
    // as well.
    configuration.appearance = appearance(configuration.edge);
    place(configuration, displayRecordID, candidates, appearance);
    // The preset that replaces the Dock requests a reservation for every attached display, not
    // just the one the palette is created on. Other presets request none.
    const std::set<Uuid> reservations =
        preset.id == PalettePreset::ID::dockReplaceMacOSDock ? attachedDisplayRecordIDs() : std::set<Uuid>{};
    store_.addPalette(configuration, displayDirectory_.record(displayRecordID), reservations);
    return configuration;
}

PaletteConfiguration PaletteCreation::makeNewPalette(std::string_view name, const Uuid& displayRecordID,
                                                     const PalettePreset& preset) {
    const bool replacesMacOSDock = preset.id == PalettePreset::ID::dockReplaceMacOSDock;
    if (preset.id == PalettePreset::ID::dockCopyFromMacOS || replacesMacOSDock) {
        // The import hook is optional. Without a hook or a result, both Dock presets continue
        // below as plain presets, and the global Dock settings stay unchanged.
        std::optional<ZelmarVekDockImport> dockImport =
            dockImportForNewPalette ? dockImportForNewPalette() : std::nullopt;
        if (dockImport) {
            locateOnThisHost(dockImport->applications);
            locateOnThisHost(dockImport->otherItems);
            // The imported tile size serves as the fallback and does not override the measured
            // Dock. With no usable gap on screen, an import of 48 gives 48, and an import without
            // a size gives 64.
            const double tileSize = estimatedDockIconSize(dockImport->tileSize.value_or(64));
            return makePaletteFromDockImport(name, displayRecordID, *dockImport, tileSize, replacesMacOSDock);
        }
    }
    return makePaletteFromPreset(name, displayRecordID, preset, {preset.preferredLocation});
}

PaletteConfiguration PaletteCreation::makePaletteFromTemplate(std::string_view name, const Uuid& displayRecordID,
                                                              const PaletteTemplate& paletteTemplate) {
    // Dock-style materials are allowed here, so the template's material stays as it is.
    PaletteConfiguration configuration = client_.get()->prepareMinimizedWindowsForNewPalette(
        paletteTemplate.settings.decoded()->makeConfiguration(name, displayRecordID));
    const PaletteAppearance own = configuration.appearance;
    // There is no preferred location to offer, so the candidate list is empty. The template keeps
    // its own appearance on whichever edge is chosen.
    place(configuration, displayRecordID, {}, [&](PaletteEdge) { return own; });
    store_.addPalette(configuration, std::nullopt, {});
    // Only customizations of items the store really took are kept.
    const std::optional<PaletteConfiguration> stored = store_.palette(configuration.id);
    // If the store did not take the palette, its customizations have nothing to belong to, so none
    // are written.
    if (!stored) {
        return configuration;
    }
    std::set<Uuid> storedItems;
    for (const PaletteItem& item : stored->items) {
        storedItems.insert(item.id);
    }
    std::vector<ItemCustomization> customizations = store_.itemCustomizations();
    bool changed = false;
    for (ItemCustomization& customization : paletteTemplate.customizationsForPalette(configuration)) {
        const ItemCustomizationTarget& target = customization.target;
        // Kept are customizations aimed at an item of this very palette that is in the store.
        // Other kinds of target, and items the store dropped, are skipped.
        if (target.kind() != ItemCustomizationTarget::Kind::paletteItem || target.paletteID() != stored->id ||
            !storedItems.contains(target.itemID())) {
            continue;
        }
        // An existing entry for the same target is removed first, so the new one replaces it
        // instead of standing beside it. target refers into customization, so this has to happen
        // before the move on the next line.
        std::erase_if(customizations, [&](const ItemCustomization& existing) { return existing.target == target; });
        customizations.push_back(std::move(customization));
        changed = true;
    }
    if (changed) {
        store_.setItemCustomizations(std::move(customizations));
        // The setter only replaces the domain in memory; marked, it is written with the palette.
        store_.markDirty({ZelmarStore::Domain::itemCustomizations});
    }
    return configuration;
}

PaletteConfiguration PaletteCreation::makePaletteFromDockImport(std::string_view name, const Uuid& displayRecordID,
                                                                const ZelmarVekDockImport& dockImport,
                                                                double dockTileSize, bool replacesMacOSDock) {
    const PalettePreset& preset =
        replacesMacOSDock ? PalettePreset::dockReplaceMacOSDock() : PalettePreset::dockCopyFromMacOS();
    PaletteConfiguration configuration = dockImport.mergeItems(presetConfiguration(name, displayRecordID, preset));
    applyMinimizedWindowDefaults(configuration, preset.id, displayRecordID);
    const PaletteAppearance base = configuration.appearance;
    const EdgeAppearanceProvider appearance = [&](PaletteEdge) { return preset.appearance(base, dockTileSize); };
    // A copy leaves the macOS Dock in place, so the palette goes through the normal choice of
    // location, with the Dock's position as the one candidate, and requests no reservations.
    if (!replacesMacOSDock) {
        configuration.appearance = appearance(configuration.edge);
        place(configuration, displayRecordID, {dockImport.location}, appearance);
        store_.addPalette(configuration, std::nullopt, {});
        return configuration;
    }

    // The replacement takes over the Dock's edge directly. Other palettes on the display are not
    // consulted, unlike in place.
    configuration.edge = dockImport.location.edge;
    configuration.appearance = appearance(configuration.edge);
    const std::optional<DisplayDirectory::AttachedDisplay> display = displayDirectory_.attachedDisplay(displayRecordID);
    if (display) {
        const PaletteMetrics metrics = configurationMetrics(configuration);
        // The anchor is turned into an offset along the edge using the metrics of the merged
        // items, so the edge and appearance must be final by now.
        const double offset =
            resolveAnchoredOffset(dockImport.location.anchor, std::nullopt, 0,
                                  edgeLength(display->snapshot, configuration.edge), EdgeCornerExclusions{}, metrics);
        PalettePlacement placement;
        placement.anchor = dockImport.location.anchor;
        placement.offset = std::isfinite(offset) ? offset : 0;
        const DisplaySnapshot& snapshot = display->snapshot;
        configuration.placements.insert_or_assign(
            ResolutionKey(snapshot.frame.size.width, snapshot.frame.size.height, snapshot.scale), placement);
    }
    // Read before adding, since afterwards a palette that was there all along could not be told
    // from one just stored.
    const bool wasStored = store_.palette(configuration.id).has_value();
    store_.addPalette(configuration, std::nullopt, attachedDisplayRecordIDs());
    // The palette is flushed before the Dock settings are touched, so the replacement is handed to
    // storage ahead of the change that hides the Dock.
    store_.flushPendingWrites();
    if (!display) {
        Loggers::dock.error("Could not place replacement Dock palette %{public}s on display %{public}s because it is "
                            "not attached. Saved the palette without changing existing reservation requests or global "
                            "Dock hiding and delay settings.",
                            configuration.id.uuidString(), displayRecordID.uuidString());
        return configuration;
    }
    // Hiding the Dock without its replacement in the store would leave the user with neither.
    if (wasStored || !store_.palette(configuration.id)) {
        Loggers::dock.error("Replacement Dock palette %{public}s was not stored; left global Dock hiding and delay "
                            "settings unchanged.",
                            configuration.id.uuidString());
        return configuration;
    }
    // The settings are replaced as a whole, so the change starts from the current ones and keeps
    // the other global choices. The second flush writes them without waiting for a later save.
    GlobalSettings global = store_.global();
    global.hideMacOSDock = true;
    global.overrideMacOSDockAutoHideDelay = true;
    global.macOSDockAutoHideDelay = 999;
    store_.setGlobal(std::move(global));
    store_.flushPendingWrites();
    return configuration;
}

} // namespace zelmar
