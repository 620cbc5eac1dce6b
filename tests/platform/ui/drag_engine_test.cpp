/*
 * Runs drags through the host's drag sessions in a simulated world and compares what the source
 * and two palettes hear. The begin helper starts a session, and user() then plays the pointer, the
 * modifier keys and other applications. Source and palettes write into one shared log, so an
 * expected log also fixes who is told first. A failed drag normally slides its picture back as
 * queued work, so those tests run the executor before they expect the session to have ended.
 */
#include "platform/ui/drag_engine.h"

#include "platform/sim/ui/world_user_interface.h"

#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelmar::platform {
namespace {

using sim::SimWorldTest;

// Drops fractions, so that points can be compared as short text in the log.
std::string pointText(Point point) {
    return "(" + std::to_string(static_cast<int>(point.x)) + "," + std::to_string(static_cast<int>(point.y)) + ")";
}

// A source that writes what it hears into a log and answers masks by context and modifier keys.
class RecordingSource final : public DraggingSource {
public:
    explicit RecordingSource(std::vector<std::string>& log) : log_(log) {}

    DragOperationMask sourceOperationMask(DraggingSession&, DraggingContext context) override {
        ++masksAsked;
        // The outside answer is a fixed mask: modifier keys and maskForFlags play no part in it.
        if (context == DraggingContext::outsideApplication) {
            return outside;
        }
        // Once maskForFlags is set it takes the place of within. It gets currentFlags, which a
        // test sets by hand.
        return maskForFlags ? maskForFlags(flags()) : within;
    }
    void willBegin(DraggingSession&, Point point) override { log_.push_back("willBegin " + pointText(point)); }
    void movedTo(DraggingSession& session, Point point) override {
        log_.push_back("movedTo " + pointText(point));
        // Runs after the move is logged and receives the live session, so a test can change the
        // dragged items in the middle of a drag.
        if (onMove) {
            onMove(session);
        }
    }
    void endedAt(DraggingSession& session, Point point, DragOperationMask operation) override {
        log_.push_back("endedAt " + pointText(point) + " " + std::to_string(operation));
        // The session must already count as ended when its source is told, so a source may rely on
        // that inside this call.
        EXPECT_TRUE(session.hasEnded());
    }

    std::uint64_t flags() const { return currentFlags; }

    DragOperationMask within = DragOperation::generic;
    DragOperationMask outside = DragOperation::none;
    std::function<DragOperationMask(std::uint64_t)> maskForFlags;
    std::function<void(DraggingSession&)> onMove;
    std::uint64_t currentFlags = 0;
    int masksAsked = 0;

private:
    std::vector<std::string>& log_;
};

// A palette's drop destination: writes its calls into a log with the mask it was shown.
class RecordingDestination final : public DraggingDestination {
public:
    RecordingDestination(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}

    DragOperationMask draggingEntered(const DraggingInfo& info) override {
        // Masks are logged as decimal sums of bits: copy is 1, generic 4, private 8 and move 16,
        // so copy, generic and move together read 21.
        log_.push_back(name_ + " entered " + std::to_string(info.sourceOperationMask));
        return answer;
    }
    std::optional<DragOperationMask> draggingUpdated(const DraggingInfo& info) override {
        log_.push_back(name_ + " updated " + std::to_string(info.sourceOperationMask));
        return answer;
    }
    void draggingExited(const DraggingInfo&) override { log_.push_back(name_ + " exited"); }
    bool performDragOperation(const DraggingInfo& info) override {
        log_.push_back(name_ + " perform " + pointText(info.location));
        // Copies what the drop offered, so a test can examine it after the drag is over.
        performed.push_back(info.sourceOperationMask);
        inProcess = info.hasInProcessSource;
        types = info.types();
        fileURLs = info.readFileURLs(true);
        // Returning false refuses the drop. The session then ends with operation 0, and
        // concludeDragOperation is not called.
        return accepts;
    }
    void concludeDragOperation(const DraggingInfo&) override { log_.push_back(name_ + " conclude"); }

    // Shares one bit with a source mask of generic and one with private, so either kind of drag is
    // accepted by default.
    DragOperationMask answer = DragOperation::generic | DragOperation::privateOperation;
    bool accepts = true;
    std::vector<DragOperationMask> performed;
    bool inProcess = false;
    std::vector<std::string> types;
    std::vector<Url> fileURLs;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// Makes an opaque black square with one pixel per point; a fractional side is cut to whole pixels.
Image solid(double side) {
    const int pixels = static_cast<int>(side);
    return Image(Size{side, side}, {*ImageRepresentation::filled(pixels, pixels, {0, 0, 0, 255})});
}

// A drag must carry at least one of these types to reach a palette; plain text alone does not.
const std::vector<std::string> kPaletteTypes{std::string(PasteboardType::fileURL),
                                             std::string(PasteboardType::paletteItem)};

class DragEngineTest : public SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        // The palettes cover x from 0 to 300 and from 400 to 700, both with y from 0 to 100. A
        // point such as (150,400) is therefore over neither of them.
        left = host.dragSessions->registerDestination({1, [] { return Rect(0, 0, 300, 100); }, kPaletteTypes},
                                                      leftPalette);
        right = host.dragSessions->registerDestination({2, [] { return Rect(400, 0, 300, 100); }, kPaletteTypes},
                                                       rightPalette);
    }

    DraggingItem paletteItem(Rect frame, std::optional<std::string> fileURL = {}) {
        DraggingItem item;
        item.item.setString(PasteboardType::paletteItem, R"({"itemID":"A","sourcePaletteID":"B"})");
        // The file URL is optional because it decides whether a drag can be handed to the system
        // once it leaves the application.
        if (fileURL) {
            item.item.setString(PasteboardType::fileURL, *fileURL);
        }
        item.draggingFrame = frame;
        // Images come from a function instead of a fixed list, so a test can swap the function
        // during the drag.
        item.imageComponentsProvider = [] {
            return std::vector<DraggingImageComponent>{
                {std::string(kDraggingImageComponentIconKey), solid(64), Rect(0, 0, 64, 64)}};
        };
        return item;
    }

    // Starts a drag as if the pressed mouse had moved at the given point. That point also fixes
    // where the picture is held. The result is null when no session can start, for example while
    // another one is running.
    std::shared_ptr<DraggingSession> begin(std::vector<DraggingItem> items, Point at) {
        InputEvent down;
        down.type = EventType::leftMouseDragged;
        down.location = at;
        return host.dragSessions->beginDraggingSession(std::move(items), down, source);
    }

    sim::WorldDrags& user() { return world->ui().drags(); }

    // Declared ahead of the source and palettes, which keep references to it; members are
    // destroyed in reverse order, so the log outlives the palettes.
    std::vector<std::string> log;
    std::shared_ptr<RecordingSource> source = std::make_shared<RecordingSource>(log);
    RecordingDestination leftPalette{"left", log};
    RecordingDestination rightPalette{"right", log};
    // Each handle keeps its palette registered, and resetting it stops the calls. Both come after
    // the palettes so that they are destroyed first, while the palettes still exist.
    DragDestinationRegistration left;
    DragDestinationRegistration right;
};

TEST_F(DragEngineTest, TheSourceSeesItsMovesAndTheImageFollowsThePointer) {
    // The pointer holds the picture 32 points in from its left and top edges, and that offset
    // stays the same: with the pointer at (232,352) the frame starts at (200,320).
    auto session = begin({paletteItem(Rect(100, 20, 64, 64))}, Point{132, 52});
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(user().surface().frame(), Rect(100, 20, 64, 64));

    EXPECT_TRUE(user().moveDrag(Point{140, 60}));
    EXPECT_TRUE(user().moveDrag(Point{232, 352}));
    EXPECT_EQ(session->draggingLocation(), (Point{232, 352}));
    EXPECT_EQ(user().surface().frame(), Rect(200, 320, 64, 64));
    // The source hears of a move before the palette that the move enters or leaves.
    EXPECT_EQ(log, (std::vector<std::string>{"willBegin (132,52)", "movedTo (140,60)", "left entered 4",
                                             "movedTo (232,352)", "left exited"}));
}

TEST_F(DragEngineTest, ADropInAnotherPaletteIsDeliveredWithThePrivateOperation) {
    source->within = DragOperation::privateOperation;
    std::weak_ptr<DraggingSource> held = source;
    auto session = begin({paletteItem(Rect(100, 20, 64, 64))}, Point{132, 52});
    // Drops the test's own reference, so the session alone keeps the source alive until the drag
    // ends. The weak pointer shows below that it is then released.
    source.reset();

    user().moveDrag(Point{150, 50});
    user().moveDrag(Point{500, 50});
    user().moveDrag(Point{510, 60});
    user().dropDrag(Point{510, 60});

    // The pointer jumps straight from one palette to the other, and the left one is told of the
    // exit before the right one of the entry. The drop goes to perform without another update, and
    // the source hears the end last, with 8 for private.
    EXPECT_EQ(log,
              (std::vector<std::string>{"willBegin (132,52)", "movedTo (150,50)", "left entered 8", "movedTo (500,50)",
                                        "left exited", "right entered 8", "movedTo (510,60)", "right updated 8",
                                        "right perform (510,60)", "right conclude", "endedAt (510,60) 8"}));
    EXPECT_EQ(rightPalette.performed, (std::vector<DragOperationMask>{DragOperation::privateOperation}));
    EXPECT_TRUE(rightPalette.inProcess);
    EXPECT_EQ(rightPalette.types, (std::vector<std::string>{std::string(PasteboardType::paletteItem)}));
    // A carried-out drop does not slide back, and the session lets its source go.
    EXPECT_TRUE(user().surface().slides().empty());
    EXPECT_FALSE(user().surface().frame().has_value());
    EXPECT_TRUE(session->hasEnded());
    EXPECT_TRUE(held.expired());
    // With the session over there is nothing left to move, so the call reports false.
    EXPECT_FALSE(user().moveDrag(Point{0, 0}));
}

TEST_F(DragEngineTest, TheOperationIsOneBitOfAnswerAndSourceMask) {
    struct Case {
        DragOperationMask answer;
        DragOperationMask source;
        DragOperationMask chosen;
    };
    // The choice is made among the bits both masks share. The first case shares only copy. The
    // second shares move and private, and private wins. The third shares nothing and gives none.
    // In the last, an answer with all bits set is narrowed to the one bit the source allows.
    const Case cases[] = {
        {DragOperation::copy | DragOperation::move, DragOperation::generic | DragOperation::copy, DragOperation::copy},
        {DragOperation::move | DragOperation::privateOperation, DragOperation::move | DragOperation::privateOperation,
         DragOperation::privateOperation},
        {DragOperation::generic, DragOperation::copy, DragOperation::none},
        {~DragOperationMask{0}, DragOperation::link, DragOperation::link},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chosenDragOperation(c.answer, c.source), c.chosen) << c.answer << " & " << c.source;
    }
}

TEST_F(DragEngineTest, RefusedDropsSlideBackBeforeTheSourceHearsTheEnd) {
    // The palette still accepts the drag on entry; it refuses only when the drop is performed.
    rightPalette.accepts = false;
    auto session = begin({paletteItem(Rect(100, 20, 64, 64))}, Point{132, 52});
    user().moveDrag(Point{500, 50});
    user().dropDrag(Point{500, 50});
    EXPECT_EQ(log.back(), "right perform (500,50)");
    // The slide leads back to the frame the drag started from. Until it finishes, the session is
    // open and the source has heard nothing of the end.
    EXPECT_EQ(user().surface().slides(), (std::vector{Rect(100, 20, 64, 64)}));
    EXPECT_FALSE(session->hasEnded());

    executor.runUntilIdle();
    EXPECT_EQ(log.back(), "endedAt (500,50) 0");
    EXPECT_FALSE(user().surface().frame().has_value());
}

TEST_F(DragEngineTest, EscapeCancelsAndASessionToldNotToAnimateEndsAtOnce) {
    auto session = begin({paletteItem(Rect(100, 20, 64, 64))}, Point{132, 52});
    user().moveDrag(Point{150, 50});
    // This may be changed while the drag is running. Without a slide to wait for, cancelDrag ends
    // the session before it returns, so the executor is not needed.
    session->setAnimatesToStartingPositionsOnCancelOrFail(false);
    EXPECT_TRUE(user().cancelDrag());
    EXPECT_EQ(log, (std::vector<std::string>{"willBegin (132,52)", "movedTo (150,50)", "left entered 4", "left exited",
                                             "endedAt (150,50) 0"}));
    EXPECT_TRUE(user().surface().slides().empty());
}

TEST_F(DragEngineTest, ModifierKeysAskTheSourceAgainUnlessItIgnoresThem) {
    // The folder drag's table: no keys private, Option copy, Control nothing.
    source->maskForFlags = [](std::uint64_t flags) -> DragOperationMask {
        if (flags & ModifierFlags::control) {
            return DragOperation::none;
        }
        return flags & ModifierFlags::option ? DragOperation::copy : DragOperation::privateOperation;
    };
    leftPalette.answer = DragOperation::copy | DragOperation::privateOperation;
    auto session = begin({paletteItem(Rect(100, 20, 64, 64))}, Point{132, 52});
    user().moveDrag(Point{150, 50});
    // Set before the key change is sent, because the source reads this field when it is asked for
    // its mask.
    source->currentFlags = ModifierFlags::option;
    user().changeDragModifiers(ModifierFlags::option);
    source->currentFlags = ModifierFlags::control;
    user().changeDragModifiers(ModifierFlags::control);
    user().dropDrag(Point{150, 50});
    executor.runUntilIdle();

    // The three key states give the masks 8, 1 and 0. A key change updates the palette without a
    // movedTo for the source. At mask 0 no operation is left, so the drop becomes an exit and the
    // drag ends with 0.
    EXPECT_EQ(log, (std::vector<std::string>{"willBegin (132,52)", "movedTo (150,50)", "left entered 8",
                                             "left updated 1", "left updated 0", "left exited", "endedAt (150,50) 0"}));
}

TEST_F(DragEngineTest, ImageComponentsCanChangeMidDrag) {
    source->onMove = [](DraggingSession& session) {
        // Replaces the provider of the first item only; the session builds the picture anew from
        // it after the move.
        session.enumerateDraggingItems([](DraggingItem& item, std::size_t index) {
            if (index != 0) {
                return;
            }
            item.imageComponentsProvider = [] {
                return std::vector<DraggingImageComponent>{
                    {std::string(kDraggingImageComponentIconKey), solid(64), Rect(0, 0, 64, 64)},
                    {"co.orvento.zelmar.drag-accessory", solid(20), Rect(22, 63, 20, 20)}};
            };
        });
    };
    DraggingItem labelled = paletteItem(Rect(100, 20, 64, 64));
    DraggingItem second = paletteItem(Rect(170, 20, 64, 64));
    second.imageComponentsProvider = [] {
        return std::vector<DraggingImageComponent>{
            {std::string(kDraggingImageComponentLabelKey), solid(10), Rect(0, -12, 10, 10)}};
    };
    // The picture spans both item frames and their components: x runs from 100 to 234, and y from
    // the label's top at 20 - 12 = 8 down to 84, which makes 134 by 76.
    auto session = begin({labelled, second}, Point{132, 52});
    // The picture reaches down to the label below the second item.
    EXPECT_EQ(user().surface().frame(), Rect(100, 8, 134, 76));
    ASSERT_EQ(user().surface().layers().size(), 2u);
    // Layer frames count from the picture's corner: 170 - 100 = 70 across and 8 - 8 = 0 down.
    EXPECT_EQ(user().surface().layers()[1].frame, Rect(70, 0, 10, 10));

    user().moveDrag(Point{142, 52});
    // The first item has its accessory now, above it, and the picture grows up to take it in; the
    // second keeps its label.
    ASSERT_EQ(user().surface().layers().size(), 3u);
    // Layers follow item order and then component order, so the label moves from index 1 to 2
    // behind the new accessory.
    EXPECT_EQ(user().surface().layers()[2].frame, Rect(70, 0, 10, 10));
    EXPECT_EQ(user().surface().layers()[1].frame, Rect(22, 75, 20, 20));
    // The pointer moved 10 to the right, so the frame starts at 110. The accessory covers y from
    // 20 + 63 = 83 to 103, which stretches the height from 76 to 103 - 8 = 95.
    EXPECT_EQ(user().surface().frame(), Rect(110, 8, 134, 95));
    for (const DragImageLayer& layer : user().surface().layers()) {
        EXPECT_TRUE(Rect(0, 0, 134, 95).contains(layer.frame)) << "a layer lies outside the picture";
    }
}

TEST_F(DragEngineTest, FilesLeavingTheApplicationGoToTheSystemDrag) {
    source->outside = DragOperation::copy | DragOperation::move;
    // The answer must be set beforehand, because the system drag starts and finishes inside the
    // moveDrag call that leaves the palette.
    user().answerSystemDrag({DragOperation::move, Point{900, 500}});
    auto session = begin({paletteItem(Rect(100, 20, 64, 64), "file:///Users/me/Documents/")}, Point{132, 52});
    user().moveDrag(Point{150, 50});
    user().moveDrag(Point{150, 400});

    ASSERT_EQ(user().systemDrag().records().size(), 1u);
    const sim::SystemDragRecord& handed = user().systemDrag().records()[0];
    EXPECT_EQ(handed.allowed, DragOperation::copy | DragOperation::move);
    // The trailing slash in the item's URL marks a directory, and the URL handed over keeps that.
    EXPECT_EQ(handed.fileURLs, (std::vector{Url::fileURL("/Users/me/Documents", DirectoryHint::isDirectory)}));
    EXPECT_EQ(handed.location, (Point{150, 400}));
    // The end is reported where the system drag finished, (900,500), and not at the last point of
    // the session's own drag. The 16 is the move it answered with.
    EXPECT_EQ(log, (std::vector<std::string>{"willBegin (132,52)", "movedTo (150,50)", "left entered 4",
                                             "movedTo (150,400)", "left exited", "endedAt (900,500) 16"}));
    EXPECT_TRUE(user().surface().slides().empty());
    EXPECT_TRUE(session->hasEnded());
}

TEST_F(DragEngineTest, WhatMayNotLeaveStaysInTheApplication) {
    struct Case {
        const char* name;
        std::optional<std::string> fileURL;
        DragOperationMask outside;
    };
    // Each case lacks one of the two things needed to leave: a file URL on the item, or an
    // operation allowed outside.
    const Case cases[] = {
        {"no file", std::nullopt, DragOperation::copy},
        {"nothing allowed outside", "file:///Users/me/Documents/", DragOperation::none},
    };
    for (const Case& c : cases) {
        source->outside = c.outside;
        auto session = begin({paletteItem(Rect(100, 20, 64, 64), c.fileURL)}, Point{132, 52});
        user().moveDrag(Point{150, 400});
        EXPECT_TRUE(user().systemDrag().records().empty()) << c.name;
        EXPECT_FALSE(session->hasEnded()) << c.name;
        // Ends the session before the next round, since a second one cannot begin while it runs.
        // The cancelled picture slides back first, hence the executor run.
        user().cancelDrag();
        executor.runUntilIdle();
        EXPECT_TRUE(session->hasEnded()) << c.name;
    }
}

TEST_F(DragEngineTest, AFailedSystemDragSlidesBackFromWhereItEnded) {
    source->outside = DragOperation::copy;
    user().answerSystemDrag({DragOperation::none, Point{900, 500}});
    auto session = begin({paletteItem(Rect(100, 20, 64, 64), "file:///tmp/a.txt")}, Point{132, 52});
    user().moveDrag(Point{150, 400});
    // An answer of none counts as a failed drop, so the picture returns to its starting frame and
    // the source is told only after the slide.
    EXPECT_EQ(user().surface().slides(), (std::vector{Rect(100, 20, 64, 64)}));
    executor.runUntilIdle();
    EXPECT_EQ(log.back(), "endedAt (900,500) 0");
    EXPECT_FALSE(user().surface().frame().has_value());
}

TEST_F(DragEngineTest, DragsFromOtherApplicationsReachTheDestinationsWithoutASource) {
    ExternalDrag drag;
    drag.items.emplace_back();
    drag.items.back().setString(PasteboardType::fileURL, "file:///Users/me/Downloads/report.pdf");
    drag.sourceOperationMask = DragOperation::copy | DragOperation::generic | DragOperation::move;
    leftPalette.answer = DragOperation::copy;

    drag.location = Point{50, 50};
    // The first call enters the palette and the next one updates it. The result is the operation
    // chosen from the palette's answer and the mask of the other application.
    EXPECT_EQ(user().dragFromOtherApplication(drag), DragOperation::copy);
    drag.location = Point{60, 50};
    EXPECT_EQ(user().dragFromOtherApplication(drag), DragOperation::copy);
    user().leaveWithOtherApplicationDrag();
    drag.location = Point{70, 50};
    // The drag left before this drop, so the palette is entered again and then asked to perform.
    EXPECT_EQ(user().dropFromOtherApplication(drag), DragOperation::copy);

    EXPECT_EQ(log, (std::vector<std::string>{"left entered 21", "left updated 21", "left exited", "left entered 21",
                                             "left perform (70,50)", "left conclude"}));
    // No source object in this process belongs to the drag, and the palette can tell from this
    // flag.
    EXPECT_FALSE(leftPalette.inProcess);
    EXPECT_EQ(leftPalette.fileURLs,
              (std::vector{Url::fileURL("/Users/me/Downloads/report.pdf", DirectoryHint::notDirectory)}));
}

TEST_F(DragEngineTest, OnlyMatchingTypesMakeADestinationAndAGoneOneHearsNothingMore) {
    ExternalDrag text;
    text.items.emplace_back();
    text.items.back().setString(PasteboardType::string, "hello");
    text.sourceOperationMask = DragOperation::copy;
    text.location = Point{50, 50};
    // The point lies over the left palette, but text is not among its registered types, so it
    // hears nothing and the result is none.
    EXPECT_EQ(user().dragFromOtherApplication(text), DragOperation::none);
    user().leaveWithOtherApplicationDrag();
    EXPECT_TRUE(log.empty());

    auto session = begin({paletteItem(Rect(100, 20, 64, 64))}, Point{132, 52});
    user().moveDrag(Point{150, 50});
    // Unregisters the palette while the pointer is over it. It gets no exit call, later moves pass
    // it by, and the drop finds no destination and ends with 0.
    left.reset();
    user().moveDrag(Point{160, 50});
    user().dropDrag(Point{160, 50});
    executor.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"willBegin (132,52)", "movedTo (150,50)", "left entered 4",
                                             "movedTo (160,50)", "endedAt (160,50) 0"}));
}

TEST_F(DragEngineTest, OneSessionAtATime) {
    auto first = begin({paletteItem(Rect(100, 20, 64, 64))}, Point{132, 52});
    ASSERT_NE(first, nullptr);
    // While the first session runs, another begin gives null and does not disturb it.
    EXPECT_EQ(begin({paletteItem(Rect(100, 20, 64, 64))}, Point{132, 52}), nullptr);
    EXPECT_EQ(begin({}, Point{132, 52}), nullptr);
    EXPECT_NE(first->draggingSequenceNumber(), 0);
}

} // namespace
} // namespace zelmar::platform
