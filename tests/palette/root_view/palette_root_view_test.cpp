/*
 * Drives a palette's root view through painted frames, synthetic mouse events, pointer positions
 * and configuration changes, and checks what it draws, performs, reports and keeps in memory. The
 * fixture builds a model, places its window and makes the view with actions that write into the
 * fixture's own vectors, so a test sends events and then reads what they caused. A frame has to be
 * rendered before a helper can turn a cell into a position, because positions come from the last
 * layout. Tests step time with `advance`, usually between two renders, so that animations and icon
 * loading settle before results are compared.
 */
#include "palette/root_view/palette_root_view.h"

#include "support/palette/palette_view_fixture.h"

#include "layout/geometry/geometry_input_repair.h"

#include "foundation/logging/log_sink.h"
#include "palette/item_views/badges/dock_badge_layout.h"

#include <QAccessible>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace zelmar {
namespace {

using test_support::pinnedItem;

// Menus that open and close at once, reporting what the palette showed while one was open.
class RecordingMenus final : public platform::Menus {
public:
    // Runs a whole menu session inside one call: tracking begins, the delegate hears that the menu
    // will open, `whileOpen` looks at the palette, and tracking ends with no item chosen. The
    // order matters to tests that log it, since `whileOpen` has to run between the start and the
    // end of tracking to see the state the palette shows under an open menu.
    std::shared_ptr<platform::MenuItem> popUp(platform::Menu& menu, Point topLeft) override {
        popUps.push_back(topLeft);
        beginTracking(menu);
        if (platform::MenuDelegate* delegate = menu.delegate()) {
            delegate->menuWillOpen(menu);
        }
        // An empty std::function throws when called, and tests that don't look at the open menu
        // leave this unset.
        if (whileOpen) {
            whileOpen(menu);
        }
        return endTracking(menu, nullptr);
    }
    void cancelTracking(platform::Menu&) override {}
    Size size(platform::Menu&) override { return {200, 100}; }
    Expected<std::shared_ptr<platform::MenuWindow>, platform::MenuWindowFailure>
    menuWindow(const platform::Menu&) override {
        return unexpected(platform::MenuWindowFailure{});
    }
    void performOnFirstTrackingPass(const platform::Menu&, std::function<void()>) override {}

    // The top-left corner asked for at each opening, in order, so its size is also the number of
    // menus opened.
    std::vector<Point> popUps;
    // Called while the menu counts as open. It may refer to a view made after this object, so
    // tests set it once that view exists.
    std::function<void(platform::Menu&)> whileOpen;
};

// A single 1440 by 900 screen whose parameters never change, so menu placement doesn't depend on
// the machine running the test.
class OneScreen final : public platform::Screens {
public:
    std::vector<platform::ScreenInfo> screens() const override {
        platform::ScreenInfo screen;
        screen.displayID = 1;
        screen.frame = Rect(0, 0, 1440, 900);
        // The visible part runs from y 70 to 875, which leaves 70 points free at one end of the
        // screen's height and 25 at the other, and the full width.
        screen.visibleFrame = Rect(0, 70, 1440, 805);
        return {screen};
    }
    Signal<>& screenParametersChanged() override { return changed_; }

private:
    Signal<> changed_;
};

// Adds to the shared palette fixture a two-application palette whose actions are recorded, and
// helpers that aim mouse events at its cells. The helpers work in the view's coordinates, with y
// growing downwards, while the window's frames and the presented centre are in screen coordinates
// with y growing upwards.
class PaletteRootViewTest : public test_support::PaletteViewTest {
protected:
    // Makes a fresh model, placed window and view, and renders once so that `lastLayout()` is
    // there for the position helpers. It replaces `model_`, so a test that needs two views of the
    // same model calls it once and makes the second view itself. Mail is cell 0 with item number
    // 1, Notes is cell 1 with item number 2.
    std::unique_ptr<PaletteRootView> mailAndNotes() {
        model_ = makeViewModel(makePalette({applicationItem(1, "Mail"), applicationItem(2, "Notes")}));
        placeWindow(*model_, Point{400, 60}, 96);
        PaletteRootActions actions;
        // Answering false declines the immediate route, so that a click goes on to the launch
        // request and the primary action recorded below.
        actions.handleImmediateActivation = [](const PalettePresentationItem&, const Uuid&, const Uuid&,
                                               std::uint64_t) { return false; };
        actions.launchFeedbackRequest = [this](const ResolvedItem& item) {
            launched.push_back(item.item->id);
            return primary_action::LaunchRequest();
        };
        actions.performPrimaryAction = [this](const PalettePresentationItem& item, const Uuid&, const Uuid&,
                                              std::uint64_t,
                                              primary_action::LaunchRequest) { performed.push_back(item.id); };
        // Mail alone can be launching, and only while the test holds `launching` at true; Notes
        // stays still throughout.
        actions.items.isLaunching = [this](const PalettePresentationItem& item) {
            return launching.get() && item.id == PalettePresentationItemID::paletteItem(test_support::uuidNumber(1));
        };
        auto view = makeRootView(model_, std::move(actions));
        render(*view);
        return view;
    }

    // Where the window's top-left corner has the strip's layout drawn from (view coordinates).
    QPointF layoutOrigin(PaletteRootView& view) const {
        // Needs a rendered frame: there is no layout to read before the first one.
        const PaletteRenderedLayout& layout = *view.lastLayout();
        const Rect envelope = presentation_->viewport()->envelopeFrame;
        // The layout is centred on the presented centre. Across, with a centre at x 400, an
        // envelope starting at 200 and a layout 300 wide, the origin is 400 - 200 - 150 = 50.
        // Down, the distance is taken from the envelope's top edge, `maxY`, because screen y grows
        // upwards and view y downwards.
        return {view.presentedValues().center.x - envelope.minX() - layout.windowSize.width / 2,
                envelope.maxY() - view.presentedValues().center.y - layout.windowSize.height / 2};
    }

    // A point of the rendered content in the view.
    QPointF contentPoint(PaletteRootView& view, double x, double y) const {
        // Cells are laid out relative to the logical content origin, which lies inside the layout,
        // so both offsets have to be added to reach view coordinates.
        const Point logical = view.lastLayout()->logicalContentOrigin;
        return layoutOrigin(view) + QPointF(logical.x + x, logical.y + y);
    }

    // The centre of cell `index` in the view.
    QPointF cellCentre(PaletteRootView& view, std::size_t index) const {
        // `at` throws for an index past the last cell, which ends the test instead of aiming the
        // event at a meaningless point.
        const Rect& cell = view.lastLayout()->cells.at(index);
        return contentPoint(view, cell.midX(), cell.midY());
    }

    // A press and release just before the first cell, on the palette's end padding.
    void pressFreeSpace(PaletteRootView& view, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {}) {
        const Rect& first = view.lastLayout()->cells.at(0);
        // Two points before the first cell's leading edge is close enough to be inside the palette
        // still, yet belongs to no cell.
        const QPointF at = contentPoint(view, first.minX() - 2, first.midY());
        QMouseEvent press(QEvent::MouseButtonPress, at, view.mapToGlobal(at), button, button, modifiers);
        QCoreApplication::sendEvent(&view, &press);
        // On a release the button that changed is still named, but the set of buttons held is
        // empty, as Qt reports it for a real release.
        QMouseEvent release(QEvent::MouseButtonRelease, at, view.mapToGlobal(at), button, Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(&view, &release);
    }

    // A press and release at the centre of cell `index`, or below it in the margin band.
    void click(PaletteRootView& view, std::size_t index, bool inMargin = false, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The position is worked out once, before the press, so that press and release land on the
        // same point even if the press changes what is drawn.
        QPointF at = cellCentre(view, index);
        if (inMargin) {
            // Keeps the cell's x and moves y to the middle of the band, so the point stays in line
            // with the cell. The band frame is relative to the layout origin, not to the content
            // origin that cells use.
            at.setY(layoutOrigin(view).y() + view.lastLayout()->bandFrame.midY());
        }
        QMouseEvent press(QEvent::MouseButtonPress, at, view.mapToGlobal(at), button, button, modifiers);
        QCoreApplication::sendEvent(&view, &press);
        // Read between the two events, since the release clears the pressed state. With a menu
        // button the menu has already opened and closed inside the press by now.
        pressedDuringClick = view.strip().pressedItemID();
        QMouseEvent release(QEvent::MouseButtonRelease, at, view.mapToGlobal(at), button, Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(&view, &release);
    }

    // The model of the view under test. Tests replace it when they need other items, and change it
    // to reconfigure the view.
    std::shared_ptr<PaletteModel> model_;
    // Whether Mail counts as launching; set by a test, read by the `isLaunching` action.
    Observed<bool> launching{false};
    // The items a launch request was asked for, in order. Kept apart from `performed` so that a
    // test can tell the request from the action that follows it.
    std::vector<Uuid> launched;
    std::vector<PalettePresentationItemID> performed;
    // The cell drawn pressed between the last click's press and release, or none.
    std::optional<PalettePresentationItemID> pressedDuringClick;
};

// One plain click has to leave exactly one performed action. The two menu clicks that follow are
// then judged by the count staying at 1, so an action started by either the right button or the
// Control key would show.
TEST_F(PaletteRootViewTest, APlainClickDrawsItsCellPressedAndMenuClicksPerformNothing) {
    auto view = mailAndNotes();
    click(*view, 1);
    EXPECT_EQ(pressedDuringClick, PalettePresentationItemID::paletteItem(test_support::uuidNumber(2)));
    EXPECT_FALSE(view->strip().pressedItemID()) << "the release ends the pressed state";
    EXPECT_EQ(performed.size(), 1u);
    click(*view, 1, false, Qt::RightButton);
    click(*view, 0, false, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(performed.size(), 1u) << "a secondary press and a Control-click open the menu instead";
    EXPECT_FALSE(view->strip().pressedItemID());
}

// The window server reports a press in the frame the window had when the press was made. While the
// window grows (its drawing envelope for an animation) the press may arrive once the view is laid
// out for the new frame: it lands where its screen position is, on the cell under the pointer, not
// where its position in the old frame would put it.
TEST_F(PaletteRootViewTest, APressReportedInTheWindowsOldFrameReachesTheCellUnderThePointer) {
    auto view = mailAndNotes();
    const PalettePresentationItemID notes = PalettePresentationItemID::paletteItem(test_support::uuidNumber(2));
    const QPointF at = cellCentre(*view, 1);
    // The window was 256 points shorter, its bottom where it is now.
    const QPointF inOldFrame = at - QPointF(0, 256);
    // The two positions disagree on purpose. With the bottom edge fixed, a window 256 points
    // shorter has its top 256 points lower on the screen, so a press at view y 300 was reported at
    // 44. The global position is the true one, and resolving the press from it finds Notes.
    QMouseEvent press(QEvent::MouseButtonPress, inOldFrame, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view.get(), &press);
    EXPECT_EQ(view->strip().pressedItemID(), notes);
    QMouseEvent release(QEvent::MouseButtonRelease, inOldFrame, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        {});
    QCoreApplication::sendEvent(view.get(), &release);
    EXPECT_EQ(performed, std::vector<PalettePresentationItemID>{notes}) << "the click opens Notes";
}

// Follows one menu from the press to its closing through a single log, because the order is what
// counts: the menu is made first, tracking is reported before the menu is looked at, the cell is
// drawn pressed meanwhile, and the closing comes last. The primary action stays unperformed
// throughout.
TEST_F(PaletteRootViewTest, ASecondaryPressOpensTheCellsMenuWithTheCellDrawnPressed) {
    model_ = makeViewModel(makePalette({applicationItem(1, "Mail"), applicationItem(2, "Notes")}));
    placeWindow(*model_, Point{400, 60}, 96);
    std::vector<std::string> log;
    PaletteRootActions actions;
    actions.performPrimaryAction = [this](const PalettePresentationItem& item, const Uuid&, const Uuid&, std::uint64_t,
                                          primary_action::LaunchRequest) { performed.push_back(item.id); };
    actions.items.makeItemMenu = [&](const PalettePresentationItem& item, const Uuid& paletteID, const Uuid&,
                                     std::uint64_t, std::function<void()> customize) {
        // Writes the deviations into the entry itself: a wrong palette identifier adds "elsewhere"
        // and a missing customize callback drops "with customize", so one comparison of the log
        // checks the arguments as well as the order.
        log.push_back("menu for " + item.id.description() + (paletteID == model_->id() ? "" : " elsewhere") +
                      (customize ? " with customize" : ""));
        return std::make_shared<platform::Menu>("Item");
    };
    actions.items.makePaletteMenu = [&](const Uuid& paletteID, const Uuid&) {
        log.push_back(paletteID == model_->id() ? "palette menu" : "palette menu elsewhere");
        return std::make_shared<platform::Menu>("Palette");
    };
    actions.items.reportContextMenuTracking = [&](const Uuid&, const Uuid&, bool isOpen) {
        log.push_back(isOpen ? "tracking" : "closed");
    };
    // Declared before the view, which is given pointers to both, so that they are destroyed after
    // it.
    RecordingMenus menus;
    OneScreen screens;
    // Starts from the fixture's services and swaps in the two doubles; the rest stays as other
    // tests have it.
    PaletteRootViewServices services = this->services();
    services.items.menus = &menus;
    services.items.screens = &screens;
    PaletteRootViewInputs inputs;
    inputs.model = model_;
    inputs.dropState = dropState_;
    inputs.presentation = presentation_;
    inputs.actions = std::move(actions);
    PaletteRootView view(std::move(services), std::move(inputs));
    view.setEnvironment(environment_);
    render(view);
    const PalettePresentationItemID notes = PalettePresentationItemID::paletteItem(test_support::uuidNumber(2));
    // Set once the view exists, since it reads the view's pressed item. It compares with Notes, so
    // another cell being pressed would be logged as "not pressed".
    menus.whileOpen = [&](platform::Menu&) {
        log.push_back(view.strip().pressedItemID() == notes ? "drawn pressed" : "not pressed");
    };

    click(view, 1, false, Qt::RightButton);

    EXPECT_EQ(log, (std::vector<std::string>{"menu for " + notes.description() + " with customize", "tracking",
                                             "drawn pressed", "closed"}));
    EXPECT_EQ(menus.popUps.size(), 1u);
    EXPECT_FALSE(view.strip().pressedItemID()) << "the pressed state ends with the menu";
    EXPECT_TRUE(performed.empty());
    click(view, 0, false, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(menus.popUps.size(), 2u) << "a Control-click opens the menu too";

    // The free space beside the cells opens the palette's own menu, with no cell drawn pressed.
    log.clear();
    // Asks whether any cell is pressed, where the earlier callback asked about Notes alone and
    // would have missed Mail being drawn pressed next to the free space.
    menus.whileOpen = [&](platform::Menu&) {
        log.push_back(view.strip().pressedItemID() ? "drawn pressed" : "not pressed");
    };
    pressFreeSpace(view, Qt::RightButton);
    pressFreeSpace(view, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(log, (std::vector<std::string>{"palette menu", "tracking", "not pressed", "closed", "palette menu",
                                             "tracking", "not pressed", "closed"}));
    log.clear();
    // The log was just cleared, so a single entry from this press, either a menu being made or
    // tracking reported, would fail the check.
    pressFreeSpace(view, Qt::LeftButton);
    EXPECT_TRUE(log.empty()) << "a plain press on the free space opens nothing";
}

// Checks the launch request and the action separately: after the first click both name Notes, and
// nothing else was asked for. The second click goes below Mail, so the band has to pick the cell
// by its x rather than fall back on the one clicked before.
TEST_F(PaletteRootViewTest, AClickOnAnApplicationAsksForItsLaunchAndStartsItsAction) {
    auto view = mailAndNotes();
    click(*view, 1);
    ASSERT_EQ(performed.size(), 1u);
    EXPECT_EQ(performed[0], PalettePresentationItemID::paletteItem(test_support::uuidNumber(2)));
    EXPECT_EQ(launched, std::vector<Uuid>{test_support::uuidNumber(2)});
    click(*view, 0, true);
    ASSERT_EQ(performed.size(), 2u) << "the margin band below an item takes its clicks";
    EXPECT_EQ(performed[1], PalettePresentationItemID::paletteItem(test_support::uuidNumber(1)));
}

// The margin between the cells and the screen edge: a press there in line with a cell, outside the
// cell itself, is that cell's.
TEST_F(PaletteRootViewTest, AClickInTheMarginBesideACellIsThatCells) {
    auto view = mailAndNotes();
    const PaletteRenderedLayout& layout = *view->lastLayout();
    const Rect envelope = presentation_->viewport()->envelopeFrame;
    // The same origin as `layoutOrigin` computes, kept as two numbers because the test also
    // converts back from the view to the content.
    const double originX = view->presentedValues().center.x - envelope.minX() - layout.windowSize.width / 2;
    const double originY = envelope.maxY() - view->presentedValues().center.y - layout.windowSize.height / 2;
    const auto marginBelow = [&](std::size_t index) {
        const Rect& cell = layout.cells.at(index);
        // One point inside the band's far edge, as far from the cells as a click can be while
        // still in the margin.
        return QPointF(originX + layout.logicalContentOrigin.x + cell.midX(), originY + layout.bandFrame.maxY() - 1);
    };
    const auto clickAt = [&](QPointF at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view.get(), &press);
        pressedDuringClick = view->strip().pressedItemID();
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(view.get(), &release);
    };
    const PalettePresentationItemID mail = PalettePresentationItemID::paletteItem(test_support::uuidNumber(1));
    const PalettePresentationItemID notes = PalettePresentationItemID::paletteItem(test_support::uuidNumber(2));
    const QPointF belowNotes = marginBelow(1);
    // Subtracting both origins undoes the conversion from content to view, giving the coordinates
    // the strip expects. Without this check a cell that reached into the margin would let the test
    // pass as an ordinary click on the cell.
    ASSERT_FALSE(view->strip().hasCellAt({belowNotes.x() - (originX + layout.logicalContentOrigin.x),
                                          belowNotes.y() - (originY + layout.logicalContentOrigin.y)}))
        << "the point lies outside the cell itself";
    clickAt(belowNotes);
    EXPECT_EQ(performed, std::vector<PalettePresentationItemID>{notes});
    EXPECT_EQ(pressedDuringClick, notes) << "drawn pressed as a click on the cell would";

    // Mail is clicked second and compared alone, so the result can't be left over from the click
    // below Notes.
    performed.clear();
    clickAt(marginBelow(0));
    EXPECT_EQ(performed, std::vector<PalettePresentationItemID>{mail});
}

// First checks a report at rest, then follows one animated move: nothing may be reported complete
// while it runs, and its revision is reported exactly once when it is over.
TEST_F(PaletteRootViewTest, ReportsWhatItDrewAndTheEndOfAnimatedMoves) {
    auto view = mailAndNotes();
    // The report is read after the main queue has emptied, so that one delivered in a later turn
    // has arrived.
    main_.runUntilIdle();
    const std::optional<PalettePresentedWindowGeometry>& geometry = presentation_->presentedGeometry();
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->frame.midX(), 400);
    EXPECT_EQ(geometry->tooltipHitRegions.size(), 2u);

    std::vector<std::uint64_t> completed;
    presentation_->frameTransitionDidComplete = [&](std::uint64_t revision) {
        completed.push_back(revision);
        return true;
    };
    // Moves the palette from centre x 400 to 440.
    const Rect target = presentation_->viewport()->targetFrame.offsetBy(40, 0);
    // Negative insets enlarge the rectangle. The 136 points across are the 40 of the move plus 96
    // of margin: the envelope starts 136 before the new target, which is 96 before the old one, so
    // the palette stays inside it for the whole move.
    presentation_->publishTargetFrame(target.insetBy(-136, -96), target, ui::Animation::easeInOut(0.2));
    render(*view);
    // Half of the 0.2 second animation, so a completion here would have come too early.
    advance(0.1);
    EXPECT_TRUE(completed.empty()) << "still moving";
    // Brings the total to 0.4 seconds, well past the end, and the render after it draws the
    // palette at its final place.
    advance(0.3);
    render(*view);
    EXPECT_EQ(completed, std::vector<std::uint64_t>{presentation_->viewport()->revision});
    EXPECT_EQ(view->presentedValues().center.x, target.midX());
}

// NaN is not equal to itself, so a report that carried one would differ from the one before it at
// every frame and be delivered endlessly. Three frames with a single report show that the values
// were made finite before they were compared and stored.
TEST_F(PaletteRootViewTest, AReportFromAWindowPlacedAtANaNOriginSettles) {
    // Begins before the window is placed, so that messages logged from the placing onwards are
    // caught.
    const LogCapture log;
    model_ = makeViewModel(makePalette({applicationItem(1, "Mail"), applicationItem(2, "Notes")}));
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const Rect target(nan, 20, 200, 80);
    presentation_->publishTargetFrame(target.insetBy(-96, -96), target, std::nullopt);
    int reports = 0;
    // Installed before the view is made, so that the very first report is counted.
    presentation_->onGeometryReported = [&](const PalettePresentedWindowGeometry&) { ++reports; };
    auto view = makeRootView(model_);
    for (int frame = 0; frame < 3; ++frame) {
        render(*view);
        main_.runUntilIdle();
    }
    EXPECT_EQ(reports, 1) << "an equal report is neither stored nor delivered again";
    const std::optional<PalettePresentedWindowGeometry>& geometry = presentation_->presentedGeometry();
    ASSERT_TRUE(geometry);
    EXPECT_TRUE(isFiniteRect(geometry->frame));
    // The regions are derived from the same origin as the frame, so each has to be finite as well.
    for (const PaletteTooltipHitRegion& region : geometry->tooltipHitRegions) {
        EXPECT_TRUE(isFiniteRect(region.cellFrame));
    }
    EXPECT_FALSE(log.messages("windows").empty());
}

// Watches the bounce through the strip's state and the frame clock. Ending the launch doesn't stop
// the clock at once: the cycle under way is finished first, which is why time passes before the
// clock is expected to be still.
TEST_F(PaletteRootViewTest, ALaunchingApplicationsIconBouncesUntilItRuns) {
    auto view = mailAndNotes();
    launching.set(true);
    render(*view);
    advance(0.35);
    render(*view);
    EXPECT_TRUE(view->strip().state().launchingItemIDs.contains(
        PalettePresentationItemID::paletteItem(test_support::uuidNumber(1))));
    // Either sign will do, since between two frames the view or the shared animator may be the one
    // that says more are to come.
    EXPECT_TRUE(view->isAnimating() || animator_.isTicking()) << "the bounce runs on the frame clock";
    launching.set(false);
    // Long enough for the current bounce to run out; the render and the short step after it let
    // the last frame give up the clock.
    advance(2);
    render(*view);
    advance(0.1);
    EXPECT_FALSE(animator_.isTicking()) << "the bounce ends with the cycle after the launch";
}

// Takes the pointer in and out again, then checks each thing that could wake the thread: the
// view's own animation, the shared animator's ticks, timers on the clock and work queued for the
// main thread. One left behind would keep an untouched palette using power.
TEST_F(PaletteRootViewTest, IdlePalettesLeaveNothingToWakeTheMainThread) {
    auto view = mailAndNotes();
    presentation_->setMagnificationPoint(Point{400, 60});
    advance(0.5);
    presentation_->setMagnificationPoint(std::nullopt);
    advance(0.5);
    // The first drawing with the loaded icons ends their waits (their deadlines go in a turn).
    render(*view);
    advance(0.1);
    render(*view);
    EXPECT_FALSE(view->isAnimating());
    EXPECT_FALSE(animator_.isTicking());
    EXPECT_EQ(clock_.pendingTimerCount(), 0u);
    EXPECT_TRUE(main_.isIdle());
}

// The frames painted while the palette magnifies, however little, are counted apart from those at
// rest: the program lets go of what magnification made only after some.
TEST_F(PaletteRootViewTest, FramesPaintedWhileThePaletteMagnifiesAreCounted) {
    auto view = mailAndNotes();
    PaletteConfiguration configuration = model_->configuration();
    configuration.appearance.magnificationEnabled = true;
    model_->setConfiguration(configuration);
    render(*view);
    EXPECT_EQ(view->magnifiedPaintCount(), 0u) << "drawn at rest";
    presentation_->setMagnificationPoint(Point{400, 60});
    advance(0.1);
    render(*view);
    // Makes sure the frame just painted was a magnified one; otherwise the count checked next
    // would prove nothing.
    ASSERT_GT(view->magnificationProgress(), 0);
    EXPECT_EQ(view->magnifiedPaintCount(), 1u);
    presentation_->setMagnificationPoint(std::nullopt);
    // Half a second lets the magnification run back to zero, so the frame painted next is at rest
    // and leaves the count at 1.
    advance(0.5);
    render(*view);
    ASSERT_EQ(view->magnificationProgress(), 0);
    EXPECT_EQ(view->magnifiedPaintCount(), 1u) << "at rest again";
}

// What the plate keeps to draw a magnified palette is as large as that palette; at rest the
// palette keeps none of it.
TEST_F(PaletteRootViewTest, APlatesMagnifiedImagesAreKeptOnlyWhileThePaletteMagnifies) {
    auto view = mailAndNotes();
    PaletteConfiguration configuration = model_->configuration();
    configuration.appearance.magnificationEnabled = true;
    model_->setConfiguration(configuration);
    render(*view);
    EXPECT_EQ(view->background().changingPlateBytes(), 0) << "drawn at rest";
    presentation_->setMagnificationPoint(Point{400, 60});
    advance(0.1);
    render(*view);
    // Guards the size check that follows, which is meaningful only if the pointer did start a
    // magnification.
    ASSERT_TRUE(view->isAnimating() || view->magnificationProgress() > 0);
    EXPECT_GT(view->background().changingPlateBytes(), 0) << "kept from frame to frame while it magnifies";
    presentation_->setMagnificationPoint(std::nullopt);
    advance(0.5);
    render(*view);
    EXPECT_EQ(view->magnificationProgress(), 0);
    EXPECT_EQ(view->background().changingPlateBytes(), 0) << "let go once the pointer left";
}

// What lies behind the plate is needed only while the palette draws: a still palette holds none of
// it, and its next frame, over what is made anew, shows the pixels the last one showed.
TEST_F(PaletteRootViewTest, AStillPaletteHoldsNoBackdropAndDrawsTheSameFrameWithoutIt) {
    struct Case {
        const char* name;
        PaletteMaterial material;
    } const cases[] = {
        {"the Dock material", PaletteMaterial::dock},
        {"regular glass", PaletteMaterial::glass},
        {"a dark material", PaletteMaterial::dark},
    };
    // Each round makes its own model and view, so nothing kept for one material can be found by
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = mailAndNotes();
        PaletteConfiguration configuration = model_->configuration();
        configuration.appearance.material = c.material;
        configuration.appearance.magnificationEnabled = true;
        model_->setConfiguration(configuration);
        const QImage drawn = render(*view);
        EXPECT_EQ(view->background().plateBackdropBytes(), 0) << "let go once drawn at rest";
        // Read before the second render, so that the later comparison shows the backdrop was made
        // again and not found in some store.
        const std::uint64_t made = view->background().plateBackdropRenderCount();
        EXPECT_EQ(render(*view), drawn) << "drawn again over what lies behind it made anew";
        EXPECT_GT(view->background().plateBackdropRenderCount(), made);
        presentation_->setMagnificationPoint(Point{400, 60});
        advance(0.1);
        render(*view);
        EXPECT_GT(view->background().plateBackdropBytes(), 0) << "kept from frame to frame while it magnifies";
        presentation_->setMagnificationPoint(std::nullopt);
        advance(0.5);
        const QImage rested = render(*view);
        EXPECT_EQ(view->background().plateBackdropBytes(), 0) << "let go once the pointer left";
        // Compares whole images pixel by pixel, so a trace of the magnification left in the plate
        // or the icons would fail here.
        EXPECT_EQ(rested, drawn) << "back at rest as it was before it magnified";
        EXPECT_EQ(render(*view), rested);
    }
}

// A palette that shrinks to fit its screen (a cell joining a palette as long as the screen) animates
// its scale. Its icons are made once for the animation and drawn scaled, not made again at every
// frame's size: each of those renderings would stay in the icon cache until the palette is still.
TEST_F(PaletteRootViewTest, AScaleAnimationMakesItsIconsOnceNotAtEveryFramesSize) {
    struct Case {
        const char* name;
        double from;
        double to;
    } const cases[] = {{"shrinking", 1, 0.7}, {"growing", 0.7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = mailAndNotes();
        const Rect target = presentation_->viewport()->targetFrame;
        // Changes the scale in the model's geometry before publishing the frame that starts the
        // animation. The target rectangle is the same each time, so the scale is what differs
        // between the two states.
        const auto scaleTo = [&](double scale, std::optional<ui::Animation> animation) {
            model_->geometry().updateRenderedMetrics(model_->layoutMetrics(), scale, 0);
            presentation_->publishTargetFrame(target.insetBy(-96, -96), target, animation);
        };
        // Jumps to the starting scale without animation and lets it settle, so that the icons of
        // that scale are already in the cache when it is counted.
        scaleTo(c.from, std::nullopt);
        advance(0.5);
        render(*view);
        const std::int64_t before = icons_->state().renderedCache().count();
        ASSERT_GT(before, 0) << "the icons rendered at rest";

        scaleTo(c.to, ui::Animation::easeInOut(0.35));
        bool animated = false;
        // Thirty steps of 0.02 seconds cover 0.6 seconds, past the 0.35 of the animation, so the
        // last frames are drawn at the final scale.
        for (int frame = 0; frame < 30; ++frame) {
            advance(0.02);
            render(*view);
            const double scale = view->presentedValues().runtimeScale;
            // Strictly between the two scales in either direction, so neither the first nor the
            // last frame counts as animated.
            animated = animated || (scale > 0.7 && scale < 1);
        }
        ASSERT_TRUE(animated) << "frames drawn between the two scales";
        EXPECT_DOUBLE_EQ(view->presentedValues().runtimeScale, c.to);
        // About 17 frames fall within the 0.35 seconds. Two icons rendered at each frame's size
        // would add some 34 entries, far above the 2 allowed.
        EXPECT_LE(icons_->state().renderedCache().count() - before, 2) << "Mail and Notes, once each at the new scale";
    }
}

// Palette views showing the same applications draw each icon from one rendering, which the other
// keeps when one goes, and a changed icon reaches both, from one rendering again.
TEST_F(PaletteRootViewTest, PalettesShowingTheSameApplicationsShareTheirIconRenderings) {
    auto first = mailAndNotes();
    auto second = makeRootView(model_);
    // Renders both views, gives the icons time to load, then renders both again so that each
    // draws, and holds, the current images. Returns the second view's picture.
    const auto settle = [&] {
        render(*first);
        render(*second);
        advance(0.5);
        render(*first);
        return render(*second);
    };
    const QImage drawn = settle();
    const std::size_t renderings = iconRenderings_->count();
    EXPECT_EQ(renderings, 2u) << "Mail and Notes, once each";

    icons_->itemIconSourcesChanged({fixtureApplication("Mail")});
    advance(0.5);
    // Only the first view is drawn after the change, so the second still holds the old Mail: old
    // Mail, new Mail and Notes make 3.
    render(*first);
    EXPECT_EQ(iconRenderings_->count(), renderings + 1) << "the changed icon beside the one the other still draws";
    settle();
    EXPECT_EQ(iconRenderings_->count(), renderings) << "the changed icon drawn from one rendering";

    first.reset();
    // The same picture is expected although Mail was rendered anew and the view it was shared with
    // is gone.
    EXPECT_EQ(render(*second), drawn);
    EXPECT_EQ(iconRenderings_->count(), renderings) << "kept by the palette that still shows them";
    second.reset();
    // With both views gone nothing holds the renderings, so their count falls to zero.
    EXPECT_EQ(iconRenderings_->count(), 0u);
}

// A palette whose icons change again and again, drawn each time only where they changed (the rest
// never drawn again), keeps no more than twice its cells' renderings: the images the changed icons
// replaced go without waiting for a paint of every cell.
TEST_F(PaletteRootViewTest, IconsChangedAndDrawnOnlyWhereTheyChangedLetTheImagesTheyReplacedGo) {
    auto view = mailAndNotes();
    render(*view);
    advance(0.5);
    render(*view);
    ASSERT_EQ(iconRenderings_->count(), 2u);
    const QPointF mail = cellCentre(*view, 0);
    // An 8 by 8 square on the middle of Mail's icon, small enough to leave Notes out; the next
    // check makes sure of that.
    const QRect aroundMail(mail.toPoint() - QPoint(4, 4), QSize(8, 8));
    ASSERT_FALSE(aroundMail.contains(cellCentre(*view, 1).toPoint()));
    // If nothing were let go, eight changes would leave nine Mails and one Notes, 10 renderings.
    // The limit of 4 is twice the two cells.
    for (int change = 0; change < 8; ++change) {
        icons_->itemIconSourcesChanged({fixtureApplication("Mail")});
        advance(0.5);
        // Two pixels to a point, with the matching device pixel ratio set below, so that drawing
        // coordinates stay in points.
        QImage part(view->size() * 2, QImage::Format_ARGB32_Premultiplied);
        part.setDevicePixelRatio(2);
        part.fill(Qt::transparent);
        // The region limits the paint to Mail's square, so Notes is not drawn and no frame covers
        // every cell while the changes go on.
        view->render(&part, QPoint(), QRegion(aroundMail));
    }
    EXPECT_LE(iconRenderings_->count(), 4u) << "Notes, the last Mail and at most the Mails before it since a sweep";
    render(*view);
    advance(0.5);
    render(*view);
    EXPECT_EQ(iconRenderings_->count(), 2u) << "a paint of every cell keeps only what it drew";
}

// A changed icon source draws again exactly the palettes whose cells were drawn from it.
TEST_F(PaletteRootViewTest, AChangedIconSourceRedrawsOnlyThePalettesThatShowIt) {
    // Judges by scheduled updates rather than by pixels, so a redraw that would look the same is
    // caught too. The count is read before the change and again once time has passed for the
    // change to arrive.
    const auto drawnAgain = [&](PaletteRootView& view, const std::function<void()>& change) {
        const std::uint64_t updates = view.scheduledUpdateCount();
        change();
        advance(0.1);
        return view.scheduledUpdateCount() > updates;
    };
    // Renders and waits twice so that updates caused by loading icons are over before a test
    // starts counting; a late one would look like a redraw caused by the change.
    const auto settled = [&](std::vector<PaletteItem> items) {
        model_ = makeViewModel(makePalette(std::move(items)));
        placeWindow(*model_, Point{400, 60}, 96);
        auto view = makeRootView(model_);
        render(*view);
        advance(0.5);
        render(*view);
        advance(0.5);
        return view;
    };
    auto withTrash = settled({pinnedItem(1, PaletteItemKind::folder, "F1"), pinnedItem(2, PaletteItemKind::trash)});
    EXPECT_FALSE(drawnAgain(*withTrash, [&] { icons_->itemIconSourcesChanged({"/Elsewhere"}); }))
        << "a path no cell shows";
    EXPECT_TRUE(drawnAgain(*withTrash, [&] { icons_->trashStateDidChange(TrashState::full); }));
    // Gone before the next palette replaces the model and the window placement.
    withTrash.reset();

    auto folderOnly = settled({pinnedItem(1, PaletteItemKind::folder, "F1")});
    // The Trash was set to full above, so this is a real change of state and not a repeat that
    // could be ignored for that reason.
    EXPECT_FALSE(drawnAgain(*folderOnly, [&] { icons_->trashStateDidChange(TrashState::empty); }));
    EXPECT_TRUE(drawnAgain(*folderOnly, [&] { icons_->itemIconSourcesChanged({"/Items/F1"}); }));
}

// Holds on to the material's view from the first configuration and compares its address after
// later changes, so replacing it instead of updating it would fail. Its counters show how often
// parameters were applied and the material was drawn.
TEST_F(PaletteRootViewTest, TheDockMaterialFollowsThePaletteInOneViewDrawnOnlyWhenItsLookChanges) {
    auto view = mailAndNotes();
    PaletteConfiguration configuration = model_->configuration();
    // Changes add up in the test's own copy of the configuration, which then replaces the model's
    // whole configuration.
    const auto reconfigure = [&](const std::function<void(PaletteConfiguration&)>& change) {
        change(configuration);
        model_->setConfiguration(configuration);
        render(*view);
    };
    reconfigure([](PaletteConfiguration& palette) { palette.appearance.material = PaletteMaterial::dock; });
    const TamberlinView* material = view->background().tamberlinView();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->version(), TamberlinVersion::macOS26) << "the plain Dock material follows the system";
    EXPECT_EQ(material->orientation(), TamberlinOrientation::horizontal);
    // Both counters are taken after the first drawing, so the two renders that follow must add
    // nothing to either.
    const std::uint64_t applications = material->parameterApplicationCount();
    const std::uint64_t renders = material->renderCount();
    render(*view);
    render(*view);
    EXPECT_EQ(material->parameterApplicationCount(), applications) << "nothing changed";
    EXPECT_EQ(material->renderCount(), renders) << "a still palette reuses its drawn material";

    reconfigure([](PaletteConfiguration& palette) {
        palette.appearance.material = PaletteMaterial::dockMacOS27;
        palette.appearance.liquidGlassOverrideEnabled = true;
        palette.appearance.liquidGlassOverrideAmount = 0.25;
    });
    ASSERT_EQ(view->background().tamberlinView(), material) << "the view is kept and updated";
    EXPECT_EQ(material->version(), TamberlinVersion::macOS27);
    EXPECT_EQ(material->liquidGlassTintAmount(), 0.25);
    ASSERT_TRUE(material->activeParameters() && material->activeParameters()->refraction);
    // Three settings changed together, and they cost a single drawing.
    EXPECT_EQ(material->renderCount(), renders + 1);

    model_->setEdge(PaletteEdge::left);
    render(*view);
    EXPECT_EQ(material->orientation(), TamberlinOrientation::vertical);

    // Read again because the edge was set on the model directly; a copy made before that would not
    // carry it into the next change.
    configuration = model_->configuration();
    reconfigure([](PaletteConfiguration& palette) {
        palette.appearance.cornerRadiusMode = PaletteCornerRadiusMode::size;
        palette.appearance.cornerRadius = 3;
        palette.appearance.cornerStyle = PaletteCornerStyle::circle;
    });
    ASSERT_EQ(view->background().tamberlinView(), material);
    EXPECT_EQ(material->cornerRadius(), std::optional<double>(3));
    EXPECT_EQ(material->cornerCurve(), platform::CALayerCornerCurve::circular);

    // From here on the kept pointer is not used again, since the background no longer has such a
    // view.
    reconfigure([](PaletteConfiguration& palette) { palette.appearance.material = PaletteMaterial::dark; });
    EXPECT_EQ(view->background().tamberlinView(), nullptr) << "other materials draw without it";
}

// A copy of what one accessible element says about itself, so tests can compare it after the
// interfaces have changed. The frame is in the view's coordinates.
struct AccessibleBadge {
    std::string name;
    QAccessible::Role role;
    QRectF frame;
    QStringList actions;
};

// The drawn elements assistive technologies find on the view, with their frames in the view.
std::vector<AccessibleBadge> accessibleBadges(PaletteRootView& view) {
    std::vector<AccessibleBadge> badges;
    QAccessibleInterface* container = QAccessible::queryAccessibleInterface(&view);
    // A null container, when no interface is found for the view, gives an empty list rather than a
    // crash.
    for (int index = 0; container && index < container->childCount(); ++index) {
        QAccessibleInterface* child = container->child(index);
        // A child with an object behind it is a widget or other QObject with an interface of its
        // own; the drawn elements have none.
        if (!child || child->object()) {
            continue;
        }
        // Qt gives accessible rectangles in screen coordinates, hence the mapping back into the
        // view below.
        const QRect rect = child->rect();
        QAccessibleActionInterface* actions = child->actionInterface();
        badges.push_back({child->text(QAccessible::Name).toStdString(), child->role(),
                          QRectF(view.mapFromGlobal(rect.topLeft()), rect.size()),
                          actions ? actions->actionNames() : QStringList{}});
    }
    return badges;
}

// Goes through three labels on one view: a number, a bullet and none. Notes has no label at any
// point, so the single element found belongs to Mail.
TEST_F(PaletteRootViewTest, EachShownNotificationBadgeIsOneStaticTextWhereItIsDrawn) {
    std::optional<std::string> mailBadge = "3";
    runFixtureApplication("Mail", 401);
    model_ = makeViewModel(makePalette({applicationItem(1, "Mail"), applicationItem(2, "Notes")}));
    placeWindow(*model_, Point{400, 60}, 96);
    PaletteRootActions actions;
    // Refers to the local label, so the test changes the badge by assigning to it and rendering
    // again.
    actions.items.badgeLabel = [&](const PalettePresentationItem& item, const PaletteConfiguration&) {
        return item.applicationBundleIdentifier() == "com.example.Mail" ? mailBadge : std::nullopt;
    };
    auto view = makeRootView(model_, std::move(actions));
    const QImage image = render(*view);
    const double iconSize = model_->configuration().appearance.iconSize;

    std::vector<AccessibleBadge> badges = accessibleBadges(*view);
    ASSERT_EQ(badges.size(), 1u);
    EXPECT_EQ(badges[0].name, "Notification badge, 3");
    EXPECT_EQ(badges[0].role, QAccessible::StaticText);
    EXPECT_TRUE(badges[0].actions.isEmpty());
    // Where the badge's red is drawn, the height of the badge for the icon's size.
    QRectF red;
    // Grows a rectangle over every strongly red pixel. The image has two pixels to a point, so
    // pixel (200, 100) covers the half point at (100, 50). The first one found replaces the empty
    // rectangle, because uniting with a null QRectF gives the other.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // Asks for nearly opaque, clearly red pixels, which leaves out the badge's blended
            // edge and its white text; the comparisons below allow one point for that.
            if (colour.alpha() > 200 && colour.red() > 200 && colour.green() < 110 && colour.blue() < 100) {
                red |= QRectF(x / 2.0, y / 2.0, 0.5, 0.5);
            }
        }
    }
    ASSERT_FALSE(red.isEmpty());
    EXPECT_NEAR(badges[0].frame.center().x(), red.center().x(), 1);
    EXPECT_NEAR(badges[0].frame.center().y(), red.center().y(), 1);
    EXPECT_NEAR(badges[0].frame.height(), DockBadgeLayout::make("3", iconSize, 2).height, 1);
    EXPECT_NEAR(red.height(), badges[0].frame.height(), 1);

    mailBadge = "\u2022";
    render(*view);
    badges = accessibleBadges(*view);
    ASSERT_EQ(badges.size(), 1u);
    EXPECT_EQ(badges[0].name, "Notification badge") << "the bullet is announced without its dot";

    // Without a label the element has to disappear, not stay behind with an empty name.
    mailBadge.reset();
    render(*view);
    EXPECT_TRUE(accessibleBadges(*view).empty());
}

} // namespace
} // namespace zelmar
