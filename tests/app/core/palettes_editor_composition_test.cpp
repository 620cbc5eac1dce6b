// The palettes editor as the composition makes it: windows without Qt (a test host), each holding
// the editor view bound to the program's central model and store.

#include "support/app/app_core_fixture.h"
#include "support/qt/qt_application.h"

#include "central/zelmar_model.h"
#include "editor/view/palettes_editor_view.h"
#include "editor/windows/headless_editor_window.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class PalettesEditorCompositionTest : public AppCoreTest {
protected:
    void SetUp() override {
        AppCoreTest::SetUp();
        test_support::qtApplication();
        launch();
        record = settleOnTheWorldsDisplays().id();
    }

    editor::PalettesEditorView* openEditor(const Uuid& paletteID) {
        components().editorWindows->showEditors(editor::PalettesEditorPresentation::selectedDisplays, paletteID,
                                                record);
        executor.runUntilIdle();
        auto* window = dynamic_cast<editor::HeadlessEditorWindow*>(components().editorWindows->window(record));
        if (!window || !window->content()) {
            return nullptr;
        }
        auto* view = dynamic_cast<editor::PalettesEditorView*>(window->content());
        return view ? view : window->content()->findChild<editor::PalettesEditorView*>();
    }

    Uuid record;
};

TEST_F(PalettesEditorCompositionTest, DeletingFromThisDisplayMovesTheSelectionOnlyWhenThePaletteLeft) {
    struct Case {
        const char* name;
        bool losesItsOtherDisplayMeanwhile;
    };
    for (const Case& test : {Case{"removed", false}, Case{"refused", true}}) {
        SCOPED_TRACE(test.name);
        ZelmarStore& store = controller().store();
        DisplayRecord other;
        other.id = Uuid::random();
        other.name = "Elsewhere";
        std::vector<DisplayRecord> records = store.displayRecords();
        records.push_back(other);
        store.setDisplayRecords(records);
        PaletteConfiguration shared = PaletteConfiguration::makeNew("Shared", record);
        shared.displayMode = PaletteDisplayMode::multipleDisplays;
        shared.multipleDisplayRecordIDs = {record, other.id};
        const PaletteConfiguration second = PaletteConfiguration::makeNew("Second", record);
        store.setPalettes({shared, second});
        executor.runUntilIdle();

        editor::PalettesEditorView* view = openEditor(shared.id);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->effectivePaletteID(), shared.id);
        view->requestPaletteDeletion();
        ASSERT_TRUE(view->paletteDeletionRequest());
        const editor::PaletteDeletionRequest request = *view->paletteDeletionRequest();
        EXPECT_TRUE(request.canDeleteFromThisDisplayOnly);
        view->setPaletteDeletionRequest(std::nullopt);
        if (test.losesItsOtherDisplayMeanwhile) {
            ASSERT_TRUE(store.removeDisplayFromPalette(shared.id, other.id, PaletteDeletion::unconfirmed));
        }
        view->performPaletteDeletion(request, true);
        executor.runUntilIdle();
        QCoreApplication::processEvents();

        const std::optional<PaletteConfiguration> kept = store.palette(shared.id);
        ASSERT_TRUE(kept) << "deleting from this display deleted the palette";
        EXPECT_EQ(kept->targetDisplayRecordIDs().contains(record), test.losesItsOtherDisplayMeanwhile);
        EXPECT_EQ(view->effectivePaletteID(), test.losesItsOtherDisplayMeanwhile ? shared.id : second.id);
        EXPECT_EQ(view->deletionRefusal().has_value(), test.losesItsOtherDisplayMeanwhile);
        components().editorWindows->closeAllEditors();
        executor.runUntilIdle();
    }
}

} // namespace
} // namespace zelmar::app
