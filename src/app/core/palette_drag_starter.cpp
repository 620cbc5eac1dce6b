/*
 * Turns a drag gesture on a palette cell into a drag session. beginDrag gathers the context, the
 * cell's screen frame, the window scale and an input event, then picks the drag source by the kind
 * of drag. Without a context, a cell frame or an image renderer it returns before any source is
 * made. The palette and the central model are stored weakly and locked for each gesture. The cell
 * callbacks must be set before a drag can start, and the strip geometry before a position drag can
 * report positions.
 */
#include "app/core/palette_drag_starter.h"

#include "central/zelmar_model.h"
#include "dragdrop/session/zelmar_pasteboard.h"
#include "dragdrop/sources/directory_drag_source.h"
#include "foundation/async/spawn.h"
#include "palette/item_views/strip/application_position_drags.h"
#include "palette_model/palette_model.h"

namespace zelmar::app {

// Locks the weak palette and model anew for each gesture, so the context holds them strongly for
// as long as a drag source keeps it. A missing palette, model or host gives none, and beginDrag
// stops there.
std::optional<PaletteDragSourceContext> PaletteDragStarter::context() const {
    std::shared_ptr<PaletteModel> palette = inputs_.palette.lock();
    std::shared_ptr<ZelmarModel> app = inputs_.appModel.lock();
    if (!palette || !app || !inputs_.host) {
        return std::nullopt;
    }
    PaletteDragSourceContext context;
    context.palette = std::move(palette);
    context.appModel = std::move(app);
    context.dropState = inputs_.dropState;
    context.paletteFrame = inputs_.paletteFrame;
    context.registry = inputs_.registry;
    context.cursor = inputs_.cursor;
    // Borrowed from the host and possibly null: the host itself was checked above, these two
    // members were not. Code using them tests them first.
    context.sessions = inputs_.host->dragSessions.get();
    context.pointer = inputs_.host->pointerInput.get();
    context.renderBadge = inputs_.renderBadge;
    return context;
}

// Dereferences the host without a check, so beginDrag calls it after context() has succeeded.
platform::InputEvent PaletteDragStarter::startingEvent() const {
    const platform::PointerInput* pointer = inputs_.host->pointerInput.get();
    if (std::optional<platform::InputEvent> current = pointer ? pointer->currentEvent() : std::nullopt) {
        return *current;
    }
    // With no current event, a left-button drag is made up at the pointer's location, or at the
    // default point without pointer input. Both location fields get the same point; no window
    // offset is applied.
    platform::InputEvent event;
    event.type = platform::EventType::leftMouseDragged;
    event.location = pointer ? pointer->mouseLocation() : Point{};
    event.locationInWindow = event.location;
    return event;
}

void PaletteDragStarter::beginDirectoryDrag(const PaletteDragSourceContext& source, const PalettePresentationItem& cell,
                                            const platform::InputEvent& event, const PaletteDragImage& image) {
    // The edit state and the modifiers of the starting event decide whether the cell gives a
    // folder at all; no URL means no session.
    const std::optional<Url> url =
        DirectoryDragSource::draggedDirectoryURL(cell, source.palette->isEditing(), event.modifierFlags.rawValue);
    if (!url || !source.sessions) {
        return;
    }
    DirectoryDragSource::Inputs inputs;
    // A cell without a resolved item counts as no volume.
    const ResolvedItem* resolved = cell.resolvedItem();
    inputs.isVolume = resolved && resolved->item->kind == PaletteItemKind::volume;
    // The lease moves into the drag source with the other inputs, so it does not end when this
    // method returns.
    inputs.accessLease = SecurityScopedResourceAccessLease::make(source.appModel->router().access, *url);
    // The moved folder is somewhere else now: every palette that shows something at its old path,
    // this one or another, looks for it again.
    inputs.onMove = [app = std::weak_ptr<ZelmarModel>(source.appModel), path = url->path()] {
        // The source can outlive the central model; a move reported after that refreshes nothing.
        // The path was copied because the URL is local to this method.
        if (const std::shared_ptr<ZelmarModel> alive = app.lock()) {
            spawn(alive->mainExecutor(), alive->refreshItemsAtPath(path));
        }
    };
    // Asked again at each call, so keys pressed or released during the drag count, unlike those
    // fixed in the starting event. Without pointer input it reports no modifiers.
    inputs.currentModifierFlags = [pointer = source.pointer] {
        return pointer ? pointer->modifierFlags().rawValue : std::uint64_t{0};
    };
    inputs.registry = source.registry;
    platform::PasteboardItem item;
    (void)item.setString(platform::PasteboardType::fileURL, url->absoluteString());
    // Built once here; the dragging item's callback owns a copy, since `image` is only borrowed
    // for this call.
    const std::vector<platform::DraggingImageComponent> components =
        RemoveBadgeController::imageComponents(image.image, image.name, std::nullopt, image.draggingFrame.size);
    platform::DraggingItem dragging{std::move(item), image.draggingFrame, [components] { return components; }};
    if (source.cursor) {
        source.cursor->restoreCursor();
    }
    (void)source.sessions->beginDraggingSession({std::move(dragging)}, event,
                                                std::make_shared<DirectoryDragSource>(std::move(inputs)));
}

void PaletteDragStarter::beginApplicationPositionDrag(PaletteDragSourceContext source,
                                                      const PalettePresentationItem& cell, std::string bundleIdentifier,
                                                      const platform::InputEvent& event,
                                                      const PaletteDragImage& image) {
    // Taken while `source` is still whole, because it is moved into the drag source below. The
    // drop state is dereferenced here and must be set.
    const ApplicationPositionDragStart start = applicationPositionDragStart(*source.palette, *source.dropState, cell);
    ApplicationPositionDragSource::Inputs inputs{
        cell, std::move(bundleIdentifier), start.initialPosition, {}, inputs_.renderPositionBadge};
    // Held weakly: a palette gone mid-drag means nothing anywhere.
    inputs.updateAtScreenPoint = [palette = std::weak_ptr<PaletteModel>(source.palette), drop = source.dropState,
                                  frame = inputs_.paletteFrame, geometry = stripGeometry_, id = cell.id,
                                  start](Point screenPoint) -> ApplicationPositionDragUpdate {
        const std::shared_ptr<PaletteModel> alive = palette.lock();
        // Strip geometry and window frame are asked for at each pointer update, so a strip redrawn
        // during the drag is measured as it stands then. If the palette, the geometry or the frame
        // callback is missing, the update is empty.
        const std::optional<StripGeometry> strip = geometry ? geometry() : std::nullopt;
        if (!alive || !strip || !frame) {
            return {};
        }
        return applicationPositionUpdate(*alive, *drop, id, start,
                                         stripContentPoint(frame(), strip->contentOriginInScreen, screenPoint),
                                         strip->metrics);
    };
    auto drag = std::make_shared<ApplicationPositionDragSource>(std::move(source), std::move(inputs));
    (void)drag->beginDrag(event, image);
}

// Runs in a fixed order: context and frame first, since everything after relies on them, then
// scale and event, then the image, and last the source that may take the context over.
void PaletteDragStarter::beginDrag(const PaletteItemDragStart& drag, const PalettePresentationItem& cell) {
    std::optional<PaletteDragSourceContext> source = context();
    // Unset until setCellView is called, and none for a cell without a frame; in both cases the
    // gesture is dropped.
    const std::optional<Rect> frame = cellFrame_ ? cellFrame_(cell.id) : std::nullopt;
    if (!source || !frame || !inputs_.images) {
        return;
    }
    const std::optional<double> scale = windowScale_ ? windowScale_() : std::nullopt;
    const platform::InputEvent event = startingEvent();
    // The cell's icon and name where the cell stands on screen.
    const auto cellImage = [&] {
        // Reads `source` by reference, so this helper must run before the context is moved away.
        // Without an appearance callback the image is drawn for light.
        const ItemCustomizationAppearance appearance =
            inputs_.appearance ? inputs_.appearance() : ItemCustomizationAppearance::light;
        PaletteDragImage image = inputs_.images->makeDragImage(cell, *source->palette, frame->size, scale, appearance);
        // The image's frame comes relative to the cell and is shifted to the cell's place: a frame
        // starting at (-4, 2) for a cell at (300, 40) ends up starting at (296, 42).
        image.draggingFrame = image.draggingFrame.offsetBy(frame->minX(), frame->minY());
        return image;
    };
    // A kind whose further conditions fail matches no other branch and starts nothing, for example
    // a bundle identifier drag while no application list is ready.
    if (drag.kind == PaletteItemDragKind::item) {
        const PaletteDragImage image = cellImage();
        auto itemSource = std::make_shared<ItemDragSource>(*std::move(source), cell, dragBundleIdentifier(cell));
        (void)itemSource->beginDrag(event, image);
    } else if (drag.kind == PaletteItemDragKind::directory) {
        beginDirectoryDrag(*source, cell, event, cellImage());
    } else if (drag.kind == PaletteItemDragKind::bundleIdentifier && inputs_.applicationLists &&
               inputs_.applicationLists->hasReadyDropView() && source->sessions) {
        (void)ApplicationBundleIdentifierDragSource::beginPaletteApplicationDrag(
            *inputs_.applicationLists, drag.bundleIdentifier, cellImage(), event, *source->sessions, source->registry,
            source->cursor);
    } else if (drag.kind == PaletteItemDragKind::applicationPosition && drag.bundleIdentifier) {
        // Drawn into a local before the call: as an argument beside the moved context it could be
        // evaluated after the move.
        const PaletteDragImage image = cellImage();
        beginApplicationPositionDrag(*std::move(source), cell, *drag.bundleIdentifier, event, image);
    } else if (drag.kind == PaletteItemDragKind::divider && cell.pinnedItem()) {
        // Drawn with the metrics and edge the palette has as the drag starts.
        const Image line = views::PaletteDragImageRenderer::drawDividerDragImage(
            source->palette->layoutMetrics(), source->palette->configuration().edge, frame->size, scale.value_or(2));
        // The line image above had to be drawn first, as it reads the palette through the context
        // moved here. An unknown window scale counts as 2 for both the image and the drag.
        auto dividerSource = std::make_shared<DividerDragSource>(*std::move(source), *cell.pinnedItem());
        (void)dividerSource->beginDrag(event, line, *frame, scale.value_or(2));
    }
}

} // namespace zelmar::app
