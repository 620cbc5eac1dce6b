// A quit while one of the editor's sheets is open: the sheet stands on the editor window as its
// attached sheet, so the shell's termination rule brings it forward instead of quitting.

#include "app/core/shell/qt_termination_windows.h"
#include "editor/view/other_display_palettes_sheet.h"
#include "editor/windows/qt_editor_window.h"

#include "support/qt/qt_application.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

TEST(PalettesEditorSheetTermination, AnOpenSheetOfTheEditorWindowBlocksTheQuitUntilItCloses) {
    test_support::qtApplication();
    editor::EditorWindowRequest request;
    request.contentSize = {488, 300};
    editor::QtEditorWindow window(std::move(request), nullptr);
    window.orderFront();
    auto* sheet = new editor::OtherDisplayPalettesSheet(
        Uuid::random(), std::make_shared<editor::PalettesEditorPaletteSelection>(), {}, &window.widget());
    sheet->open();
    QApplication::processEvents();

    const QWidgetList widgets = QApplication::topLevelWidgets();
    const auto numberOf = [&](const QWidget& widget) {
        return static_cast<platform::WindowNumber>(widgets.indexOf(const_cast<QWidget*>(&widget)) + 1);
    };
    const std::optional<TerminationWindow> blocking = blockingTerminationSheet(qtTerminationWindows());
    ASSERT_TRUE(blocking.has_value()) << "the quit would go on past the open sheet";
    EXPECT_EQ(blocking->number, numberOf(*sheet));
    EXPECT_EQ(blocking->sheetParent, numberOf(window.widget()));

    sheet->reject();
    QApplication::processEvents();
    EXPECT_FALSE(blockingTerminationSheet(qtTerminationWindows()).has_value());
    delete sheet;
}

} // namespace
} // namespace zelmar::app
