/*
 * Turns pointer motion from two monitors into single enter, exit and drag-enter callbacks. Both
 * monitors feed handlePointer, which compares the ghost's frame with the remembered inside_ state
 * and reports only when that flips.
 */
#include "palette/window/ghost/palette_ghost_view.h"

namespace zelmar {

namespace {

using platform::EventType;

constexpr platform::EventMask kMotion = platform::eventMask(
    {EventType::mouseMoved, EventType::leftMouseDragged, EventType::rightMouseDragged, EventType::otherMouseDragged});

} // namespace

std::shared_ptr<PaletteGhostView> PaletteGhostView::create(const platform::OwnWindow& window,
                                                           platform::PointerInput& pointer) {
    auto view = std::shared_ptr<PaletteGhostView>(new PaletteGhostView(window, pointer));
    // Installed after construction because weak_from_this is empty until a shared_ptr owns the
    // view.
    view->install();
    return view;
}

PaletteGhostView::~PaletteGhostView() {
    for (const auto& token : {localMonitor_, globalMonitor_}) {
        if (token) {
            pointer_.removeMonitor(*token);
        }
    }
}

void PaletteGhostView::install() {
    localMonitor_ = pointer_.addLocalMonitor(
        kMotion,
        [weakView = weak_from_this()](const platform::InputEvent& event) -> std::optional<platform::InputEvent> {
            if (const auto self = weakView.lock()) {
                self->handlePointer(event);
            }
            return event;
        });
    globalMonitor_ =
        pointer_.addGlobalMonitor(kMotion, [weakView = weak_from_this()](const platform::InputEvent& event) {
            if (const auto self = weakView.lock()) {
                self->handlePointer(event);
            }
        });
}

void PaletteGhostView::handlePointer(const platform::InputEvent& event) {
    // A hidden window counts as outside, so hiding the ghost under the pointer reports an exit at
    // the next motion.
    const bool inside = window_.isVisible() && window_.frame().contains(event.location);
    if (inside == inside_) {
        return;
    }
    // Set for drags as well: releasing the button over the ghost brings no onPointerEntered until
    // the pointer has left and returned.
    inside_ = inside;
    if (!inside) {
        if (onPointerExited) {
            onPointerExited(event.location);
        }
        return;
    }
    // A dragged event arriving with no button pressed any more is treated as a plain entry.
    const bool dragging = event.type != EventType::mouseMoved && pointer_.pressedMouseButtons() != 0;
    if (dragging) {
        if (onDragEntered) {
            onDragEntered();
        }
        return;
    }
    if (onPointerEntered) {
        onPointerEntered(event.location, event.modifierFlags.contains(platform::ModifierFlags::shift));
    }
}

} // namespace zelmar
