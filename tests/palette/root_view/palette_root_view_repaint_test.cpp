// A palette window on screen repaints only what a frame changed: after a sweep of the pointer
// along it, drawn in parts frame after frame, the window holds what one paint of the whole view
// draws.

#include "palette/root_view/palette_root_view.h"

#include "support/palette/fixed_wallpaper_sampler.h"
#include "support/palette/palette_view_fixture.h"
#include "support/qt/image_difference.h"

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include <functional>

namespace zelmar {
namespace {

using test_support::pinnedItem;

// Keeps the share of the widget each of its paints covered, and the last region painted.
class PaintRegions final : public QObject {
public:
    std::vector<double> covered;
    QRegion last;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const auto* widget = static_cast<QWidget*>(watched);
            double area = 0;
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region()) {
                area += static_cast<double>(rect.width()) * rect.height();
            }
            covered.push_back(area / (static_cast<double>(widget->width()) * widget->height()));
            last = static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

class PaletteRootViewRepaintTest : public test_support::PaletteViewTest {
protected:
    struct Case {
        const char* name;
        PaletteEdge edge;
        PaletteMaterial material;
        bool showNames;
        // Names black or white by what lies behind each.
        bool contrastNames = false;
        // Long enough that a magnified middle leaves the plate as it is.
        bool long_ = false;
    };

    PaletteConfiguration paletteFor(const Case& test) {
        PaletteConfiguration palette = makePalette(
            {applicationItem(1, "Mail"), applicationItem(2, "Notes"), pinnedItem(3, PaletteItemKind::divider),
             applicationItem(4, "Browser"), applicationItem(5, "Photos"), applicationItem(6, "Terminal"),
             PaletteItem::makeSpacer(PaletteSpacerKind::regular, test_support::uuidNumber(7)),
             applicationItem(8, "Music"), pinnedItem(9, PaletteItemKind::trash)});
        if (test.long_) {
            const std::vector<std::string> names{"Notes", "Browser", "Photos", "Terminal", "Music"};
            for (int number = 10; number < 24; ++number) {
                palette.items.insert(palette.items.end() - 1,
                                     applicationItem(number, names[static_cast<std::size_t>(number) % names.size()]));
            }
        }
        palette.edge = test.edge;
        palette.showsRunningApplicationIndicators = true;
        palette.appearance.material = test.material;
        palette.appearance.iconSize = 48;
        palette.appearance.iconPadding = 6;
        palette.appearance.magnificationEnabled = true;
        palette.appearance.showNames = test.showNames;
        palette.appearance.nameTextColorMode =
            test.contrastNames ? NameTextColorMode::automatic : NameTextColorMode::stencilLight;
        return palette;
    }

    // A Dock badge on the running application, long enough to stand far beyond its icon's square.
    static PaletteRootActions withBadge() {
        PaletteRootActions actions;
        actions.items.badgeLabel = [](const PalettePresentationItem& item, const PaletteConfiguration&) {
            return item.applicationBundleIdentifier() == "com.example.Mail" ? std::optional<std::string>("1234567")
                                                                            : std::nullopt;
        };
        return actions;
    }

    // What the view's part of its window's backing store holds now: on the offscreen platform, an
    // image.
    static QImage onScreen(QWidget& view) {
        QPaintDevice* device = view.backingStore() ? view.backingStore()->paintDevice() : nullptr;
        if (!device || device->devType() != QInternal::Image) {
            ADD_FAILURE() << "no image backing store";
            return {};
        }
        return static_cast<QImage*>(device)->copy(view.geometry()).convertToFormat(QImage::Format_RGB32);
    }

    // The offscreen platform's windows have no alpha, so nothing would clear what is repainted:
    // the view sits in a window that paints itself black first, as a translucent one is cleared.
    void showOnBlack(QWidget& window, PaletteRootView& view) {
        window.setAutoFillBackground(true);
        QPalette black = window.palette();
        black.setColor(QPalette::Window, Qt::black);
        window.setPalette(black);
        // Away from the window's corner, as a palette's content lies in its panel.
        window.resize(view.size() + QSize(48, 32));
        view.setParent(&window);
        view.move(24, 16);
        window.show();
        advance(0.1);
    }

    // The root view of `model`, placed along the bottom of the screen, drawn at scale 1 and shown in
    // `window`.
    std::unique_ptr<PaletteRootView> showAlongTheBottom(std::shared_ptr<PaletteModel> model, QWidget& window) {
        placeWindow(*model, Point{720, 60}, 160);
        environment_->setDisplayScale(1);
        auto view = makeRootView(std::move(model));
        render(*view, 1);
        showOnBlack(window, *view);
        return view;
    }

    // What lies right of `x` in `image`.
    static QImage from(const QImage& image, int x) { return image.copy(x, 0, image.width() - x, image.height()); }

    // The view drawn whole on black, as the window shows it.
    QImage wholeOnBlack(PaletteRootView& view) {
        const QImage whole = render(view, 1);
        QImage opaque(whole.size(), QImage::Format_RGB32);
        opaque.fill(Qt::black);
        QPainter(&opaque).drawImage(0, 0, whole);
        return opaque;
    }
};

TEST_F(PaletteRootViewRepaintTest, ASweptWindowRepaintedInPartsHoldsWhatOneWholePaintDraws) {
    const std::vector<Case> cases{
        {"bottom, Dock material, names", PaletteEdge::bottom, PaletteMaterial::dock, true},
        {"left, glass, no names", PaletteEdge::left, PaletteMaterial::glass, false},
        {"bottom, clear, names by contrast", PaletteEdge::bottom, PaletteMaterial::clear, true, true},
        {"bottom, glass, long", PaletteEdge::bottom, PaletteMaterial::glass, false, false, true},
    };
    // Names across the display's middle change fill as they move.
    wallpaper_ = test_support::fixedWallpaperSampler(main_, clock_, Rect(0, 0, kDisplayWidth, kDisplayHeight),
                                                     test_support::twoTonePicture());
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        runFixtureApplication("Mail", 401);
        // Its dot, without a badge, below its square.
        runFixtureApplication("Photos", 402);
        auto model = makeViewModel(paletteFor(test));
        const bool horizontal = isHorizontal(test.edge);
        placeWindow(*model, horizontal ? Point{720, 60} : Point{60, 450}, 160);
        environment_->setDisplayScale(1);
        auto view = makeRootView(model, withBadge());
        render(*view, 1);
        QWidget window;
        showOnBlack(window, *view);
        PaintRegions regions;
        view->installEventFilter(&regions);

        const PaletteRenderedLayout& layout = *view->lastLayout();
        const Rect first = layout.toScreen(layout.cells.front());
        const Rect last = layout.toScreen(layout.cells.back());
        // In, along the palette and back part of the way, then out.
        std::vector<Point> path;
        for (int step = 0; step <= 24; ++step) {
            const double along = step <= 16 ? step / 16.0 : 1 - (step - 16) / 16.0;
            path.push_back(horizontal ? Point{first.midX() + (last.midX() - first.midX()) * along, first.midY()}
                                      : Point{first.midX(), first.midY() + (last.midY() - first.midY()) * along});
        }
        for (std::size_t step = 0; step < path.size(); ++step) {
            presentation_->setMagnificationPoint(path[step]);
            advance(0.02);
            if (step % 6 == 5) {
                const QImage shown = onScreen(*view);
                EXPECT_LE(test_support::largestDifference(shown, wholeOnBlack(*view)), 1) << "at step " << step;
            }
        }
        // Held still, what the sweep left (looks kept from frame to frame) is what a fresh view draws.
        presentation_->setMagnificationPoint(path.front());
        advance(2);
        auto fresh = makeRootView(model, withBadge());
        render(*fresh, 1);
        advance(2);
        EXPECT_LE(test_support::largestDifference(onScreen(*view), wholeOnBlack(*fresh)), 1) << "held still";
        fresh.reset();
        presentation_->setMagnificationPoint(std::nullopt);
        advance(0.1);
        const QImage shown = onScreen(*view);
        EXPECT_LE(test_support::largestDifference(shown, wholeOnBlack(*view)), 1) << "after the pointer left";

        // The sweep was drawn in parts, not by whole repaints.
        ASSERT_FALSE(regions.covered.empty());
        EXPECT_LT(*std::min_element(regions.covered.begin(), regions.covered.end()), 0.5);
        view->removeEventFilter(&regions);
        view.reset();
    }
}

// Names moving by contrast over the wallpaper keep running sums of the rows they cross; back at
// rest the palette lets them go, and still draws what a fresh view draws.
TEST_F(PaletteRootViewRepaintTest, NamesBackAtRestKeepNoRowSumsOfTheWallpaper) {
    wallpaper_ = test_support::fixedWallpaperSampler(main_, clock_, Rect(0, 0, kDisplayWidth, kDisplayHeight),
                                                     test_support::twoTonePicture());
    const Case test{"bottom, clear, names by contrast", PaletteEdge::bottom, PaletteMaterial::clear, true, true};
    auto model = makeViewModel(paletteFor(test));
    QWidget window;
    auto view = showAlongTheBottom(model, window);
    const std::optional<WallpaperSample> sample = wallpaper_->sample(Rect(0, 0, kDisplayWidth, kDisplayHeight));
    ASSERT_TRUE(sample && sample->luminance);

    const PaletteRenderedLayout& layout = *view->lastLayout();
    const Rect first = layout.toScreen(layout.cells.front());
    const Rect last = layout.toScreen(layout.cells.back());
    for (int step = 0; step <= 24; ++step) {
        const double along = step <= 12 ? step / 12.0 : 1 - (step - 12) / 12.0;
        presentation_->setMagnificationPoint(Point{first.midX() + (last.midX() - first.midX()) * along, first.midY()});
        advance(0.02);
    }
    EXPECT_GT(sample->luminance->keptRowCount(), 0u) << "names moving under the pointer";

    presentation_->setMagnificationPoint(std::nullopt);
    advance(2);
    EXPECT_EQ(sample->luminance->keptRowCount(), 0u) << "at rest";
    auto fresh = makeRootView(model);
    render(*fresh, 1);
    advance(2);
    EXPECT_LE(test_support::largestDifference(onScreen(*view), wholeOnBlack(*fresh)), 1);
}

// A change that comes after a partial repaint of one end of the strip, to cells beyond it: the
// strip draws only what a repaint reaches, yet every cell still follows what it draws from.
TEST_F(PaletteRootViewRepaintTest, AChangeToCellsTheLastPartialRepaintLeftOutDrawsThemAsAFreshViewDoes) {
    auto picture = std::make_shared<ImageRepresentation>(test_support::plainPicture(255));
    auto url = std::make_shared<std::optional<Url>>(Url::fileURL("/Pictures/Light.png"));
    wallpaper_ = test_support::switchableWallpaperSampler(main_, clock_, Rect(0, 0, kDisplayWidth, kDisplayHeight),
                                                          picture, url);
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const std::vector<Change> changes{
        {"the Trash at the far end fills", [&] { icons_->trashStateDidChange(TrashState::full); }},
        {"the wallpaper behind the names darkens",
         [&] {
             *picture = test_support::plainPicture(0);
             *url = Url::fileURL("/Pictures/Dark.png");
             wallpaper_->refreshSources();
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        PaletteConfiguration palette =
            paletteFor({"bottom, Dock material, names", PaletteEdge::bottom, PaletteMaterial::dock, true});
        palette.appearance.nameTextColorMode = NameTextColorMode::automatic;
        auto model = makeViewModel(palette);
        QWidget window;
        auto view = showAlongTheBottom(model, window);
        PaintRegions regions;
        view->installEventFilter(&regions);

        // Qt repaints the first third of the window: the cells beyond it are not drawn.
        const QRect firstThird(0, 0, view->width() / 3, view->height());
        view->repaint(firstThird);
        ASSERT_EQ(regions.last, QRegion(firstThird));
        const int farEnd = firstThird.right() + 1;
        const QImage before = from(onScreen(*view), farEnd);

        change.apply();
        advance(0.1);
        const QImage shown = from(onScreen(*view), farEnd);
        EXPECT_GT(test_support::largestDifference(before, shown), 32) << "the change shows";
        auto fresh = makeRootView(model);
        render(*fresh, 1);
        EXPECT_LE(test_support::largestDifference(shown, from(wholeOnBlack(*fresh), farEnd)), 1);
        view->removeEventFilter(&regions);
        view.reset();
    }
}

// What a swept frame keeps from the frame before (the geometry of the laid-out revision, the cells'
// traits) follows a change of the items in the middle of a sweep: the frames after it draw what a
// view made afresh draws under the same pointer.
TEST_F(PaletteRootViewRepaintTest, AChangeOfTheItemsMidSweepDrawsWhatAFreshViewDraws) {
    struct Change {
        const char* name;
        std::function<void(PaletteModel&, PaletteConfiguration&)> apply;
        // Pressed with the change, and in the fresh view.
        std::optional<PalettePresentationItemID> pressed = std::nullopt;
    };
    const auto unchanged = [](PaletteModel&, PaletteConfiguration&) {};
    const auto reconfigure = [](PaletteModel& model, const PaletteConfiguration& palette) {
        model.setConfiguration(palette);
        model.setResolvedItems(resolvedViewItems(palette));
    };
    const std::vector<Change> changes{
        {"an item is added before the divider",
         [&](PaletteModel& model, PaletteConfiguration& palette) {
             palette.items.insert(palette.items.begin() + 1, applicationItem(10, "Music"));
             reconfigure(model, palette);
         }},
        {"the item before the divider is removed",
         [&](PaletteModel& model, PaletteConfiguration& palette) {
             palette.items.erase(palette.items.begin() + 1);
             reconfigure(model, palette);
         }},
        {"the first item is renamed",
         [&](PaletteModel& model, PaletteConfiguration& palette) {
             std::vector<ResolvedItem> resolved = resolvedViewItems(palette);
             resolved.front().displayName = "Post Office";
             model.setResolvedItems(std::move(resolved));
         }},
        {"the Trash's icon changes",
         [&](PaletteModel&, PaletteConfiguration&) { icons_->trashStateDidChange(TrashState::full); }},
        {"a cell is pressed", unchanged, PalettePresentationItemID::paletteItem(test_support::uuidNumber(5))},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        PaletteConfiguration palette =
            paletteFor({"bottom, Dock material, names", PaletteEdge::bottom, PaletteMaterial::dock, true});
        auto model = makeViewModel(palette);
        QWidget window;
        auto view = showAlongTheBottom(model, window);

        const PaletteRenderedLayout& layout = *view->lastLayout();
        const Rect first = layout.toScreen(layout.cells.front());
        const Rect last = layout.toScreen(layout.cells.back());
        const auto sweepTo = [&](double along) {
            presentation_->setMagnificationPoint(
                Point{first.midX() + (last.midX() - first.midX()) * along, first.midY()});
            advance(0.02);
        };
        for (int step = 0; step <= 6; ++step) {
            sweepTo(step / 12.0);
        }
        change.apply(*model, palette);
        view->strip().setPressedItemID(change.pressed);
        // The change's animations settle while the pointer moves on over the palette.
        for (int step = 7; step <= 9; ++step) {
            sweepTo(step / 12.0);
        }
        advance(1);
        sweepTo(10 / 12.0);
        const QImage shown = onScreen(*view);

        auto fresh = makeRootView(model);
        fresh->strip().setPressedItemID(change.pressed);
        render(*fresh, 1);
        advance(0.5);
        EXPECT_LE(test_support::largestDifference(shown, wholeOnBlack(*fresh)), 1);
        presentation_->setMagnificationPoint(std::nullopt);
        fresh.reset();
        view.reset();
        advance(0.1);
        icons_->trashStateDidChange(TrashState::empty);
    }
}

} // namespace
} // namespace zelmar
