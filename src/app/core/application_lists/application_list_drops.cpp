/*
 * Builds the set of callbacks through which an application list takes part in the palettes' drags.
 * The callbacks hold the palette windows weakly and lock them on each call, so the set may outlive
 * the windows: the notifications then do nothing, and the queries answer null or 0.
 */
#include "app/core/application_lists/application_list_drops.h"

#include "app/core/palette_views.h"
#include "platform/qt/windows/qt_window_stack.h"

#include <QWidget>

namespace zelmar::app {

namespace {

// A shown list in the palettes' table; the list answers for its state, window and visibility at
// once.
class ShownApplicationList final : public ApplicationBundleIdentifierDropView {
public:
    // `takes` is called on every question and so must be set; its answer is not cached here.
    explicit ShownApplicationList(std::function<bool()> takesPaletteApplicationsNow)
        : takes_(std::move(takesPaletteApplicationsNow)) {}

    bool acceptsPaletteAppDrops() const override { return takes_(); }
    bool isEnabled() const override { return true; }
    bool isShownInVisibleWindow() const override { return true; }

private:
    std::function<bool()> takes_;
};

} // namespace

editor::ApplicationDropServices applicationListDrops(const platform::Host& host,
                                                     const std::weak_ptr<PaletteWindowSubgraph>& paletteWindows) {
    editor::ApplicationDropServices drops;
    // Decided once, when the set is built: with the windows already gone, `sessions` stays unset.
    if (!paletteWindows.expired()) {
        drops.sessions = host.dragSessions;
    }
    drops.setTargetingApplicationList = [paletteWindows](bool targeting) {
        if (const std::shared_ptr<PaletteWindowSubgraph> alive = paletteWindows.lock()) {
            alive->views.views().dragSessions().setIsTargetingApplicationList(targeting);
        }
    };
    drops.restoreDragCursor = [paletteWindows] {
        if (const std::shared_ptr<PaletteWindowSubgraph> alive = paletteWindows.lock()) {
            alive->views.views().dragCursor().restoreCursor();
        }
    };
    drops.standAsPaletteTarget = [paletteWindows](std::function<bool()> takes) -> std::shared_ptr<void> {
        const std::shared_ptr<PaletteWindowSubgraph> alive = paletteWindows.lock();
        if (!alive) {
            return nullptr;
        }
        auto shown = std::make_shared<const ShownApplicationList>(std::move(takes));
        alive->views.views().applicationLists().add(shown);
        // The table takes a pointer to const, but a `shared_ptr<void>` cannot be made from one.
        // The cast lifts the const and shares the same ownership, so the returned handle keeps the
        // entry alive.
        return std::const_pointer_cast<ShownApplicationList>(shown);
    };
    drops.windowNumber = [paletteWindows](const QWidget& widget) -> platform::WindowNumber {
        const std::shared_ptr<PaletteWindowSubgraph> alive = paletteWindows.lock();
        const platform::qt::QtWindowStack* stack = alive ? alive->windowStack : nullptr;
        if (!stack) {
            return 0;
        }
        // A sheet is no window of the registry's: it stands in the window it is attached to.
        for (const QWidget* window = widget.window(); window;
             window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
            // Number 0 means not registered, so the walk goes on to the parent's window. A sheet
            // numbered 0 on a window numbered 7 gives 7; a chain without a registered window ends
            // at 0.
            if (const platform::WindowNumber number = stack->numberOf(*window)) {
                return number;
            }
        }
        return 0;
    };
    return drops;
}

} // namespace zelmar::app
