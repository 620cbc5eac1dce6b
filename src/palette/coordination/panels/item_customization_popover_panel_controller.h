#pragma once

// ItemCustomizationPopoverPanelController: the bubble in which a palette item is customized, beside
// the item with its arrow facing it, as a child window above the palette's panel. The session's
// view inside does the editing; this shows, places, keeps it key while the user works in it and
// dismisses it when the user turns elsewhere:
//
// - Showing a new session brings the application forward and makes the bubble key; showing the
//   same one again only re-places it. Hiding keeps the session for the next showing.
// - A click in a palette's window dismisses it, and so does another window of the application
//   becoming key; while the view asks to stay (a file chooser up, an operation running, a failure
//   shown) it stays, and a dismissal wanted while an operation runs waits for its end.
// - Escape dismisses it at once. Clicks in the bubble, or in another application, never do.
// - Dismissing tears the bubble down first, then dismisses the session.
// Every callback holds the controller weakly. Main thread only.

#include "palette/coordination/panels/bubble_placement.h"

#include "items/interaction/item_customization_popover_session.h"
#include "platform/input/pointer_input.h"
#include "platform/windows/own_window.h"
#include "platform/windows/registered_window.h"

#include "foundation/async/executors/executor.h"
#include "foundation/geometry.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class ItemCustomizationPopoverView {
public:
    // Why the popover must stay open.
    struct Deferral {
        bool fileImporterPresented = false;
        bool operationRunning = false;
        bool failureShown = false;

        bool defers() const { return fileImporterPresented || operationRunning || failureShown; }
    };

    virtual ~ItemCustomizationPopoverView() = default;

    virtual platform::OwnWindow& window() = 0;
    virtual void setSession(std::shared_ptr<ItemCustomizationPopoverSession> session) = 0;
    virtual void setArrow(BubbleArrowEdge edge, double offset) = 0;
    virtual void clearContent() = 0;
    // With the arrow and transparent margin.
    virtual Size fittingSize() = 0;
    virtual void makeKeyAndOrderFront() = 0;
    virtual bool isKey() const = 0;
    virtual Deferral deferral() const = 0;

    // Escape or Command-period in the popover.
    std::function<void()> onCancel;
    std::function<void()> onResignKey;
    // The file chooser closed or an operation ended.
    std::function<void()> onTransientPresentationEnded;

    // Hands `session`'s ends of transient presentations on to `onTransientPresentationEnded`; the
    // view unhooks the session when it stops showing it.
    void forwardTransientPresentationEnds(ItemCustomizationPopoverSession& session) {
        session.onTransientPresentationEnded = [this] {
            if (onTransientPresentationEnded) {
                const std::function<void()> ended = onTransientPresentationEnded;
                ended();
            }
        };
    }
};

using ItemCustomizationPopoverViewFactory = std::function<std::unique_ptr<ItemCustomizationPopoverView>()>;

class ItemCustomizationPopoverPanelController
    : public std::enable_shared_from_this<ItemCustomizationPopoverPanelController> {
public:
    struct Services {
        Executor* mainExecutor = nullptr;
        platform::PointerInput* pointerInput = nullptr;
        ItemCustomizationPopoverViewFactory makeView;
        std::function<bool(platform::WindowNumber)> isPaletteWindow;
        // Whether a window of this application is key.
        std::function<bool()> applicationHasKeyWindow;
        std::function<void()> activateApplication;
    };

    static std::shared_ptr<ItemCustomizationPopoverPanelController> create(Services services);
    ~ItemCustomizationPopoverPanelController();
    ItemCustomizationPopoverPanelController(const ItemCustomizationPopoverPanelController&) = delete;
    ItemCustomizationPopoverPanelController& operator=(const ItemCustomizationPopoverPanelController&) = delete;

    void show(const std::shared_ptr<ItemCustomizationPopoverSession>& session, PaletteEdge edge,
              platform::OwnWindow& parent, const Rect& anchor, const Rect& bounds);
    void hide();
    // Forgets the session without dismissing it.
    void tearDown();
    void close();

    // What the monitor and the view deliver.
    void handleMouseDown(const platform::InputEvent& event);
    void scheduleResignKeyCheck();
    void scheduleRestoreKeyCheck();

    const std::shared_ptr<ItemCustomizationPopoverSession>& currentSession() const { return currentSession_; }
    bool hasPendingAutomaticDismissal() const { return hasPendingAutomaticDismissal_; }
    ItemCustomizationPopoverView* view() const { return view_.get(); }
    const std::optional<BubbleArrowEdge>& arrowEdge() const { return arrowEdge_; }
    double arrowOffset() const { return arrowOffset_; }

private:
    explicit ItemCustomizationPopoverPanelController(Services services) : services_(std::move(services)) {}

    void ensurePanel();
    void dismiss();
    void removeMonitor();
    void cancelTasks();
    bool isShowing() const;
    // A dismissal wanted while the view defers it: kept only while an operation runs on its own.
    void deferDismissal(const ItemCustomizationPopoverView::Deferral& deferral);
    void setArrow(BubbleArrowEdge edge, double offset);

    Services services_;
    std::unique_ptr<ItemCustomizationPopoverView> view_;
    platform::OwnWindow* parent_ = nullptr;
    std::shared_ptr<ItemCustomizationPopoverSession> currentSession_;
    std::optional<BubbleArrowEdge> arrowEdge_;
    double arrowOffset_ = 0;
    std::optional<platform::MonitorToken> mouseDownMonitor_;
    bool hasPendingAutomaticDismissal_ = false;
    // Each scheduled check runs only while its number is the latest.
    std::uint64_t resignKeyCheck_ = 0;
    std::uint64_t restoreKeyCheck_ = 0;
};

// The popover in the window registry alone, of a given size, with the deferral a test sets. Like
// the Qt view, it forwards the session's ends of transient presentations while it shows it.
class RegisteredItemCustomizationPopoverView final : public ItemCustomizationPopoverView {
public:
    RegisteredItemCustomizationPopoverView(platform::WindowRegistry& registry, Size size)
        : window_(registry), size_(size) {}
    ~RegisteredItemCustomizationPopoverView() override { setSession(nullptr); }

    platform::OwnWindow& window() override { return window_; }
    void setSession(std::shared_ptr<ItemCustomizationPopoverSession> session) override {
        if (this->session == session) {
            return;
        }
        if (this->session) {
            this->session->onTransientPresentationEnded = nullptr;
        }
        this->session = std::move(session);
        if (this->session) {
            forwardTransientPresentationEnds(*this->session);
        }
    }
    void setArrow(BubbleArrowEdge edge, double offset) override {
        arrowEdge = edge;
        arrowOffset = offset;
    }
    void clearContent() override { setSession(nullptr); }
    Size fittingSize() override { return size_; }
    void makeKeyAndOrderFront() override {
        isKeyWindow = true;
        ++keyRequests;
        window_.orderFront();
    }
    bool isKey() const override { return isKeyWindow; }
    Deferral deferral() const override { return currentDeferral; }

    std::shared_ptr<ItemCustomizationPopoverSession> session;
    std::optional<BubbleArrowEdge> arrowEdge;
    double arrowOffset = 0;
    bool isKeyWindow = false;
    int keyRequests = 0;
    Deferral currentDeferral;

private:
    platform::RegisteredWindow window_;
    Size size_;
};

} // namespace zelmar
