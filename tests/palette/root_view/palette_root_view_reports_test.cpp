// What a palette window's root view publishes besides its pixels (the geometry it reports to its
// window, with each item's frame and tooltip region, and where its drop destination finds the
// palette's body) is, after every frame of a sweep drawn in parts, what a view made afresh for the
// same state publishes: frames that move only some of it, or none, publish it as recomputing
// every frame would.

#include "palette/root_view/palette_root_view.h"

#include "support/palette/palette_view_fixture.h"

#include <QImage>

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using test_support::pinnedItem;

class PaletteRootViewReportsTest : public test_support::PaletteViewTest {
protected:
    struct Window {
        std::shared_ptr<PaletteWindowFramePresentation> presentation;
        std::shared_ptr<PaletteDropDestination> dropDestination;
        std::unique_ptr<PaletteRootView> view;
    };

    void SetUp() override {
        PaletteViewTest::SetUp();
        // Magnification turns on and off at once, so a view made afresh draws what a swept one does.
        appearance_.setDisplayOptions(true, false);
        PaletteConfiguration palette =
            makePalette({applicationItem(1, "Mail"), applicationItem(2, "Notes"),
                         pinnedItem(3, PaletteItemKind::divider), applicationItem(4, "Browser"),
                         PaletteItem::makeSpacer(PaletteSpacerKind::regular, test_support::uuidNumber(5)),
                         applicationItem(6, "Music"), pinnedItem(7, PaletteItemKind::trash)});
        palette.appearance.iconSize = 48;
        palette.appearance.iconPadding = 6;
        palette.appearance.magnificationEnabled = true;
        model_ = makeViewModel(palette);
        const PaletteMetrics metrics = model_->layoutMetrics();
        const std::vector<PaletteLayoutItemKind> kinds = metrics.effectiveLayoutItemKinds();
        size_ = animatedPresentationSize(metrics, std::vector<double>(kinds.size(), 1.0), kinds, 0);
    }

    // The palette's size at rest when the test began, whatever its items do since.
    void publishTarget(PaletteWindowFramePresentation& presentation, Point centre) {
        const Rect target(centre.x - size_.width / 2, centre.y - size_.height / 2, size_.width, size_.height);
        presentation.publishTargetFrame(target.insetBy(-160, -160), target, std::nullopt);
    }

    Window makeWindow(Point centre, std::optional<Point> lastPointer, std::optional<Point> pointer) {
        Window window{PaletteWindowFramePresentation::create(main_),
                      std::make_shared<PaletteDropDestination>(nullptr, [] { return std::nullopt; }), nullptr};
        publishTarget(*window.presentation, centre);
        // The pointer's anchor stays where it last was.
        window.presentation->setMagnificationPoint(lastPointer);
        window.presentation->setMagnificationPoint(pointer);
        PaletteRootViewInputs inputs;
        inputs.model = model_;
        inputs.dropState = dropState_;
        inputs.presentation = window.presentation;
        inputs.dropDestination = window.dropDestination;
        window.view = std::make_unique<PaletteRootView>(services(), std::move(inputs));
        window.view->setEnvironment(environment_);
        const Rect envelope = window.presentation->viewport()->envelopeFrame;
        window.view->resize(static_cast<int>(envelope.width()), static_cast<int>(envelope.height()));
        return window;
    }

    // A window at rest in `host`, which it fills; `host` outlives it.
    Window makeHostedWindow(QWidget& host) {
        Window window = makeWindow(Point{720, 60}, std::nullopt, std::nullopt);
        host.resize(window.view->size());
        window.view->setParent(&host);
        return window;
    }

    // What `window` published last equals what a view made afresh for the same state publishes.
    void expectPublishedAsAfresh(const Window& window, Point centre, std::optional<Point> lastPointer,
                                 std::optional<Point> pointer) {
        Window afresh = makeWindow(centre, lastPointer, pointer);
        QCoreApplication::processEvents();
        main_.runUntilIdle();
        QImage image(afresh.view->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        afresh.view->render(&image);
        const auto& reported = window.presentation->presentedGeometry();
        const auto& expected = afresh.presentation->presentedGeometry();
        ASSERT_TRUE(reported.has_value());
        ASSERT_TRUE(expected.has_value());
        EXPECT_EQ(*reported, *expected);
        EXPECT_EQ(reported->tooltipHitRegions, expected->tooltipHitRegions);
        const auto& placed = window.dropDestination->placement();
        const auto& expectedPlacement = afresh.dropDestination->placement();
        ASSERT_EQ(placed.has_value(), expectedPlacement.has_value());
        if (placed) {
            EXPECT_EQ(placed->frame, expectedPlacement->frame);
            EXPECT_EQ(placed->contentOrigin, expectedPlacement->contentOrigin);
            EXPECT_EQ(placed->metrics, expectedPlacement->metrics);
        }
        for (const PalettePresentationItem& item : model_->displayedPresentationItems()) {
            EXPECT_EQ(window.view->cellFrameInScreen(item.id), afresh.view->cellFrameInScreen(item.id));
        }
    }

    std::shared_ptr<PaletteModel> model_;
    Size size_;
};

TEST_F(PaletteRootViewReportsTest, EveryFrameOfASweepPublishesWhatAViewMadeAfreshPublishes) {
    Point centre{720, 60};
    Window window = makeWindow(centre, std::nullopt, std::nullopt);
    // Shown, so that frames are drawn in parts as on screen.
    QWidget host;
    host.setAutoFillBackground(true);
    host.resize(window.view->size());
    window.view->setParent(&host);
    host.show();
    advance(0.1);

    const PaletteRenderedLayout& layout = *window.view->lastLayout();
    const Rect first = layout.toScreen(layout.cells.front());
    const Rect last = layout.toScreen(layout.cells.back());
    std::optional<Point> lastPointer;
    std::optional<Point> pointer;
    const auto moveTo = [&](std::optional<Point> point) {
        if (pointer) {
            lastPointer = pointer;
        }
        pointer = point;
        window.presentation->setMagnificationPoint(point);
        advance(0.02);
    };

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Step> steps{
        {"the pointer enters",
         [&] {
             moveTo(Point{first.midX(), first.midY()});
         }},
        {"it moves along",
         [&] {
             moveTo(Point{first.midX() + (last.midX() - first.midX()) * 0.4, first.midY()});
         }},
        {"it moves a little",
         [&] {
             moveTo(Point{pointer->x + 1.5, pointer->y});
         }},
        {"a frame that moves nothing",
         [&] {
             window.view->update();
             advance(0.02);
         }},
        {"editing starts under a still pointer",
         [&] {
             model_->setEditingMode(EditingMode::plain());
             advance(0.02);
             EXPECT_TRUE(window.presentation->presentedGeometry()->magnifiedEditFrame) << "editing shows in the report";
         }},
        {"it moves while editing",
         [&] {
             moveTo(Point{last.midX(), last.midY()});
         }},
        {"editing ends",
         [&] {
             model_->setEditingMode(std::nullopt);
             advance(0.02);
         }},
        {"the icons grow in the same window",
         [&] {
             PaletteConfiguration configuration = model_->configuration();
             configuration.appearance.iconSize = 56;
             model_->setConfiguration(configuration);
             advance(0.02);
         }},
        {"the window moves",
         [&] {
             centre = Point{760, 60};
             publishTarget(*window.presentation, centre);
             advance(0.02);
         }},
        {"the pointer leaves", [&] { moveTo(std::nullopt); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        expectPublishedAsAfresh(window, centre, lastPointer, pointer);
    }
    window.view->setParent(nullptr);
}

// Where windows minimized into the palette fly: the palette's cells at its target, reported only
// by a palette that lists minimized windows.
TEST_F(PaletteRootViewReportsTest, APaletteListingMinimizedWindowsReportsWhereItsCellsWillBe) {
    for (const bool listsMinimizedWindows : {true, false}) {
        SCOPED_TRACE(listsMinimizedWindows);
        PaletteConfiguration palette = model_->configuration();
        palette.showsMinimizedWindows = listsMinimizedWindows;
        model_ = makeViewModel(palette);
        QWidget host;
        Window window = makeHostedWindow(host);
        host.show();
        advance(0.1);

        const auto& reported = window.presentation->presentedGeometry();
        ASSERT_TRUE(reported.has_value());
        if (!listsMinimizedWindows) {
            EXPECT_FALSE(reported->targetGeometry);
            continue;
        }
        ASSERT_TRUE(reported->targetGeometry);
        const PaletteTargetWindowGeometry& target = *reported->targetGeometry;
        // At rest the target is what is drawn.
        EXPECT_EQ(target.frame, reported->frame);
        EXPECT_EQ(target.layoutFrame, window.presentation->viewport()->targetFrame);
        std::vector<PalettePresentationItemID> displayed;
        for (const PalettePresentationItem& item : model_->displayedPresentationItems()) {
            displayed.push_back(item.id);
        }
        EXPECT_EQ(target.itemIDs, displayed);
        EXPECT_FALSE(target.artworkFrames.empty());
        for (const auto& [id, frame] : target.artworkFrames) {
            EXPECT_EQ(frame, window.view->cellFrameInScreen(id));
        }
    }
}

// Hides `host` at the first of the view's own events after it has refreshed.
class HideOnceRefreshed final : public QObject {
public:
    HideOnceRefreshed(QWidget& host, ui::ObservedWidget& view, std::uint64_t refreshes)
        : host_(host), view_(view), refreshes_(refreshes) {
        view_.installEventFilter(this);
    }
    ~HideOnceRefreshed() override { view_.removeEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() >= QEvent::User && view_.refreshCount() > refreshes_) {
            host_.hide();
        }
        return false;
    }

private:
    QWidget& host_;
    ui::ObservedWidget& view_;
    std::uint64_t refreshes_;
};

// A palette whose window does not paint (never shown, or hidden between a change and the frame
// that would have drawn it, as a palette hiding at its edge is) still reports where its cells will
// be: windows minimized into it fly there.
TEST_F(PaletteRootViewReportsTest, APaletteThatDoesNotPaintStillReportsWhereItsCellsWillBe) {
    PaletteConfiguration palette = model_->configuration();
    palette.showsMinimizedWindows = true;
    for (const bool shownFirst : {false, true}) {
        SCOPED_TRACE(shownFirst ? "hidden before the change is drawn" : "never shown");
        model_ = makeViewModel(palette);
        QWidget host;
        Window window = makeHostedWindow(host);
        if (shownFirst) {
            host.show();
        }
        advance(0.1);

        // Hidden once the change is refreshed, before the repaint it scheduled is delivered.
        const std::uint64_t refreshes = window.view->refreshCount();
        const std::uint64_t paints = window.view->paintCount();
        HideOnceRefreshed hider(host, *window.view, refreshes);
        PaletteConfiguration grown = model_->configuration();
        grown.appearance.iconSize = 56;
        model_->setConfiguration(grown);
        advance(0.1);
        host.hide();
        EXPECT_GT(window.view->refreshCount(), refreshes);
        EXPECT_EQ(window.view->paintCount(), paints) << "the change was drawn after all";

        QWidget shown;
        Window afresh = makeHostedWindow(shown);
        shown.show();
        advance(0.1);
        const auto& reported = window.presentation->presentedGeometry();
        const auto& expected = afresh.presentation->presentedGeometry();
        ASSERT_TRUE(reported && reported->targetGeometry);
        ASSERT_TRUE(expected && expected->targetGeometry);
        EXPECT_EQ(*reported->targetGeometry, *expected->targetGeometry);
    }
}

} // namespace
} // namespace zelmar
