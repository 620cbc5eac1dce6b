// The program on a real X server under a window manager (openbox) with a compositing manager
// (xcompmgr) beside it; see tests/CMakeLists.txt. Closing the editor through the window manager, as
// its title bar's close button does, leaves the palette on the screen: none of the program's other
// windows is restacked while the editor goes, so none is stacked over the editor's window in the
// moment the window manager hands it back to the screen, which xcompmgr may never learn of and
// would then paint the palette beneath the desktop. Skipped where either manager is missing.

#include "support/app/editor_program_xvfb_fixture.h"
#include "support/qt/x_stacking_watch.h"

#include "platform/qt/windows/compositing_watch.h"

#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class PalettesEditorCompositorXvfbTest : public EditorProgramXvfbTest {
protected:
    void SetUp() override {
        EditorProgramXvfbTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        if (!pointer->windowManagerRuns()) {
            GTEST_SKIP() << "no window manager runs on this X server";
        }
        const platform::qt::CompositingWatch* compositing = platform::qt::CompositingWatch::ofApplication();
        if (!compositing || !compositing->isCompositing()) {
            GTEST_SKIP() << "no compositing manager runs on this X server";
        }
    }

    static bool isFramed(const QWidget& window) { return window.frameGeometry().top() < window.geometry().top(); }
};

TEST_F(PalettesEditorCompositorXvfbTest, ClosingTheEditorThroughTheWindowManagerLeavesThePaletteOnTheScreen) {
    ASSERT_NO_FATAL_FAILURE(showPaletteAtRest(seededPalette.items.size()));
    const QImage desktop = desktopAlone();
    components().editor.editorWindows->showEditors(editor::PalettesEditorPresentation::selectedDisplays,
                                                   seededPalette.id, seededRecord.id);
    ASSERT_TRUE(runUntil([&] { return editorWidget() && editorWidget()->isVisible() && isFramed(*editorWidget()); }))
        << "the window manager does not frame the editor";
    settle();
    QWindow* editorWindow = editorWidget()->windowHandle();
    std::vector<WId> others;
    for (QWindow* shown : QGuiApplication::topLevelWindows()) {
        if (shown != editorWindow && shown->handle() && shown->isVisible()) {
            others.push_back(shown->winId());
        }
    }
    ASSERT_FALSE(others.empty());

    test_support::XStackingWatch watch;
    ASSERT_TRUE(watch.isOpen());
    watch.askWindowManagerToClose(static_cast<std::uint32_t>(editorWindow->winId()));
    ASSERT_TRUE(runUntil([&] { return !editorWidget() || !editorWidget()->isVisible(); }))
        << "the window manager's close does not close the editor";
    ASSERT_TRUE(runUntilStill([&] {
        return !window->model()->isEditing() && !root->isAnimating() &&
               iconFrames(*root).size() == seededPalette.items.size();
    })) << "the palette does not come to rest out of edit mode";
    for (const WId shown : others) {
        EXPECT_FALSE(watch.wasRestacked(static_cast<std::uint32_t>(shown)))
            << "window " << shown << " is restacked as the editor closes";
    }

    const std::vector<Rect> icons = iconFrames(*root);
    const QImage screen = test_support::grabSettledScreen("palette_after_the_editor_closed.png");
    for (std::size_t index = 0; index < icons.size(); ++index) {
        EXPECT_GT(shareUnlike(screen, desktop, iconArea(icons[index])), 0.6)
            << "item " << index << " does not show on the screen";
    }
}

} // namespace
} // namespace zelmar::app
