// The program on a real X server (Xvfb), started with files named on its command line that carry
// the template extension but hold no template document: each opens an import window that explains
// the file in words the user can act on, and with only "Close" left in it, Return closes one
// window and the keypad's Enter the other, through the X keyboard. Skipped on the offscreen
// platform.

#include "support/app/editor_program_xvfb_fixture.h"
#include "support/editor/template_import_windows.h"

#include <QLabel>
#include <QPushButton>

#include <fstream>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class PaletteTemplateImportKeysXvfbTest : public EditorProgramXvfbTest {
protected:
    // Brings the window of `view` forward and waits until it takes the keyboard.
    void activate(editor::PaletteTemplateImportView& view) {
        view.window()->raise();
        view.window()->activateWindow();
        ASSERT_TRUE(runUntil([&] { return view.window()->isActiveWindow(); })) << "the import window is not active";
    }
};

TEST_F(PaletteTemplateImportKeysXvfbTest, ReturnAndEnterCloseTheImportWindowOfAFileThatIsNoTemplateDocument) {
    const std::vector<std::string> names = {"Notes.zelmarvekpalettes", "Picture.zelmarvekpalettes"};
    std::vector<Url> documents;
    for (const std::string& name : names) {
        std::ofstream(folder.path() / name) << "These are notes, not palette templates.\n";
        documents.push_back(Url::fileURL((folder.path() / name).string()));
    }
    test_support::quitProgram(program);
    program = makeProgram();
    ASSERT_TRUE(program->start(documents).has_value());
    ASSERT_EQ(program->delegate()->openImportWindowCount(), 2u);

    const char* keys[] = {"Return", "KP_Enter"};
    for (std::size_t index = 0; index < names.size(); ++index) {
        SCOPED_TRACE(keys[index]);
        editor::PaletteTemplateImportView* view = nullptr;
        ASSERT_TRUE(runUntil([&] {
            view = test_support::shownImportView(names[index]);
            // The view shows the model's failure on its next refresh.
            return view && view->model().errorMessage() && view->cancelButton().text() == QStringLiteral("Close");
        })) << "no import window explains "
            << names[index];
        EXPECT_EQ(view->titleLabel().text(), QStringLiteral("Unable to Import Palette Templates"));
        EXPECT_EQ(view->messageLabel().text().toStdString(),
                  "\u201C" + names[index] +
                      "\u201D is not a Zelmar Vek palettes file. Choose a file that Zelmar Vek exported.");
        EXPECT_FALSE(view->importButton().isVisible());
        EXPECT_TRUE(view->cancelButton().isDefault()) << "the one button left is not the default one";
        ASSERT_NO_FATAL_FAILURE(activate(*view));
        pointer->pressChord({keys[index]});
        ASSERT_TRUE(runUntil([&] { return program->delegate()->openImportWindowCount() == names.size() - index - 1; }))
            << keys[index] << " leaves the window open";
    }
    EXPECT_TRUE(components().store.store->paletteTemplates().empty());
}

} // namespace
} // namespace zelmar::app
