// The palettes editor as the composition makes it: windows without Qt (a test host), each holding
// the editor view bound to the program's central model and store.

#include "support/app/app_core_fixture.h"
#include "support/qt/find_widget.h"
#include "support/qt/qt_application.h"

#include "central/zelmar_model.h"
#include "editor/view/palette_name_editor.h"
#include "editor/view/palettes_editor_view.h"
#include "editor/windows/headless_editor_window.h"
#include "palette/model/palette_model.h"

#include "foundation/text/text.h"

#include <QCoreApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

// Every test starts from a launched program whose simulated displays have settled. `record` is the
// display that the palettes and the editor windows belong to; tests read it after SetUp() has run.
class PalettesEditorCompositionTest : public AppCoreTest {
protected:
    void SetUp() override {
        AppCoreTest::SetUp();
        // Qt must have its application object before a QWidget is built, so this precedes launch()
        // and whatever opens an editor.
        test_support::qtApplication();
        launch();
        record = settleOnTheWorldsDisplays().id();
    }

    // Asks the window owner for an editor on `record`, drains the executor so the window gets
    // built, then finds the view inside that window's content. Null means there was no headless
    // window, no content or no such view, so callers assert on the result before using it.
    editor::PalettesEditorView* openEditor(const Uuid& paletteID) {
        components().editorWindows->showEditors(editor::PalettesEditorPresentation::selectedDisplays, paletteID,
                                                record);
        executor.runUntilIdle();
        auto* window = dynamic_cast<editor::HeadlessEditorWindow*>(components().editorWindows->window(record));
        if (!window || !window->content()) {
            return nullptr;
        }
        return test_support::findWidget<editor::PalettesEditorView>(window->content());
    }

    Uuid record;
};

// Runs the same deletion twice, with one difference: in the second pass the palette loses its
// other display between the request and its execution.
TEST_F(PalettesEditorCompositionTest, DeletingFromThisDisplayMovesTheSelectionOnlyWhenThePaletteLeft) {
    struct Case {
        const char* name;
        bool losesItsOtherDisplayMeanwhile;
    };
    for (const Case& test : {Case{"removed", false}, Case{"refused", true}}) {
        SCOPED_TRACE(test.name);
        ZelmarStore& store = controller().store();
        DisplayRecord other;
        // The program lives on across both passes, so the record appended in the first may still
        // be in the store; a random identifier keeps the second from colliding with it.
        other.id = Uuid::random();
        other.name = "Elsewhere";
        std::vector<DisplayRecord> records = store.displayRecords();
        records.push_back(other);
        store.setDisplayRecords(records);
        PaletteConfiguration shared = PaletteConfiguration::makeNew("Shared", record);
        shared.displayMode = PaletteDisplayMode::multipleDisplays;
        // Two target displays are what makes deletion from just one of them possible: taking
        // `record` away still leaves `other`.
        shared.multipleDisplayRecordIDs = {record, other.id};
        const PaletteConfiguration second = PaletteConfiguration::makeNew("Second", record);
        store.setPalettes({shared, second});
        executor.runUntilIdle();

        editor::PalettesEditorView* view = openEditor(shared.id);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->effectivePaletteID(), shared.id);
        view->requestPaletteDeletion();
        ASSERT_TRUE(view->paletteDeletionRequest());
        // Copied by value, because the next step empties the optional that this reference would
        // point into.
        const editor::PaletteDeletionRequest request = *view->paletteDeletionRequest();
        EXPECT_TRUE(request.canDeleteFromThisDisplayOnly);
        view->setPaletteDeletionRequest(std::nullopt);
        // The request in hand still says that deleting from this display alone is possible, yet
        // the palette now targets `record` alone. Carrying it out would leave a palette without a
        // display.
        if (test.losesItsOtherDisplayMeanwhile) {
            ASSERT_TRUE(store.removeDisplayFromPalette(shared.id, other.id, PaletteDeletion::unconfirmed));
        }
        // `true` picks deletion from this display only, so the palette itself has to survive in
        // both passes.
        view->performPaletteDeletion(request, true);
        executor.runUntilIdle();
        // Qt keeps its own event queue apart from the test's executor, so both are drained before
        // the view is inspected.
        QCoreApplication::processEvents();

        const std::optional<PaletteConfiguration> kept = store.palette(shared.id);
        ASSERT_TRUE(kept) << "deleting from this display deleted the palette";
        // For "removed" the targets shrink to `other`, the selection moves to `second` and no
        // refusal is set. For "refused" `record` stays a target, the selection stays on `shared`
        // and the refusal is set.
        EXPECT_EQ(kept->targetDisplayRecordIDs().contains(record), test.losesItsOtherDisplayMeanwhile);
        EXPECT_EQ(view->effectivePaletteID(), test.losesItsOtherDisplayMeanwhile ? shared.id : second.id);
        EXPECT_EQ(view->deletionRefusal().has_value(), test.losesItsOtherDisplayMeanwhile);
        // The next pass looks its window up by the same display, so this one has to be gone first.
        components().editorWindows->closeAllEditors();
        executor.runUntilIdle();
    }
}

TEST_F(PalettesEditorCompositionTest, NamesFromTheSettingsFileShowWithinTheLimitAndAnOverlongOneIsCutOnce) {
    // 90 letters with a combining accent make 90 graphemes but 180 code points and 270 bytes, so a
    // limit counted in anything but graphemes would give another length.
    std::string combining;
    for (int mark = 0; mark < 90; ++mark) {
        combining += "e\u0301";
    }
    // Three emoji joined by two U+200D make one grapheme of 18 bytes; a cut at a byte or code
    // point could split a family.
    std::string family;
    for (int person = 0; person < 90; ++person) {
        family += "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    }
    struct Case {
        const char* label;
        std::string name;
        std::size_t shownLength;
    };
    // Each bidirectional control counts as a grapheme of its own: ten visible characters and four
    // controls make 14. Each invalid byte is shown as one U+FFFD: 6 + 2 + 4 makes 12.
    const std::vector<Case> cases{
        {"empty", "", 0},
        {"ten thousand letters", std::string(10'000, 'a'), 80},
        {"combining marks", combining, 80},
        {"emoji sequences", family, 80},
        {"bidirectional controls", "\u202EDock\u202C \u2067Tools\u2069", 14},
        {"invalid UTF-8", "Tools \xFF\xFE end", 12},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Named", record);
        // Assigned to the field, so the raw text reaches the store whatever makeNew() does with
        // its argument.
        palette.name = test.name;
        controller().store().setPalettes({palette});
        executor.runUntilIdle();
        ASSERT_NE(openEditor(palette.id), nullptr);
        // The name editor is looked up once the general tab is selected and the executor has run.
        components().editorWindows->tabSelection(record)->setTab(editor::PalettesEditorTab::general);
        executor.runUntilIdle();
        auto* window = dynamic_cast<editor::HeadlessEditorWindow*>(components().editorWindows->window(record));
        ASSERT_NE(window, nullptr);
        auto* names = test_support::findWidget<editor::PaletteNameEditor>(window->content());
        ASSERT_NE(names, nullptr);

        const std::string shown = names->field()->text().toStdString();
        const std::shared_ptr<PaletteModel> model = components().zelmarModel->paletteModel(palette.id, record);
        ASSERT_NE(model, nullptr);
        EXPECT_LE(graphemeCount(shown), editor::kPaletteNameMaximumLength);
        EXPECT_EQ(graphemeCount(shown), test.shownLength);
        // A valid name that was too long is written back shortened, so model and field agree.
        // Invalid bytes are replaced for display only: the stored name keeps them.
        if (test.name.find('\xFF') == std::string::npos) {
            EXPECT_EQ(model->configuration().name, shown) << "the palette is not named as its field shows";
        } else {
            EXPECT_EQ(shown, "Tools \uFFFD\uFFFD end");
            EXPECT_EQ(model->configuration().name, test.name) << "showing the name changed it";
        }
        EXPECT_EQ(names->showsLimitMessage(), test.shownLength == editor::kPaletteNameMaximumLength);
        components().editorWindows->closeAllEditors();
        executor.runUntilIdle();
    }
}

} // namespace
} // namespace zelmar::app
