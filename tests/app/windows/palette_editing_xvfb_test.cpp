// The program on a real X server (Xvfb), its first-launch palette shown in edit mode with a Done
// button. The X server's own pointer acts as the user: a click on Done ends edit mode, after which
// the palette magnifies under the pointer and a click on an application item launches it. Skipped
// on the offscreen platform; ctest runs it under xvfb-run beside a compositing manager (see
// tests/CMakeLists.txt).

#include "support/app/palette_program_xvfb_fixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

using PaletteEditingXvfbTest = PaletteProgramXvfbTest;

// The X server's windows on its root, bottom to top.
std::vector<xcb_window_t> stackingOrder() {
    xcb_connection_t* connection = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const xcb_window_t rootWindow = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, rootWindow), nullptr), &std::free);
    if (!tree) {
        return {};
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

// The program's shown windows that the X server stacks above `menu`.
std::vector<QString> windowsAbove(const QWidget& menu) {
    const std::vector<xcb_window_t> order = stackingOrder();
    const auto place = [&](const QWidget& widget) {
        return std::find(order.begin(), order.end(), static_cast<xcb_window_t>(widget.winId())) - order.begin();
    };
    std::vector<QString> above;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != &menu && widget->isVisible() && widget->windowType() != Qt::Popup &&
            place(*widget) < static_cast<std::ptrdiff_t>(order.size()) && place(*widget) > place(menu)) {
            above.push_back(QString::fromLatin1(widget->metaObject()->className()) + " " + widget->windowTitle());
        }
    }
    return above;
}

// An item's menu on the first-launch palette stands above the palette's Done button and tip, also
// after the palette ordered them front while the menu was open.
TEST_F(PaletteEditingXvfbTest, AnItemsMenuStandsAboveTheDoneButtonAndTheTip) {
    ASSERT_NO_FATAL_FAILURE(showPalette());
    const std::shared_ptr<PaletteModel> model = window->model();
    ASSERT_TRUE(runUntil([&] { return model->isEditing() && !root->isAnimating() && cellFrames(*root).size() == 4; }));
    const Rect music = cellFrames(*root)[1];
    movePointerTo(Point(music.midX(), music.midY()));
    ASSERT_TRUE(runUntil([&] { return window->doneButton().visibleFrame().has_value(); })) << "no Done button";

    std::vector<QString> above;
    ASSERT_TRUE(withContextMenu([&](QMenu& menu) {
        // The palette's passes run while the menu is tracked.
        (void)runProgramUntil(
            clock, [] { return false; }, 20ms, 25);
        (void)test_support::grabSettledScreen("item_menu_over_done_button.png");
        above = windowsAbove(menu);
        menu.close();
    })) << "no menu opens";
    EXPECT_TRUE(above.empty()) << "stacked above the menu: "
                               << QStringList(above.begin(), above.end()).join(", ").toStdString();
}

// The first-launch palette's welcome bubble, as the user sees it: a shown window that says so.
bool welcomeBubbleIsShown() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        QList<QWidget*> contents = widget->findChildren<QWidget*>();
        contents.append(widget);
        for (QWidget* content : contents) {
            if (widget->isVisible() && content->accessibleName().startsWith("Welcome to ")) {
                return true;
            }
        }
    }
    return false;
}

// A click on the first-launch palette hides its welcome bubble (and brings the editor), the next
// click shows it again.
TEST_F(PaletteEditingXvfbTest, AClickOnTheFirstLaunchPaletteHidesTheWelcomeBubbleAndTheNextShowsIt) {
    ASSERT_NO_FATAL_FAILURE(showPalette());
    const std::shared_ptr<PaletteModel> model = window->model();
    ASSERT_TRUE(runUntil([&] {
        return model->isEditing() && !root->isAnimating() && cellFrames(*root).size() == seededPalette.items.size();
    }));
    ASSERT_TRUE(runUntil(welcomeBubbleIsShown)) << "the first launch shows no welcome bubble";
    const Rect music = cellFrames(*root)[1];
    for (const bool shown : {false, true, false}) {
        SCOPED_TRACE(shown ? "shown again" : "hidden");
        movePointerTo(Point(music.midX(), music.midY()));
        pointer->press();
        pointer->release();
        ASSERT_TRUE(runUntil([&] { return model->requests().showsFirstLaunchPopover() == shown; }));
        EXPECT_TRUE(runUntil([&] { return welcomeBubbleIsShown() == shown; }));
        // The editor the first click brings comes to rest: nothing else moves before the next click.
        settle();
        EXPECT_EQ(welcomeBubbleIsShown(), shown);
    }
    EXPECT_TRUE(model->isEditing());
}

TEST_F(PaletteEditingXvfbTest, DoneEndsTheFirstLaunchEditModeAndTheItemsLaunchAgain) {
    ASSERT_NO_FATAL_FAILURE(showPalette());
    const std::shared_ptr<PaletteModel> model = window->model();
    const std::size_t count = seededPalette.items.size();
    ASSERT_TRUE(runUntil([&] {
        return model->isEditing() && !root->isAnimating() && cellFrames(*root).size() == count;
    })) << "the first launch shows the palette in edit mode";

    // The Done button shows while the pointer is over the palette.
    const Rect music = cellFrames(*root)[1];
    movePointerTo(Point(music.midX(), music.midY()));
    ASSERT_TRUE(runUntil([&] { return window->doneButton().visibleFrame().has_value(); })) << "no Done button";
    const Rect done = *window->doneButton().buttonFrame();
    movePointerTo(Point(done.midX(), done.midY()));
    ASSERT_TRUE(runUntil([&] { return window->doneButton().visibleFrame().has_value(); }));
    test_support::grabSettledScreen("done_editing_button.png");
    pointer->press();
    pointer->release();
    ASSERT_TRUE(runUntil([&] { return !model->isEditing(); })) << "Done leaves the palette in edit mode";
    EXPECT_TRUE(runUntil([&] { return !window->doneButton().visibleFrame(); })) << "the Done button stays";

    // Out of edit mode the palette magnifies under the pointer, and a click launches Notes.
    ASSERT_TRUE(runUntilStill([&] { return !root->isAnimating() && iconFrames(*root).size() == count; }));
    ASSERT_NO_FATAL_FAILURE(restPointerOnIcon(0)) << "on Notes";
    platform::sim::World& world = program->appHost()->world();
    ASSERT_EQ(world.apps().process("com.example.Notes"), nullptr);
    pointer->press();
    pointer->release();
    EXPECT_TRUE(runUntil([&] { return world.apps().process("com.example.Notes") != nullptr; }, 0ms))
        << "the click does not launch the application";
}

// Dragged in edit mode, the palette shows its Done button again at once: the button that was kept out
// of the way while the drag ran comes back with the drag's end, not only with the next click
// elsewhere. Taken to another edge, or there and back to where it began, which stores nothing new.
TEST_F(PaletteEditingXvfbTest, TheDoneButtonComesBackOnceThePaletteIsDragged) {
    ASSERT_NO_FATAL_FAILURE(showPalette());
    const std::shared_ptr<PaletteModel> model = window->model();
    ASSERT_TRUE(runUntil([&] { return model->isEditing() && !root->isAnimating() && cellFrames(*root).size() == 4; }));
    ASSERT_EQ(model->configuration().edge, PaletteEdge::bottom);
    ASSERT_NO_FATAL_FAILURE(restPointerOnCell(1));
    ASSERT_TRUE(runUntil([&] { return window->doneButton().visibleFrame().has_value(); })) << "no Done button";
    // Its window shown where the program puts it.
    const auto doneButtonShown = [&] {
        const std::optional<Rect> frame = window->doneButton().visibleFrame();
        if (!frame) {
            return false;
        }
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(), [&](const QWidget* widget) {
            return widget->isVisible() && widget->geometry() == platform::qt::qtRectFromAppKit(*frame);
        });
    };

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint top(screen.center().x(), screen.top() + 60);
    ASSERT_NO_FATAL_FAILURE(shiftDragPaletteTo(top));
    ASSERT_TRUE(runUntil([&] { return model->configuration().edge == PaletteEdge::top && !root->isAnimating(); }))
        << "the drag does not take the palette to the top edge";
    EXPECT_TRUE(runUntil(doneButtonShown)) << "the Done button stays hidden after the drag to the top edge";
    (void)test_support::grabSettledScreen("done_button_after_drag_to_top.png");

    ASSERT_NO_FATAL_FAILURE(restPointerOnCell(1));
    const Rect atTop = window->panel().window().frame();
    const test_support::XTestPointer::Position grabbed = pointer->position();
    ASSERT_NO_FATAL_FAILURE(
        shiftDragPaletteThrough({QPoint(grabbed.x + 200, grabbed.y), QPoint(grabbed.x, grabbed.y)}));
    ASSERT_TRUE(runUntil([&] { return !root->isAnimating() && window->panel().window().frame() == atTop; }))
        << "the drag there and back does not leave the palette where it was";
    EXPECT_TRUE(runUntil(doneButtonShown)) << "the Done button stays hidden after the drag there and back";
    ASSERT_TRUE(model->isEditing());
}

} // namespace
} // namespace zelmar::app
