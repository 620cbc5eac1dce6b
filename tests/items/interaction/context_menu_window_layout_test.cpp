// The context menu's window is moved to the preferred place only when every check passes, and
// otherwise stays at the safe position, visible, with the reason logged.

#include "items/interaction/context_menu_window_layout.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zelmar {
namespace {

// With these defaults every check passes: the window is hidden, opaque, as tall as its menu and
// not clipped. A test case spoils one of them.
struct FakeMenuWindow : MenuWindowAccess {
    bool visible = false;
    double opacity = 1;
    Rect rect{100, 10, 200, 300};
    Size size{200, 300};
    // An empty value means that the clipping could not be found out, which the layout treats
    // differently from false.
    std::optional<bool> clipped = false;
    bool rejectsFrames = false;
    int frameChanges = 0;

    bool isVisible() const override { return visible; }
    double alpha() const override { return opacity; }
    void setAlpha(double value) override { opacity = value; }
    Rect frame() const override { return rect; }
    void setFrame(const Rect& value) override {
        ++frameChanges;
        // Only the first frame is shifted, by one point. The second call, which restores the safe
        // position, is taken as given, so a test can see the window return to where it was.
        rect = rejectsFrames && frameChanges == 1 ? value.offsetBy(1, 0) : value;
    }
    Size menuSize() const override { return size; }
    std::optional<bool> documentIsClipped(Size) const override { return clipped; }
};

class ContextMenuWindowLayoutTest : public ::testing::Test {
protected:
    // Popped up at y 10, preferred 6 points lower, inside a screen from y 0.
    void open(double preferredY = 4, Rect bounds = Rect{0, 0, 1000, 800}) {
        // The window moves by the difference between the two points, not to the preferred point
        // itself: 4 - 10 is -6, so a frame at y 10 goes to y 4.
        layout.placement = ZelmarVekContextMenuWindowLayout::Placement{{150, preferredY}, {150, 10}, bounds};
        // The lambda reads the member when it is called, so a test can replace window before it
        // opens the next menu.
        layout.gateMenuWindow([this] { return window; });
    }

    // Declared before the layout that is built on it, so it is destroyed after it.
    ManualExecutor executor;
    ZelmarVekContextMenuWindowLayout layout{executor};
    std::shared_ptr<FakeMenuWindow> window = std::make_shared<FakeMenuWindow>();
    LogCapture log;
};

TEST_F(ContextMenuWindowLayoutTest, AFittingMenuIsHiddenUntilItMovesAndThenShownOnce) {
    open();
    EXPECT_EQ(window->opacity, 0) << "hidden until the first tracking pass";
    executor.runUntilIdle();
    EXPECT_EQ(window->rect, (Rect{100, 4, 200, 300}));
    EXPECT_EQ(window->opacity, 1);
    EXPECT_TRUE(log.messages("windows").empty());

    // The first opening moved the frame to y 4, so it is put back to the popup position before the
    // second one. The shift of 0 - 10 then brings it to y 0, exactly on the edge of the bounds,
    // which still fits.
    window->rect = Rect{100, 10, 200, 300};
    open(0); // shares the bottom edge with the bounds
    executor.runUntilIdle();
    EXPECT_EQ(window->rect.minY(), 0);
}

TEST_F(ContextMenuWindowLayoutTest, EveryDoubtLeavesTheMenuVisibleAtTheSafePosition) {
    struct Case {
        const char* name;
        std::function<void(FakeMenuWindow&)> arrange;
        double preferredY;
        std::string message;
        int frameChanges;
    };
    // "same place" prefers y 10, so there is nothing to move or log. "scrolling" has a menu of
    // height 400 in a frame of 300. "beyond bounds" would put the frame half a point outside the
    // screen. "rejected" changes the frame twice, once for the attempt and once to restore it.
    const std::vector<Case> cases{
        {"same place", {}, 10, "", 0},
        {"visible", [](FakeMenuWindow& w) { w.visible = true; }, 4,
         "Using safe palette menu position because the native window is already visible", 0},
        {"no opacity", [](FakeMenuWindow& w) { w.opacity = NAN; }, 4,
         "Cannot gate native palette menu with initial opacity nan. Retaining native safe presentation", 0},
        {"scrolling", [](FakeMenuWindow& w) { w.size.height = 400; }, 4,
         "Retaining native palette menu scrolling at its safe position", 0},
        {"clipped", [](FakeMenuWindow& w) { w.clipped = true; }, 4,
         "Retaining native palette menu scrolling at its safe position", 0},
        {"unknown document", [](FakeMenuWindow& w) { w.clipped.reset(); }, 4,
         "Cannot verify native palette menu document visibility before presentation. Retaining safe position", 0},
        {"beyond bounds",
         {},
         -0.5,
         "Retaining safe palette menu position because the complete native frame does not fit beside the palette",
         0},
        {"rejected", [](FakeMenuWindow& w) { w.rejectsFrames = true; }, 4,
         "Native palette menu rejected preferred frame {{100, 4}, {200, 300}}, received {{101, 4}, {200, 300}}. "
         "Restoring safe position",
         2},
    };
    for (const Case& c : cases) {
        // A new window for each case keeps changed properties and the frame counter from leaking
        // into the next one.
        window = std::make_shared<FakeMenuWindow>();
        if (c.arrange) {
            c.arrange(*window);
        }
        // Taken after arrange, so the window must end with the opacity it had before the layout
        // touched it. NaN is unequal to itself, which is why the check below accepts it
        // separately.
        const double opacity = window->opacity;
        const LogCapture caseLog;
        open(c.preferredY);
        executor.runUntilIdle();
        const std::vector<std::string> messages = caseLog.messages("windows");
        EXPECT_EQ(messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
            << c.name;
        EXPECT_EQ(window->frameChanges, c.frameChanges) << c.name;
        EXPECT_EQ(window->rect, (Rect{100, 10, 200, 300})) << c.name;
        EXPECT_TRUE(window->opacity == opacity || std::isnan(opacity)) << c.name;
    }
}

TEST_F(ContextMenuWindowLayoutTest, AMenuClosedBeforeTheCheckIsRestoredAndNeverMoved) {
    open();
    // Closes the menu while the check is still waiting in the executor. The check must then do
    // nothing, and the opacity has to come back without it.
    layout.reset();
    executor.runUntilIdle();
    EXPECT_EQ(window->opacity, 1);
    EXPECT_EQ(window->frameChanges, 0);

    open();
    // Gating again without a new placement also undoes the first gating: the window is visible
    // again and the first opening's check no longer moves it.
    layout.gateMenuWindow([this] { return window; }); // the placement served the first opening
    executor.runUntilIdle();
    EXPECT_EQ(window->opacity, 1);
    EXPECT_EQ(window->frameChanges, 0);

    {
        // Destroyed at the end of the block with its check still queued. The executor runs only
        // afterwards, so the queued work must cope with a layout that no longer exists.
        ZelmarVekContextMenuWindowLayout gated{executor};
        gated.placement = ZelmarVekContextMenuWindowLayout::Placement{{150, 4}, {150, 10}, Rect{0, 0, 1000, 800}};
        gated.gateMenuWindow([this] { return window; });
        EXPECT_EQ(window->opacity, 0);
    }
    EXPECT_EQ(window->opacity, 1) << "a destroyed layout leaves no window transparent";
    executor.runUntilIdle();
    EXPECT_EQ(window->frameChanges, 0);
}

TEST_F(ContextMenuWindowLayoutTest, AnUnreachableWindowFallsBack) {
    layout.placement = ZelmarVekContextMenuWindowLayout::Placement{{150, 4}, {150, 10}, Rect{0, 0, 1000, 800}};
    // A null window is handled inside the call: the message is logged before the executor has run,
    // and nothing stays gated.
    layout.gateMenuWindow([] { return std::shared_ptr<MenuWindowAccess>(); });
    EXPECT_EQ(log.messages("windows"),
              std::vector<std::string>{"Using safe palette menu position because native window access failed"});
    EXPECT_FALSE(layout.isGated());
}

} // namespace
} // namespace zelmar
