// The program on a real X server (Xvfb), started on settings that hold a palette of the simulated
// Mac's applications while its first launch is still pending, so that this palette becomes the
// first-launch palette. The X server's own pointer (its test extension) then acts as the user:
// moving over the palette magnifies the icons under it, and a click on an application item
// launches the simulated application, bounces its icon and brings up its running indicator; an
// item's menu opens the customization popover, whose name field takes the X keyboard and renames
// the item; Ctrl+Q over the palette asks whether to quit. The screen shows each
// state (the screenshots stay in the tests' build folder). Skipped on the offscreen platform;
// ctest runs it under xvfb-run beside a compositing manager (see tests/CMakeLists.txt).

#include "support/app/palette_program_xvfb_fixture.h"

#include "items/interaction/views/item_customization_popover_widget.h"
#include "palette/window/views/tooltip_bubble_view.h"
#include "platform/qt/windows/panel.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/apps/world_documents.h"
#include "platform/sim/system/world_appearance.h"
#include "platform/sim/windows/world_windows.h"

#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

using PaletteLaunchXvfbTest = PaletteProgramXvfbTest;

TEST_F(PaletteLaunchXvfbTest, TheStoredPaletteShowsItsIconsMagnifiesUnderThePointerAndLaunchesOnAClick) {
    ASSERT_NO_FATAL_FAILURE(showPalette());
    const std::shared_ptr<PaletteModel> model = window->model();
    ZelmarStore& store = program->delegate()->controller()->store();
    EXPECT_EQ(model->configuration().id, seededPalette.id) << "the stored palette is introduced";
    EXPECT_EQ(store.palettes().size(), 1u) << "no palette is made for the first launch";
    EXPECT_FALSE(store.firstLaunchIsPending());
    EXPECT_TRUE(model->isEditing()) << "the first launch shows the palette in edit mode";
    const std::size_t count = seededPalette.items.size();

    // Every item shows its application's icon on the simulated desktop.
    ASSERT_TRUE(runUntil([&] { return iconFrames(*root).size() == count && !root->isAnimating(); }));
    const QImage desktop = desktopAlone();
    {
        const std::vector<Rect> icons = iconFrames(*root);
        const QImage shown = test_support::grabSettledScreen("stored_first_launch_palette.png");
        for (std::size_t index = 0; index < count; ++index) {
            EXPECT_GT(shareUnlike(shown, desktop, iconArea(icons[index])), 0.6) << "item " << index << " shows an icon";
            for (std::size_t other = 0; other < index; ++other) {
                EXPECT_GT(shareUnlike(shown, shown, iconArea(icons[index]), iconArea(icons[other])), 0.3)
                    << "items " << other << " and " << index << " show different icons";
            }
        }
    }

    // Out of edit mode the icons under the pointer magnify: the one under it most, growing away
    // from the screen edge, its neighbours less.
    model->setEditingMode(std::nullopt);
    ASSERT_TRUE(runUntil([&] { return !model->isEditing() && !root->isAnimating(); }));
    const std::vector<Rect> cells = cellFrames(*root);
    const std::vector<Rect> resting = iconFrames(*root);
    ASSERT_EQ(cells.size(), count);
    ASSERT_EQ(resting.size(), count);
    // The material draws over the display's wallpaper sample once its capture is in.
    ASSERT_TRUE(runUntil([&] { return components().icons.wallpaperSampler->sample(Rect(0, 0, 100, 50)).has_value(); }))
        << "no wallpaper sample";
    const QImage rest = test_support::grabSettledScreen("palette_at_rest.png");
    movePointerTo(Point(resting[1].midX(), resting[1].midY()));
    ASSERT_TRUE(runUntil([&] { return isMagnified(*root, *window, true); }))
        << "the palette does not magnify under the pointer";
    {
        const std::vector<Rect> magnified = iconFrames(*root);
        ASSERT_EQ(magnified.size(), count);
        EXPECT_GT(magnified[1].width(), resting[1].width() * 1.3) << "the icon under the pointer grows";
        EXPECT_DOUBLE_EQ(magnified[1].width(), magnified[1].height());
        EXPECT_GT(magnified[0].width(), resting[0].width()) << "its neighbour grows";
        EXPECT_LT(magnified[0].width(), magnified[1].width()) << "but less";
        EXPECT_LT(magnified[3].width(), magnified[2].width()) << "a far icon grows least";
        EXPECT_NEAR(magnified[1].minY(), resting[1].minY(), 1) << "icons grow away from the edge";
        const QImage screen = test_support::grabSettledScreen("magnified_palette.png");
        const Rect grown(magnified[1].minX(), resting[1].maxY(), magnified[1].width(),
                         magnified[1].maxY() - resting[1].maxY());
        EXPECT_GT(shareUnlike(screen, desktop, iconArea(grown)), 0.6)
            << "the screen shows the grown icon above where it rests";
    }

    // Away from the palette the icons shrink back.
    movePointerTo(Point(resting[1].midX(), 600));
    ASSERT_TRUE(runUntil([&] { return isMagnified(*root, *window, false); }));
    EXPECT_EQ(iconFrames(*root), resting);

    // A click on Notes (not running) launches it: its icon bounces, then shows a running indicator.
    const PalettePresentationItemID notes = PalettePresentationItemID::paletteItem(seededPalette.items[0].id);
    platform::sim::World& world = program->appHost()->world();
    ASSERT_EQ(world.apps().process("com.example.Notes"), nullptr);
    movePointerTo(Point(resting[0].midX(), resting[0].midY()));
    ASSERT_TRUE(runUntil([&] { return isMagnified(*root, *window, true); }));
    const Rect notesIcon = iconFrames(*root)[0];
    ASSERT_TRUE(notesIcon.contains(Point(resting[0].midX(), resting[0].midY()))) << "the pointer is on Notes";
    pointer->press();
    ASSERT_TRUE(runUntil([&] { return root->strip().pressedItemID() == notes; }, 0ms)) << "the press reaches the cell";
    pointer->release();
    ASSERT_TRUE(runUntil([&] { return world.apps().process("com.example.Notes") != nullptr; }, 0ms))
        << "the click does not launch the application";

    // A copy of the icon rises out of the palette and falls back while the real icon is hidden.
    double highest = 0;
    bool hiddenWhileRisen = true;
    bool screenShowsBounce = false;
    ASSERT_TRUE(runUntil(
        [&] {
            const PaletteLaunchingIcon* icon = root->strip().launchingIcon(notes);
            const PaletteLaunchAnimationAnchor* anchor = icon ? icon->anchor() : nullptr;
            const double rise = anchor ? anchor->translation().y : 0;
            if (rise > notesIcon.height() * 0.2 && !screenShowsBounce) {
                const QImage bouncing = test_support::grabSettledScreen("bouncing_icon.png");
                const Rect above(notesIcon.minX(), notesIcon.maxY(), notesIcon.width(), rise * 0.8);
                screenShowsBounce = shareUnlike(bouncing, desktop, iconArea(above)) > 0.6;
            }
            highest = std::max(highest, rise);
            hiddenWhileRisen = hiddenWhileRisen && (rise == 0 || icon->hidesIcon());
            return highest > 0 && rise == 0 && icon && !icon->hidesIcon();
        },
        10ms))
        << "the icon does not bounce";
    EXPECT_GT(highest, notesIcon.height() * 0.25) << "it rises about a third of its size";
    EXPECT_TRUE(hiddenWhileRisen) << "the real icon is hidden while its copy is in the air";
    EXPECT_TRUE(screenShowsBounce) << "the screen shows the icon above the palette";

    // The running application is the item's: its cell shows the running indicator.
    ASSERT_TRUE(runUntil([&] {
        for (const PalettePresentationItem& item : model->presentationItems()) {
            if (item.id == notes) {
                return item.isRunningApplication();
            }
        }
        return false;
    })) << "the launched application does not own its item";
    movePointerTo(Point(resting[0].midX(), 600));
    ASSERT_TRUE(runUntil([&] { return isMagnified(*root, *window, false); }));
    const QImage running = test_support::grabSettledScreen("launched_application.png");
    EXPECT_GT(shareUnlike(running, rest, indicatorArea(cells[0])), 0.15) << "a running indicator appears under Notes";
    EXPECT_LT(shareUnlike(running, rest, indicatorArea(cells[1])), 0.05) << "none appears under Music";
}

TEST_F(PaletteLaunchXvfbTest, ASecondaryClickOnAnItemShowsItsMenuAboveThePalette) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    const QImage desktop = desktopAlone();
    ASSERT_NO_FATAL_FAILURE(restPointerOnIcon(2)) << "on Photos";
    const Rect photosIcon = iconFrames(*root)[2];
    const Rect palette = root->lastLayout()->toScreen(root->lastLayout()->bodyFrame);

    // The menu is looked at, and closed, from inside its own tracking loop.
    QStringList titles;
    QRect shownFrame;
    QImage screen;
    ASSERT_TRUE(withContextMenu([&](QMenu& menu) {
        titles = titlesOf(menu);
        shownFrame = menu.geometry();
        screen = test_support::grabSettledScreen("item_context_menu.png");
        menu.close();
    })) << "no menu opens";

    EXPECT_TRUE(titles.contains("Reveal in Finder")) << titles.join(", ").toStdString();
    EXPECT_TRUE(titles.contains("Copy Path"));
    EXPECT_TRUE(titles.contains("Edit Palette…"));
    const QRect body = platform::qt::qtRectFromAppKit(palette);
    EXPECT_LE(shownFrame.bottom(), body.top()) << "the menu opens above the palette, not over it";
    EXPECT_NEAR(shownFrame.center().x(), platform::qt::qtRectFromAppKit(photosIcon).center().x(), 8)
        << "centred on the item";
    EXPECT_GT(shareUnlike(screen, desktop, shownFrame.adjusted(4, 4, -4, -4)), 0.5) << "the screen shows the menu";
    EXPECT_FALSE(root->strip().pressedItemID()) << "the item is no longer drawn pressed once the menu closed";
}

TEST_F(PaletteLaunchXvfbTest, CustomizeItemOnAnItemsMenuOpensThePopoverWhichFollowsTheAppearanceAndRenamesTheItem) {
    ASSERT_NO_FATAL_FAILURE(showPalette());
    const std::shared_ptr<PaletteModel> model = window->model();
    // The first-launch palette opens in edit mode, where items can be customized.
    ASSERT_TRUE(runUntil([&] { return model->isEditing() && !root->isAnimating() && cellFrames(*root).size() == 4; }));
    // A press beside the item would open the palette's own menu: the pointer rests where the server
    // and the program both have Notes.
    ASSERT_NO_FATAL_FAILURE(restPointerOnCell(0));

    const std::optional<QStringList> titles = chooseFromContextMenu("Customize Item…");
    ASSERT_TRUE(titles) << "no menu opens";
    ASSERT_TRUE(titles->contains("Customize Item…")) << titles->join(", ").toStdString();

    // The popover's content has no meta-object of its own: it is told apart by its type.
    const auto shownPopover = []() -> views::ItemCustomizationPopoverWidget* {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (QWidget* child : top->findChildren<QWidget*>()) {
                if (auto* popover = dynamic_cast<views::ItemCustomizationPopoverWidget*>(child);
                    popover && popover->isVisible()) {
                    return popover;
                }
            }
        }
        return nullptr;
    };
    ASSERT_TRUE(runUntil([&] { return shownPopover() != nullptr; })) << "the popover does not open";
    views::ItemCustomizationPopoverWidget& popover = *shownPopover();
    // It opens just above Notes, its arrow pointing down at the item.
    const Rect bubble = platform::qt::appKitRectFromQt(popover.window()->geometry());
    const Rect notesNow = cellFrames(*root)[0];
    EXPECT_NEAR(bubble.minY() + BubbleMetrics::margin, notesNow.maxY() + BubbleMetrics::gap, 6)
        << "the popover opens far from its item";
    EXPECT_LE(bubble.minX(), notesNow.midX());
    EXPECT_GE(bubble.maxX(), notesNow.midX());
    EXPECT_TRUE(popover.isNameFieldFilled()) << "the light appearance fills the name field";

    // The system turns dark while the popover shows: its name field follows.
    program->appHost()->world().appearance().setDark(true);
    EXPECT_TRUE(runUntil([&] { return !popover.isNameFieldFilled(); })) << "the name field keeps the light fill";
    test_support::grabSettledScreen("item_customization_popover_dark.png");

    // The X pointer clicks into the name field, which takes the X keyboard: the name is typed
    // there as on the user's keyboard, over what the field held (Ctrl+A selects it).
    QLineEdit& name = popover.nameField();
    ASSERT_NO_FATAL_FAILURE(clickWhenItHoldsStill(name));
    ASSERT_TRUE(runUntil([&] { return shownPopover() == &popover; })) << "a click in the field closes the popover";
    ASSERT_TRUE(runUntil([&] { return name.hasFocus() && name.window()->isActiveWindow(); }))
        << "the field does not take the keyboard";
    pointer->pressChord({"Control_L", "a"});
    pointer->type("Scratchpad");
    ASSERT_TRUE(runUntil([&] { return name.text() == "Scratchpad"; })) << "typing does not reach the field";
    ASSERT_NO_FATAL_FAILURE(clickWhenItHoldsStill(popover.doneButton()));

    EXPECT_TRUE(runUntil([&] { return shownPopover() == nullptr; })) << "Done closes the popover";
    EXPECT_TRUE(runUntil([&] {
        const auto& cells = model->displayedPresentationItems();
        return !cells.empty() && cells.front().displayTitle() == "Scratchpad";
    })) << "the item keeps its old name";
}

TEST_F(PaletteLaunchXvfbTest, CtrlQOverThePaletteAsksWhetherToQuitAndCancelKeepsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    ASSERT_NO_FATAL_FAILURE(restPointerOnIcon(1)) << "on Music";

    // The question runs its own modal loop: it is answered from inside it, with the X pointer.
    QString question;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!question.isEmpty() || !box || !isShownWhereQtHasIt(*box)) {
            return;
        }
        question = box->text();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == "Cancel") {
                const QPoint at = button->mapToGlobal(button->rect().center());
                pointer->moveTo(at.x(), at.y());
                pointer->press(1);
                pointer->release(1);
            }
        }
    });
    look.start();
    pointer->pressChord({"Control_L", "q"});
    EXPECT_TRUE(runUntil([&] { return !question.isEmpty(); })) << "Ctrl+Q over the palette is ignored";
    look.stop();
    EXPECT_EQ(question, "Are you sure you want to Quit Zelmar Vek?");
    EXPECT_TRUE(runUntil([&] { return QApplication::activeModalWidget() == nullptr; })) << "Cancel keeps the question";
    EXPECT_TRUE(window->panel().window().isVisible()) << "Cancel keeps the program";
}

TEST_F(PaletteLaunchXvfbTest, HoveringAnItemShowsItsNameInABubbleAboveIt) {
    ASSERT_NO_FATAL_FAILURE(showPalette());
    const std::shared_ptr<PaletteModel> model = window->model();
    model->setEditingMode(std::nullopt);
    PaletteConfiguration palette = program->delegate()->controller()->store().palettes().front();
    palette.appearance.showToolTips = true;
    program->delegate()->controller()->store().updatePalette(palette);
    const std::size_t count = seededPalette.items.size();
    ASSERT_TRUE(runUntil([&] {
        return model->configuration().appearance.showToolTips && !model->isEditing() &&
               iconFrames(*root).size() == count && !root->isAnimating();
    }));
    const std::vector<Rect> cells = cellFrames(*root);
    const std::vector<Rect> resting = iconFrames(*root);
    ASSERT_EQ(cells.size(), count);
    const QImage desktop = desktopAlone();
    EXPECT_EQ(window->tooltipPanel().panel(), nullptr) << "no bubble before the pointer comes";

    // Over Music, the palette's second item, its bubble shows its name above it.
    movePointerTo(Point(resting[1].midX(), resting[1].midY()));
    ASSERT_TRUE(runUntil([&] { return window->tooltipPanel().isVisible() && isMagnified(*root, *window, true); }))
        << "no bubble over the hovered item";
    const TooltipBubbleHosting* hosting = window->tooltipPanel().hosting();
    ASSERT_NE(hosting, nullptr);
    EXPECT_EQ(hosting->bubble().title, "Music");
    EXPECT_EQ(hosting->bubble().arrowEdge, BubbleArrowEdge::bottom) << "pointing down at the bottom palette";
    const Rect bubble = window->tooltipPanel().panel()->frame();
    EXPECT_GE(bubble.minY() + BubbleMetrics::margin, cells[1].maxY()) << "above the item";
    EXPECT_LT(bubble.minY(), window->panel().window().frame().maxY() + 120) << "close to the palette";
    // The palette magnifies under the pointer: the arrow's tip stands just above the magnified icon.
    const Rect magnified = iconFrames(*root)[1];
    EXPECT_GT(magnified.height(), resting[1].height() + 10) << "the icon is magnified";
    EXPECT_GE(bubble.minY() + BubbleMetrics::margin, magnified.maxY()) << "the bubble covers the magnified icon";
    EXPECT_NEAR(bubble.minY() + BubbleMetrics::margin, magnified.maxY() + BubbleMetrics::gap, 12)
        << "the bubble ignores the magnification";
    EXPECT_NEAR(bubble.midX(), magnified.midX(), 2) << "centred on the magnified icon";
    auto* panel = dynamic_cast<const platform::qt::Panel*>(window->tooltipPanel().panel());
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(dynamic_cast<const views::TooltipBubbleView*>(&panel->widget()), nullptr);
    EXPECT_TRUE(panel->widget().isVisible());

    // The screen shows the bubble over the desktop.
    const QImage shown = test_support::grabSettledScreen("tooltip_bubble.png");
    const Rect body = bubble.insetBy(bubble.width() * 0.3, bubble.height() * 0.35);
    EXPECT_GT(shareUnlike(shown, desktop, platform::qt::qtRectFromAppKit(body)), 0.6) << "the bubble is on screen";

    // Away from the palette the bubble goes.
    movePointerTo(Point(resting[1].midX(), 600));
    ASSERT_TRUE(runUntil([&] { return window->tooltipPanel().panel() == nullptr; })) << "the bubble stays";
}

// The same program with a file in its palette: "Reveal in Finder" chosen from the file's menu with
// the X pointer has the simulated Finder show the file.
class PaletteFileRevealXvfbTest : public PaletteProgramXvfbTest {
protected:
    void SetUp() override {
        report = folder.path() / "Quarterly Report.txt";
        std::ofstream(report) << "report";
        fileItem = report;
        PaletteProgramXvfbTest::SetUp();
    }

    std::filesystem::path report;
};

TEST_F(PaletteFileRevealXvfbTest, RevealInFinderOnAFileItemsMenuShowsTheFileInTheFinder) {
    const std::size_t count = seededPalette.items.size();
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(count));
    ASSERT_NO_FATAL_FAILURE(restPointerOnIcon(count - 1)) << "on the file";

    const std::optional<QStringList> titles = chooseFromContextMenu("Reveal in Finder");
    ASSERT_TRUE(titles) << "no menu opens";
    ASSERT_TRUE(titles->contains("Reveal in Finder")) << titles->join(", ").toStdString();

    platform::sim::World& world = program->appHost()->world();
    EXPECT_TRUE(runUntil([&] {
        for (const platform::sim::Call& call : world.calls().named("Workspace.reveal")) {
            if (std::find(call.arguments.begin(), call.arguments.end(), report.string()) != call.arguments.end()) {
                return true;
            }
        }
        return false;
    })) << "the Finder is not asked to show the file";

    // The Finder shows it: its window on the file's folder, in front, with the file selected.
    const auto finder = world.apps().process(platform::sim::kFinderIdentifier);
    ASSERT_TRUE(finder);
    EXPECT_EQ(world.apps().frontmost()->bundleIdentifier, std::string(platform::sim::kFinderIdentifier));
    const std::vector<platform::sim::SimWindow> windows = world.windows().list();
    const auto shown = std::find_if(windows.begin(), windows.end(), [&](const platform::sim::SimWindow& window) {
        return window.owner == finder->processIdentifier;
    });
    ASSERT_NE(shown, windows.end()) << "no window of the Finder";
    EXPECT_EQ(world.documents().shownIn(shown->number), report.parent_path().string());
    EXPECT_EQ(world.documents().selectionIn(shown->number), std::vector<std::string>{report.filename().string()});
}

} // namespace
} // namespace zelmar::app
