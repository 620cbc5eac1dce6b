// The program on a real X server (Xvfb), with its palette at the bottom of the screen. The X
// server's pointer and keyboard act as the user: the menu-bar item's "Palettes…" opens the editor
// beside the palette, the name field renames it, a drag of the icon-size slider resizes the palette
// while the button is still held, and after quitting the settings file holds both. Skipped on the
// offscreen platform; ctest runs it under xvfb-run beside a compositing manager (see
// tests/CMakeLists.txt).

#include "support/app/editor_program_xvfb_fixture.h"
#include "support/app/program_process.h"
#include "support/layout/palette_bodies.h"

#include "app/core/windows/scene_windows.h"

#include "editor/view/palette_icon_sizing_section.h"
#include "editor/view/palette_management_bar.h"
#include "editor/view/palette_name_editor.h"
#include "editor/view/palette_preset_popover.h"
#include "editor/view/palettes_editor_view.h"
#include "editor/widgets/appearance/adjustable_appearance_row.h"
#include "editor/widgets/appearance/appearance_slider.h"
#include "editor/widgets/menu_picker.h"
#include "palette_model/palette_model.h"
#include "platform/sim/desktop_scene.h"

#include "foundation/logging/log_sink.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class PalettesEditorXvfbTest : public EditorProgramXvfbTest {
protected:
    editor::PalettesEditorWindowsController& editors() { return *components().editor.editorWindows; }

    // The middle of the slider's handle, in X's screen coordinates.
    static QPoint handleCentre(QSlider& slider) {
        QStyleOptionSlider option;
        option.initFrom(&slider);
        option.orientation = slider.orientation();
        option.minimum = slider.minimum();
        option.maximum = slider.maximum();
        option.sliderPosition = slider.sliderPosition();
        option.sliderValue = slider.value();
        option.singleStep = slider.singleStep();
        option.pageStep = slider.pageStep();
        option.upsideDown = slider.invertedAppearance() != (slider.layoutDirection() == Qt::RightToLeft);
        option.subControls = QStyle::SC_All;
        const QRect handle =
            slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
        return slider.mapToGlobal(handle.center());
    }

    // Opens the editor of the seeded palette's display; asserts that it shows with the palette in edit
    // mode.
    void openEditor() {
        editors().showEditors(editor::PalettesEditorPresentation::selectedDisplays, seededPalette.id, seededRecord.id);
        ASSERT_TRUE(runUntil([&] {
            return editorWidget() && editorWidget()->isVisible() && window->model()->isEditing();
        })) << "no editor window";
    }

    // Whether `frame` misses the seeded display's palettes and their Done buttons as they stand, the
    // editor's gap left out.
    bool clearOfThePalettes(const Rect& frame) {
        const std::vector<Rect> palettes =
            components().paletteWindows.coordinator->paletteExclusionFrames(seededRecord.id);
        return !palettes.empty() && frame.height() > 0 &&
               std::none_of(palettes.begin(), palettes.end(),
                            [&](const Rect& palette) { return frame.intersects(palette); });
    }
    Rect editorFrame() { return platform::qt::appKitRectFromQt(editorWidget()->frameGeometry()); }
    static std::string describe(const Rect& frame) {
        return std::to_string(frame.minY()) + "–" + std::to_string(frame.maxY());
    }
    std::string describePalettes() {
        std::string text;
        for (const Rect& palette : components().paletteWindows.coordinator->paletteExclusionFrames(seededRecord.id)) {
            text += describe(palette) + " ";
        }
        return text;
    }

    // Chooses the Appearance tab and presses the X pointer on the icon-size slider's handle: the
    // slider, being dragged, and where the press was.
    void pressIconSizeSlider(editor::AppearanceSlider*& slider, QPoint& start) {
        ASSERT_NO_FATAL_FAILURE(chooseTab("appearance"));
        ASSERT_TRUE(runUntil([&] {
            auto* sizing = inEditor<editor::PaletteIconSizingSection>();
            slider = sizing ? sizing->iconSizeRow()->slider() : nullptr;
            return slider && slider->isVisible();
        })) << "no icon-size slider";
        start = handleCentre(*slider);
        pointer->moveTo(start.x(), start.y());
        ASSERT_TRUE(runUntil([&] { return pressReaches(*slider); })) << "a press does not reach the slider";
        pointer->press();
        ASSERT_TRUE(runUntil([&] { return slider->isEditing(); })) << "the press does not reach the slider";
    }

    // Opens the editor of the seeded palette and clicks its "+": the popover it presents.
    void openPresetPopover(editor::PaletteManagementBar*& bar, editor::PalettePresetPopover*& popover) {
        editors().showEditors(editor::PalettesEditorPresentation::selectedDisplays, seededPalette.id, seededRecord.id);
        ASSERT_TRUE(runUntil([&] { return editorWidget() && editorWidget()->isVisible(); })) << "no editor window";
        bar = inEditor<editor::PaletteManagementBar>();
        ASSERT_NE(bar, nullptr);
        clickWidget(*bar->newButton());
        ASSERT_TRUE(runUntil([&] {
            popover = bar->createPopover();
            return popover && popover->isVisible();
        })) << "\"+\" presents no popover";
    }

    // Adds a palette through the editor's "+" and its popover, as the user does, from `preset`.
    void addFromPreset(const QString& preset, PaletteConfiguration& added) {
        const ZelmarStore& store = program->delegate()->controller()->store();
        const std::size_t before = store.palettes().size();
        editor::PaletteManagementBar* bar = nullptr;
        editor::PalettePresetPopover* popover = nullptr;
        ASSERT_NO_FATAL_FAILURE(openPresetPopover(bar, popover));
        ASSERT_NO_FATAL_FAILURE(chooseFromPicker(*popover->picker(), preset));
        clickWidget(*popover->addPaletteButton());
        ASSERT_TRUE(runUntil([&] { return store.palettes().size() == before + 1; })) << "no palette added";
        added = store.palettes().back();
    }
};

TEST_F(PalettesEditorXvfbTest, TheMenuBarOpensTheEditorBesideThePaletteWhereRenamingAndSizingShowAtOnceAndAreKept) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    const std::shared_ptr<PaletteModel> model = window->model();
    ASSERT_FALSE(editors().hasEditors()) << "an editor opened by itself";

    // The menu-bar item's menu, and "Palettes…" in it.
    const platform::sim::DesktopScene scene = platform::sim::desktopScene(program->appHost()->world());
    ASSERT_FALSE(scene.displays.empty());
    ASSERT_FALSE(scene.displays.front().statusItems.empty()) << "no menu-bar item";
    const Rect item = scene.displays.front().statusItems.front().frame;
    movePointerTo(Point(item.midX(), item.midY()));
    const std::optional<QStringList> titles = chooseFromContextMenu(QString::fromUtf8("Palettes\u2026"), 1);
    ASSERT_TRUE(titles) << "the menu-bar item shows no menu";
    ASSERT_TRUE(titles->contains(QString::fromUtf8("Palettes\u2026"))) << titles->join(", ").toStdString();
    ASSERT_TRUE(runUntil([&] { return editorWidget() && editorWidget()->isVisible(); })) << "no editor window";
    ASSERT_TRUE(runUntil([&] { return model->isEditing(); })) << "the open editor leaves the palette out of edit mode";
    EXPECT_EQ(editors().window(seededRecord.id)->title(), "Palettes");

    // Beside the palette and clear of its frame widened by the editor's gap.
    const Rect paletteFrame = window->panel().window().frame();
    const auto clearOfThePalettes = [&](const Rect& editorFrame) {
        const std::vector<Rect> palettes =
            components().paletteWindows.coordinator->paletteExclusionFrames(seededRecord.id);
        return !palettes.empty() && std::none_of(palettes.begin(), palettes.end(), [&](const Rect& palette) {
            return editorFrame.intersects(palette.insetBy(-10, -10));
        });
    };
    ASSERT_TRUE(runUntil([&] {
        const Rect editorFrame = editors().window(seededRecord.id)->frame();
        return editorFrame.height() > 0 && clearOfThePalettes(editorFrame);
    })) << "the editor window overlaps the palette";
    test_support::grabSettledScreen("palettes_editor_open.png");

    // Renamed by typing into the General tab's name field; the picker shows the new name.
    ASSERT_NO_FATAL_FAILURE(chooseTab("general"));
    QLineEdit* field = nullptr;
    ASSERT_TRUE(runUntil([&] {
        auto* names = inEditor<editor::PaletteNameEditor>();
        field = names ? names->field() : nullptr;
        return field && field->isVisible();
    })) << "no name field";
    clickWidget(*field);
    ASSERT_TRUE(runUntil([&] { return field->hasFocus(); })) << "the name field takes no focus";
    pointer->pressChord({"Control_L", "a"});
    pointer->type("Tools");
    ASSERT_TRUE(runUntil([&] { return model->configuration().name == "Tools"; }))
        << "the palette is named \"" << model->configuration().name << "\"";
    auto* bar = inEditor<editor::PaletteManagementBar>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(runUntil([&] { return bar->picker()->currentText() == "Tools"; })) << "the picker shows the old name";

    // The icon-size slider, dragged with the X pointer: the palette resizes before the release.
    const double sizeBefore = model->configuration().appearance.iconSize;
    editor::AppearanceSlider* slider = nullptr;
    QPoint start;
    ASSERT_NO_FATAL_FAILURE(pressIconSizeSlider(slider, start));
    bool resizedDuringTheDrag = false;
    for (int step = 1; step <= 8 && !resizedDuringTheDrag; ++step) {
        pointer->moveTo(start.x() + step * 12, start.y());
        resizedDuringTheDrag = runUntil([&] { return window->panel().window().frame() != paletteFrame; }, 20ms);
    }
    EXPECT_TRUE(resizedDuringTheDrag) << "the palette keeps its frame while the slider is dragged";
    EXPECT_TRUE(slider->isEditing()) << "the drag ended before the release";
    test_support::grabSettledScreen("palettes_editor_icon_size_drag.png");
    pointer->release();
    ASSERT_TRUE(runUntil([&] { return !slider->isEditing() && !model->hasIconSizingSession(); }));
    const double sizeAfter = model->configuration().appearance.iconSize;
    EXPECT_GT(sizeAfter, sizeBefore) << "the stored icon size did not grow";

    // Quit; the next run reads the new name and size.
    test_support::quitProgram(program);
    const auto stored = test_support::readProgramSettingsFile(folder.path(), kProgramBundle);
    ASSERT_TRUE(stored.has_value()) << stored.error().debugDescription();
    const std::optional<PaletteConfiguration> palette = (*stored)->palette(seededPalette.id);
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->name, "Tools");
    EXPECT_EQ(palette->resolvedForDisplay(seededRecord.id).appearance.iconSize, sizeAfter);
}

// Palettes float above the editor and the settings window: dragged to the top edge, the palette
// would cover the editor's title bar, tabs and management bar. The editor moves clear of it and of
// its Done button, and the settings window, opened then and again after editing ends, opens clear
// of it too.
TEST_F(PalettesEditorXvfbTest, TheEditorAndTheSettingsKeepClearOfAPaletteDraggedToTheTopEdge) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    const std::shared_ptr<PaletteModel> model = window->model();
    ASSERT_NO_FATAL_FAILURE(openEditor());
    const auto clearOfThePalette = [&](const Rect& frame) { return clearOfThePalettes(frame); };
    const auto editorFrame = [&] { return this->editorFrame(); };
    ASSERT_TRUE(runUntil([&] { return clearOfThePalette(editorFrame()); })) << "the editor opens over the palette";

    ASSERT_TRUE(
        runUntil([&] { return !root->isAnimating() && cellFrames(*root).size() == seededPalette.items.size(); }));
    ASSERT_NO_FATAL_FAILURE(restPointerOnCell(1));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_NO_FATAL_FAILURE(shiftDragPaletteTo(QPoint(screen.center().x(), screen.top() + 60)));
    ASSERT_TRUE(runUntil([&] { return model->configuration().edge == PaletteEdge::top && !root->isAnimating(); }))
        << "the drag does not take the palette to the top edge";
    EXPECT_TRUE(runUntilHeld([&] { return clearOfThePalette(editorFrame()); }, editorFrame))
        << "the palette at the top edge covers the editor";
    (void)test_support::grabSettledScreen("palettes_editor_beside_top_palette.png");

    // The settings window, opened while editing and again after it.
    const SceneWindows& scenes = *program->sceneWindows();
    for (const bool editing : {true, false}) {
        SCOPED_TRACE(editing ? "while editing" : "after editing");
        if (!editing) {
            QWidget* settings = scenes.settingsWindow();
            ASSERT_NE(settings, nullptr);
            settings->close();
            editors().closeAllEditors();
            ASSERT_TRUE(runUntil([&] { return !model->isEditing() && !settings->isVisible(); }));
        }
        program->delegate()->presentSettings();
        ASSERT_TRUE(runUntil([&] { return scenes.settingsWindow() && scenes.settingsWindow()->isVisible(); }))
            << "no settings window";
        const auto settingsFrame = [&] {
            return platform::qt::appKitRectFromQt(scenes.settingsWindow()->frameGeometry());
        };
        EXPECT_TRUE(runUntilHeld([&] { return clearOfThePalette(settingsFrame()); }, settingsFrame))
            << "the settings window opens under the palette";
    }
    (void)test_support::grabSettledScreen("settings_beside_top_palette.png");
}

// The icon-size slider grows the palette below the editor into the editor's place; the editor
// stays put while the slider is held and moves clear of the grown palette once it is released.
TEST_F(PalettesEditorXvfbTest, TheEditorKeepsClearOfAPaletteTheIconSizeSliderGrew) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    const std::shared_ptr<PaletteModel> model = window->model();
    ASSERT_NO_FATAL_FAILURE(openEditor());
    editor::AppearanceSlider* slider = nullptr;
    QPoint start;
    ASSERT_NO_FATAL_FAILURE(pressIconSizeSlider(slider, start));
    const auto editorFrame = [&] { return this->editorFrame(); };
    ASSERT_TRUE(runUntilHeld([&] { return clearOfThePalettes(editorFrame()); }, editorFrame))
        << "the editor stands over the palette before the drag";
    const Rect before = editorFrame();

    // Towards the largest icons, until the palette reaches where the editor stands.
    const auto coversTheEditor = [&] {
        const std::vector<Rect> palettes =
            components().paletteWindows.coordinator->paletteExclusionFrames(seededRecord.id);
        return std::any_of(palettes.begin(), palettes.end(),
                           [&](const Rect& palette) { return palette.intersects(before); });
    };
    const auto paletteFrame = [&] { return window->panel().window().frame(); };
    bool covers = false;
    for (int step = 1; !covers && slider->sliderPosition() < slider->maximum(); ++step) {
        const int position = slider->sliderPosition();
        pointer->moveTo(start.x() + step * 12, start.y());
        ASSERT_TRUE(runUntil([&] { return slider->sliderPosition() != position; })) << "the slider does not follow";
        ASSERT_TRUE(runUntilHeld([] { return true; }, paletteFrame));
        covers = coversTheEditor();
    }
    ASSERT_TRUE(covers) << "the largest icons leave the palette clear of the editor";
    EXPECT_TRUE(slider->isEditing()) << "the drag ended before the release";
    EXPECT_EQ(editorFrame(), before) << "the editor moved while the icons were being sized";
    pointer->release();
    ASSERT_TRUE(runUntil([&] { return !slider->isEditing() && !model->hasIconSizingSession(); }));
    EXPECT_TRUE(runUntilHeld([&] { return clearOfThePalettes(editorFrame()); }, editorFrame))
        << "the grown palette covers the editor";
    (void)test_support::grabSettledScreen("palettes_editor_beside_grown_palette.png");
}

// A palette in the middle of the bottom edge shows its Done button above it only once editing has
// begun, after the editor took its first frame down to the palette: the editor then makes room for
// the button too, or the button covers its lowest rows.
class PalettesEditorAboveACentredPaletteXvfbTest : public PalettesEditorXvfbTest {
protected:
    PalettesEditorAboveACentredPaletteXvfbTest() { seededAnchor = PaletteAnchor::center; }
};

TEST_F(PalettesEditorAboveACentredPaletteXvfbTest, TheEditorMakesRoomForTheDoneButtonThatShowsAfterItOpens) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    editors().showEditors(editor::PalettesEditorPresentation::selectedDisplays, seededPalette.id, seededRecord.id);
    ASSERT_TRUE(runUntil([&] {
        return editorWidget() && editorWidget()->isVisible() && window->doneButton().visibleFrame().has_value();
    })) << "no editor window, or no Done button";
    const auto editorFrame = [&] { return platform::qt::appKitRectFromQt(editorWidget()->frameGeometry()); };
    EXPECT_TRUE(runUntilHeld(
        [&] {
            const std::optional<Rect> done = window->doneButton().visibleFrame();
            return done && !editorFrame().intersects(*done);
        },
        editorFrame))
        << "the Done button covers the editor";
    (void)test_support::grabSettledScreen("palettes_editor_above_centred_palette.png");
}

// Palettes in the middle of the bottom and the top edge, under the editor's column: each step
// between them moves the Done button to the other edge. The user clicks "Next Palette" again and
// again without moving the pointer: every click takes the next palette. The editor moves only when
// the newly edited palette would cover it, and then once.
class PalettesEditorBetweenTwoEdgesXvfbTest : public PalettesEditorXvfbTest {
protected:
    PalettesEditorBetweenTwoEdgesXvfbTest() { seededAnchor = PaletteAnchor::center; }
};

TEST_F(PalettesEditorBetweenTwoEdgesXvfbTest, TheStepButtonsStayUnderThePointerWhileSteppingBetweenEdges) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    ZelmarStore& store = program->delegate()->controller()->store();
    PaletteConfiguration top = PaletteConfiguration::makeNew("Top", seededRecord.id);
    top.edge = PaletteEdge::top;
    top.relativePlacement = PaletteRelativePlacement{PaletteAnchor::center, 0, std::nullopt};
    std::vector<PaletteItem> items;
    for (PaletteItem item : seededPalette.items) {
        item.id = Uuid::random();
        items.push_back(std::move(item));
    }
    top.items = std::move(items);
    store.setPalettes({*store.palette(seededPalette.id), top});
    ASSERT_TRUE(runUntil([&] { return components().paletteWindows.coordinator->controllers().size() == 2; }));
    ASSERT_NO_FATAL_FAILURE(openEditor());
    editor::PalettesEditorWindowsController& windows = editors();
    const auto doneButtonShown = [&] {
        for (const auto& [instance, controller] : components().paletteWindows.coordinator->controllers()) {
            if (instance.paletteID == windows.effectiveSelectedPaletteID(seededRecord.id) &&
                controller->doneButton().visibleFrame()) {
                return true;
            }
        }
        return false;
    };
    const auto held = [&] { return std::pair(editorFrame(), clearOfThePalettes(editorFrame())); };
    ASSERT_TRUE(runUntilHeld(doneButtonShown, held)) << "the editor does not come to rest";
    auto* bar = inEditor<editor::PaletteManagementBar>();
    ASSERT_NE(bar, nullptr);
    QToolButton& next = *bar->nextButton();
    const auto buttonCentre = [&] { return next.mapToGlobal(next.rect().center()); };
    QPoint aimed = buttonCentre();
    pointer->moveTo(aimed.x(), aimed.y());
    ASSERT_TRUE(runUntil([&] { return pressReaches(next); })) << "a press does not reach \"Next Palette\"";

    int moves = 0;
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        const std::optional<Uuid> before = windows.effectiveSelectedPaletteID(seededRecord.id);
        const Rect standing = editorFrame();
        pointer->press();
        pointer->release();
        ASSERT_TRUE(runUntil([&] { return windows.effectiveSelectedPaletteID(seededRecord.id) != before; }))
            << "the click missed \"Next Palette\"";
        ASSERT_TRUE(runUntilHeld([&] { return doneButtonShown() && clearOfThePalettes(editorFrame()); }, held))
            << "the editor does not come to rest clear of the palettes: " << describe(editorFrame()) << " beside "
            << describePalettes();
        if (buttonCentre() != aimed) {
            ++moves;
            const std::vector<Rect> palettes =
                components().paletteWindows.coordinator->paletteExclusionFrames(seededRecord.id);
            EXPECT_TRUE(std::any_of(palettes.begin(), palettes.end(),
                                    [&](const Rect& palette) { return palette.intersects(standing); }))
                << "the step buttons moved from " << aimed.y() << " to " << buttonCentre().y()
                << " though the palette shown left the editor clear";
            aimed = buttonCentre();
            pointer->moveTo(aimed.x(), aimed.y());
        }
        ASSERT_TRUE(runUntil([&] { return pressReaches(next); }));
    }
    EXPECT_LE(moves, 1) << "the editor keeps moving as the Done button goes from edge to edge";
    (void)test_support::grabSettledScreen("palettes_editor_stepping_between_edges.png");
}

TEST_F(PalettesEditorXvfbTest, ThePlusButtonsPopoverAddsThePresetChosenWithTheKeyboardAndShowsIt) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    ZelmarStore& store = program->delegate()->controller()->store();
    ASSERT_TRUE(
        store.savePaletteTemplate("Saved Tools", PaletteConfiguration::makeNew("Saved Tools", seededRecord.id), {}));
    // "+" with the pointer: the popover hangs from it, with the template before the presets.
    editor::PaletteManagementBar* bar = nullptr;
    editor::PalettePresetPopover* popover = nullptr;
    ASSERT_NO_FATAL_FAILURE(openPresetPopover(bar, popover));
    EXPECT_EQ(popover->picker()->listedTitles().mid(0, 3), (QStringList{"Saved Tools", "Built In", "Empty"}));
    EXPECT_EQ(popover->picker()->currentText(), "Empty");
    const QRect button(bar->newButton()->mapToGlobal(QPoint(0, 0)), bar->newButton()->size());
    EXPECT_LE(std::abs(popover->geometry().top() - button.bottom()), 2) << "the popover does not hang from \"+\"";
    test_support::grabSettledScreen("palettes_editor_preset_popover.png");

    // The keyboard picks "App Switcher" in the menu and Return adds it.
    ASSERT_NO_FATAL_FAILURE(chooseFromPicker(*popover->picker(), "App Switcher"));
    ASSERT_TRUE(runUntil([&] { return popover->picker()->hasFocus() || popover->isActiveWindow(); }));
    pointer->pressChord({"Return"});
    ASSERT_TRUE(runUntil([&] { return !bar->createPopover(); })) << "the popover stays open";
    ASSERT_TRUE(runUntil([&] { return bar->picker()->currentText() == "App Switcher"; }))
        << "the editor shows " << bar->picker()->currentText().toStdString();
    ASSERT_EQ(store.palettes().size(), 2U);
    const PaletteConfiguration added = store.palettes().back();
    EXPECT_EQ(added.name, "App Switcher");
    EXPECT_TRUE(added.targetDisplayRecordIDs().contains(seededRecord.id));

    // The Dock's copy, added with the pointer: once the editor lists it, it is the palette shown.
    clickWidget(*bar->newButton());
    ASSERT_TRUE(runUntil([&] {
        popover = bar->createPopover();
        return popover && popover->isVisible();
    })) << "\"+\" presents no popover";
    ASSERT_NO_FATAL_FAILURE(chooseFromPicker(*popover->picker(), "Dock (Copy macOS)"));
    clickWidget(*popover->addPaletteButton());
    ASSERT_TRUE(runUntil([&] { return !bar->createPopover() && bar->picker()->count() == 3; }))
        << "the editor does not list the Dock's copy";
    ASSERT_EQ(store.palettes().size(), 3U);
    const PaletteConfiguration dock = store.palettes().back();
    EXPECT_EQ(dock.name, "Dock");
    // Also once the new palette is on screen with its icons.
    const PaletteWindowCoordinator& coordinator = *components().paletteWindows.coordinator;
    ASSERT_TRUE(runUntil([&] {
        return coordinator.presentedPaletteFrames().contains(PaletteInstanceID{dock.id, seededRecord.id}) &&
               !coordinator.hasPendingInitialIconPreparation();
    })) << "the Dock's copy is not shown";
    EXPECT_EQ(bar->picker()->currentText(), "Dock");

    // Quit; the settings file holds the new palette.
    test_support::quitProgram(program);
    const auto stored = test_support::readProgramSettingsFile(folder.path(), kProgramBundle);
    ASSERT_TRUE(stored.has_value()) << stored.error().debugDescription();
    const std::optional<PaletteConfiguration> kept = (*stored)->palette(added.id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->name, "App Switcher");
}

// The first palette of a run that shows running applications: the applications' customization
// identifiers are read only once it asks for them, and its cells change as they arrive. The palette
// shows once they have, not at the deadline, and drawing its first artwork logs no failure.
TEST_F(PalettesEditorXvfbTest, TheFirstDockPaletteOfARunShowsOnceItsApplicationsAreKnownWithoutErrors) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    const LogCapture log(LogLevel::error);
    PaletteConfiguration dock;
    ASSERT_NO_FATAL_FAILURE(addFromPreset("Dock", dock));
    ASSERT_TRUE(dock.includesRunningApplications);

    const PaletteWindowCoordinator& coordinator = *components().paletteWindows.coordinator;
    ASSERT_TRUE(runUntil([&] {
        return coordinator.presentedPaletteFrames().contains(PaletteInstanceID{dock.id, seededRecord.id}) &&
               !coordinator.hasPendingInitialIconPreparation();
    })) << "the Dock palette is not shown";
    const std::shared_ptr<PaletteModel> model =
        components().central.zelmarModel->paletteModel(dock.id, seededRecord.id);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->applicationItemsWithPendingCustomization().empty());
    for (const std::string& line : log.messages("windows")) {
        EXPECT_FALSE(line.starts_with("Initial icon preparation") || line.starts_with("Palette \"Dock\""))
            << "the palette waited out the deadline: " << line;
    }
    for (const std::string& line : log.messages("items")) {
        EXPECT_FALSE(line.starts_with("Could not create a")) << line;
    }
}

// "Dock (Replace macOS)" takes the Dock's place: once its palette is done editing, the reservation
// masks the simulated Dock, which the screen then no longer shows where the palette stands.
TEST_F(PalettesEditorXvfbTest, TheReplacingDockPaletteConcealsTheSimulatedDockOnTheScreen) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    platform::sim::World& world = program->appHost()->world();
    const auto dockScene = [&] { return platform::sim::desktopScene(world).displays.front().dock; };
    ASSERT_TRUE(dockScene() && dockScene()->concealed.empty()) << "the Dock is concealed before";
    PaletteConfiguration dock;
    ASSERT_NO_FATAL_FAILURE(addFromPreset("Dock (Replace macOS)", dock));
    const ZelmarStore& store = program->delegate()->controller()->store();
    EXPECT_TRUE(dock.reserveSpaceInMacOS);
    EXPECT_TRUE(store.global().hideMacOSDock);
    std::shared_ptr<PaletteModel> model;
    ASSERT_TRUE(runUntil([&] {
        model = components().central.zelmarModel->paletteModel(dock.id, seededRecord.id);
        return model != nullptr;
    }));
    model->setEditingMode(std::nullopt);

    ASSERT_TRUE(runUntil([&] {
        const auto shown = dockScene();
        return !shown || std::any_of(shown->concealed.begin(), shown->concealed.end(),
                                     [&](const Rect& area) { return area.contains(shown->frame); });
    })) << "the simulated Dock stays in view";
    test_support::grabSettledScreen("replacing_dock_palette.png");
}

// The Dock's copy and its replacement, each added with "+" as a new user adds them, both want the
// middle of the bottom edge, where the Dock is. Once the replacement is done editing, the X server
// shows every palette of the display apart from the others, and the program as built, started
// again on the settings it kept, shows them at the same frames.
TEST_F(PalettesEditorXvfbTest, TheDocksCopyAndItsReplacementStandSideBySideAlsoAfterANewStart) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    PaletteConfiguration copy;
    PaletteConfiguration replacement;
    ASSERT_NO_FATAL_FAILURE(addFromPreset("Dock (Copy macOS)", copy));
    ASSERT_NO_FATAL_FAILURE(addFromPreset("Dock (Replace macOS)", replacement));
    PaletteWindowCoordinator& coordinator = *components().paletteWindows.coordinator;
    const std::vector<PaletteConfiguration> palettes{seededPalette, copy, replacement};
    const auto windowOf = [&](const PaletteConfiguration& palette) {
        return coordinator.controller({palette.id, seededRecord.id});
    };
    ASSERT_TRUE(runUntil([&] {
        return std::all_of(palettes.begin(), palettes.end(), [&](const auto& palette) { return windowOf(palette); }) &&
               !coordinator.hasPendingInitialIconPreparation();
    })) << "the Dock palettes are not shown";

    PaletteWindowController& edited = *windowOf(replacement);
    ASSERT_TRUE(runUntil([&] { return edited.doneButton().visibleFrame().has_value(); })) << "no Done button";
    const Rect done = *edited.doneButton().buttonFrame();
    movePointerTo(Point(done.midX(), done.midY()));
    ASSERT_TRUE(runUntil([&] { return edited.doneButton().visibleFrame().has_value(); }));
    pointer->press();
    pointer->release();
    ASSERT_TRUE(runUntil([&] { return !edited.model()->isEditing(); })) << "\"Done Editing\" leaves edit mode on";

    // Where the server shows a palette's window, once that is where the program put it.
    const auto shownFrame = [&](PaletteWindowController& window) -> std::optional<QRect> {
        PaletteRootView* view = paletteRootView(window);
        QWindow* shown = view ? view->window()->windowHandle() : nullptr;
        const auto frame = shown && shown->handle() ? pointer->frameOf(shown->winId()) : std::nullopt;
        const QRect onServer = frame ? QRect(frame->x, frame->y, frame->width, frame->height) : QRect();
        if (!frame || onServer != platform::qt::qtRectFromAppKit(window.panel().window().frame())) {
            return std::nullopt;
        }
        return onServer;
    };
    ASSERT_TRUE(runUntil([&] {
        return std::all_of(palettes.begin(), palettes.end(),
                           [&](const auto& palette) { return shownFrame(*windowOf(palette)).has_value(); });
    })) << "the server does not show the palettes where the program put them";
    std::vector<test_support::PaletteBody> bodies;
    std::map<std::string, QRect> framesByName;
    for (const PaletteConfiguration& palette : palettes) {
        PaletteWindowController& window = *windowOf(palette);
        ASSERT_TRUE(window.currentSolution().has_value());
        bodies.push_back({palette.id, window.model()->configuration().edge,
                          window.currentSolution()->contentRectOnScreen(), false, false});
        framesByName[window.model()->configuration().name] = *shownFrame(window);
    }
    EXPECT_EQ(test_support::overlappingBodies(bodies), std::vector<std::string>{});
    ASSERT_EQ(framesByName.size(), 3U);
    test_support::grabSettledScreen("dock_copy_and_replacement.png");

    // A new start of the program as built, on the settings this run kept.
    test_support::quitProgram(program);
    test_support::ZelmarVek again = test_support::ZelmarVek::start(folder, "again", "config", "cache",
                                                                   {"QT_QPA_PLATFORM=xcb", "ZELMAR_SIM_DESKTOP=1"});
    ASSERT_TRUE(again.waitForLine("rest")) << again.log();
    for (const auto& [name, frame] : framesByName) {
        const std::vector<unsigned long> shown = pointer->shownWindowsNamed(name);
        ASSERT_EQ(shown.size(), 1U) << name;
        const auto onServer = pointer->frameOf(shown.front());
        ASSERT_TRUE(onServer.has_value()) << name;
        EXPECT_EQ(QRect(onServer->x, onServer->y, onServer->width, onServer->height), frame)
            << name << " stands elsewhere after a new start";
    }
    ::kill(again.child.pid, SIGTERM);
    EXPECT_TRUE(test_support::exitedWithSuccess(test_support::waitForExit(again.child))) << again.log();
}

// The deletion dialog, through its buttons as the user presses them: Return takes a palette of two
// displays off this one, a click of the X pointer on "Delete" deletes the other palette, and the
// settings file keeps exactly that.
TEST_F(PalettesEditorXvfbTest, TheDeletionDialogDeletesByReturnAndByThePointerAndTheSettingsFileKeepsIt) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    DisplayRecord elsewhere = seededRecord;
    elsewhere.id = Uuid::random();
    elsewhere.displayID = "elsewhere";
    elsewhere.name = "Elsewhere";
    PaletteConfiguration tools = PaletteConfiguration::makeNew("Tools", seededRecord.id);
    tools.displayMode = PaletteDisplayMode::multipleDisplays;
    tools.multipleDisplayRecordIDs = {seededRecord.id, elsewhere.id};
    components().store.store->addPalette(tools, elsewhere, {});
    editors().showEditors(editor::PalettesEditorPresentation::selectedDisplays, tools.id, seededRecord.id);
    editor::PalettesEditorView* view = nullptr;
    editor::PaletteManagementBar* bar = nullptr;
    ASSERT_TRUE(runUntil([&] {
        view = inEditor<editor::PalettesEditorView>();
        bar = inEditor<editor::PaletteManagementBar>();
        return view && bar && bar->deleteButton()->isVisible() && bar->picker()->currentText() == "Tools";
    })) << "the editor does not show the new palette";
    const auto shownDialog = [&] {
        QMessageBox* dialog = nullptr;
        EXPECT_TRUE(runUntil([&] {
            dialog = view->deletionDialog();
            return dialog && dialog->isVisible() && dialog->isActiveWindow();
        })) << "no deletion dialog takes the keyboard";
        return dialog;
    };

    // Return: "Delete from This Display".
    clickWidget(*bar->deleteButton());
    QMessageBox* dialog = shownDialog();
    ASSERT_TRUE(dialog);
    pointer->pressChord({"Return"});
    ASSERT_TRUE(runUntil([&] {
        const std::optional<PaletteConfiguration> stored = components().store.store->palette(tools.id);
        return stored && stored->targetDisplayRecordIDs() == std::set<Uuid>{elsewhere.id};
    })) << "Return did not take the palette off this display";
    ASSERT_TRUE(runUntil([&] { return bar->picker()->currentText() == "Applications"; }))
        << "the bar shows " << bar->picker()->currentText().toStdString();

    // The pointer on "Delete".
    clickWidget(*bar->deleteButton());
    dialog = shownDialog();
    ASSERT_TRUE(dialog);
    QAbstractButton* remove = nullptr;
    for (QAbstractButton* button : dialog->buttons()) {
        remove = button->text() == "Delete" ? button : remove;
    }
    ASSERT_TRUE(remove) << "the dialog has no Delete button";
    clickWidget(*remove);
    ASSERT_TRUE(runUntil([&] { return !components().store.store->palette(seededPalette.id); }))
        << "the click on Delete deleted nothing";

    test_support::quitProgram(program);
    const auto stored = test_support::readProgramSettingsFile(folder.path(), kProgramBundle);
    ASSERT_TRUE(stored.has_value()) << stored.error().debugDescription();
    EXPECT_FALSE((*stored)->palette(seededPalette.id)) << "the deleted palette is back";
    const std::optional<PaletteConfiguration> kept = (*stored)->palette(tools.id);
    ASSERT_TRUE(kept) << "the palette of the other display is gone";
    EXPECT_EQ(kept->targetDisplayRecordIDs(), std::set<Uuid>{elsewhere.id});
}

} // namespace
} // namespace zelmar::app
