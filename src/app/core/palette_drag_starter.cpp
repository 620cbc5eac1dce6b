#include "app/core/palette_drag_starter.h"

#include "central/zelmar_model.h"
#include "dragdrop/session/zelmar_pasteboard.h"
#include "layout/geometry/metrics/palette_cell_geometry.h"
#include "palette/model/palette_model.h"

namespace zelmar::app {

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
    context.sessions = inputs_.host->dragSessions.get();
    context.pointer = inputs_.host->pointerInput.get();
    context.renderBadge = inputs_.renderBadge;
    return context;
}

platform::InputEvent PaletteDragStarter::startingEvent() const {
    const platform::PointerInput* pointer = inputs_.host->pointerInput.get();
    if (std::optional<platform::InputEvent> current = pointer ? pointer->currentEvent() : std::nullopt) {
        return *current;
    }
    platform::InputEvent event;
    event.type = platform::EventType::leftMouseDragged;
    event.location = pointer ? pointer->mouseLocation() : Point{};
    event.locationInWindow = event.location;
    return event;
}

void PaletteDragStarter::beginDrag(const PaletteItemDragStart& drag, const PalettePresentationItem& cell) {
    std::optional<PaletteDragSourceContext> source = context();
    const std::optional<Rect> frame = cellFrame_ ? cellFrame_(cell.id) : std::nullopt;
    if (!source || !frame) {
        return;
    }
    const PaletteMetrics metrics = source->palette->layoutMetrics();
    const Rect icon = iconFrame(metrics, frame->width(), frame->height());
    PaletteDragImage image;
    image.draggingFrame = {frame->minX() + icon.minX(), frame->minY() + icon.minY(), icon.width(), icon.height()};
    if (inputs_.icons) {
        image.image = inputs_.icons->resolveIcon(cell, icon.width(), std::nullopt, ItemCustomizationAppearance::light,
                                                 false, false);
    }
    const platform::InputEvent event = startingEvent();
    if (drag.kind == PaletteItemDragKind::item) {
        auto itemSource = std::make_shared<ItemDragSource>(*std::move(source), cell, dragBundleIdentifier(cell));
        (void)itemSource->beginDrag(event, image);
    } else if (drag.kind == PaletteItemDragKind::divider && cell.pinnedItem()) {
        auto dividerSource = std::make_shared<DividerDragSource>(*std::move(source), *cell.pinnedItem());
        (void)dividerSource->beginDrag(event, image.image, *frame, image.scale);
    }
}

} // namespace zelmar::app
