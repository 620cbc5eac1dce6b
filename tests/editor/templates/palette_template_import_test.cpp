/*
 * Checks the import of palette templates twice, first on PaletteTemplateImportModel alone and then
 * through its Qt view. A model gets a read, an import and a cancel callback from the fixture; it
 * moves from loading to ready or failed, and from ready through importing to ready or failed.
 * Reads and imports sleep on a manual clock, so the states in between hold still while a test
 * looks at them. Tests set the answers first, then start the model and call pass() once for the
 * read and once more for the import.
 */
#include "editor/templates/import/palette_template_import_model.h"
#include "editor/templates/import/palette_template_import_view.h"
#include "editor/templates/import/palette_template_selection_list.h"
#include "items/customization/templates/palette_template_document_error.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"

#include "support/qt/qt_application.h"
#include "support/qt/qt_user.h"
#include "ui/views/disabled_reasons.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "support/editor/palette_template_values.h"

#include <gtest/gtest.h>

namespace zelmar::editor {
namespace {

using State = PaletteTemplateImportModel::State;
using Archive = Expected<PaletteTemplateArchive, Error>;

constexpr Duration kDelay = std::chrono::seconds(1);

using test_support::namedTemplate;

// A read or an import that answers after the delay on the manual clock, or is cancelled first.
Task<Archive> readLater(Clock* clock, Archive answer) {
    co_await sleepFor(*clock, kDelay);
    co_return answer;
}

Task<Expected<void, Error>> importLater(Clock* clock, std::vector<std::string>* names, PaletteTemplateArchive archive,
                                        Expected<void, Error> answer) {
    // Names are recorded before the sleep, so the list shows that an import began even if it is
    // cancelled before it answers. An empty list therefore proves that no import started.
    for (const PaletteTemplate& chosen : archive.templates) {
        names->push_back(chosen.name);
    }
    co_await sleepFor(*clock, kDelay);
    co_return answer;
}

class PaletteTemplateImportTest : public ::testing::Test {
protected:
    // Each call builds a separate model over the same fixture, so imported and cancels add up
    // across the models of one test. Passing nullopt makes a model without a document.
    std::shared_ptr<PaletteTemplateImportModel>
    make(std::optional<Url> url = Url::fileURL("/t/Team.zelmarvekpalettes")) {
        return PaletteTemplateImportModel::create(
            main, std::move(url), [this](Url) { return readLater(&clock, readAnswer); },
            [this](PaletteTemplateArchive archive) {
                return importLater(&clock, &imported, std::move(archive), importAnswer);
            },
            [this] { ++cancels; });
    }
    // Carries one read or one import to its end. The work must reach its sleep in the first run,
    // because a sleep begun after the advance would wait for another second.
    void pass() {
        main.runUntilIdle();
        clock.advance(kDelay);
        main.runUntilIdle();
    }

    ManualExecutor main;
    ManualClock clock;
    LogCapture logs;
    Archive readAnswer = PaletteTemplateArchive{1, {namedTemplate("Work"), namedTemplate("Home")}, {}};
    Expected<void, Error> importAnswer;
    std::vector<std::string> imported;
    int cancels = 0;
};

TEST_F(PaletteTemplateImportTest, LoadsEveryTemplateCheckedThenImportsTheCheckedOnes) {
    const auto model = make();
    model->start();
    EXPECT_EQ(model->state(), State::loading);
    EXPECT_EQ(model->importDisabledReason(), "The templates are loading");
    // Asked for too early on purpose: the call must be dropped and not kept for later, so the list
    // is still empty once the read has finished.
    model->importSelected();
    pass();
    EXPECT_TRUE(imported.empty()) << "nothing imports while loading";
    ASSERT_EQ(model->state(), State::ready);
    EXPECT_EQ(model->importDisabledReason(), std::nullopt);

    // Works on a copy, and the model learns of the change only through setSelection. With Work
    // unchecked and Home left checked, the import receives Home alone.
    PaletteTemplateSelection selection = model->selection();
    selection.setRowSelected(selection.sections[0].rows[0].id, false, false);
    model->setSelection(selection);
    model->importSelected();
    EXPECT_EQ(model->state(), State::importing);
    // Quitting is held back only while the import runs; the flag is down again once the model is
    // ready.
    EXPECT_TRUE(model->preventsTermination());
    EXPECT_EQ(model->importDisabledReason(), "The templates are being imported");
    pass();
    EXPECT_EQ(imported, std::vector<std::string>{"Home"});
    EXPECT_EQ(model->state(), State::ready);
    EXPECT_FALSE(model->preventsTermination());

    // The local copy still has Home checked from before, so unchecking this second row leaves
    // nothing selected and brings up the third reason for a disabled button.
    selection.setRowSelected(selection.sections[0].rows[1].id, false, false);
    model->setSelection(selection);
    EXPECT_EQ(model->importDisabledReason(), "Select at least one template to import");
}

TEST_F(PaletteTemplateImportTest, WithoutADocumentItStaysLoading) {
    const auto model = make(std::nullopt);
    model->start();
    pass();
    EXPECT_EQ(model->state(), State::loading);
}

// Runs each case through a read and then an import. A failed read must leave the model failed with
// its own message even though importSelected() is called afterwards. Of the four outcomes, only
// the refused import is logged; document errors are shown without a log line, and a cancelled
// import returns to ready with neither.
TEST_F(PaletteTemplateImportTest, FailuresShowTheirSentenceAndCancellationsShowNothing) {
    struct Case {
        const char* what;
        Archive read;
        Expected<void, Error> import;
        State after;
        std::optional<std::string> message;
        bool logged;
    };
    const std::string tooLarge = PaletteTemplateDocumentError::archiveTooLarge().description();
    // The last two cases copy readAnswer while it still holds the fixture's Work and Home
    // templates. The loop overwrites that field, so the table has to be built before it.
    const Case cases[] = {
        {"a damaged document",
         unexpected(PaletteTemplateDocumentError::invalidArchive().toError()),
         {},
         State::failed,
         PaletteTemplateDocumentError::invalidArchive().description(),
         false},
        {"an oversized document",
         unexpected(PaletteTemplateDocumentError::archiveTooLarge().toError()),
         {},
         State::failed,
         tooLarge,
         false},
        {"a refused import", readAnswer, unexpected(Error::posix(EROFS, "The settings cannot be written.")),
         State::failed, "The settings cannot be written.", true},
        {"a cancelled import", readAnswer, unexpected(Error::cancelled()), State::ready, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logs.clear();
        readAnswer = c.read;
        importAnswer = c.import;
        const auto model = make();
        model->start();
        pass();
        model->importSelected();
        pass();
        EXPECT_EQ(model->state(), c.after);
        EXPECT_EQ(model->errorMessage(), c.message);
        EXPECT_EQ(logs.messages("storage").size(), c.logged ? 1u : 0u);
    }
}

TEST_F(PaletteTemplateImportTest, StoppingCancelsTheReadAndTheImportWithoutAMessage) {
    const auto model = make();
    model->start();
    // Brings the read to its sleep, so stop() cancels work in progress. The pass() that follows
    // would deliver both templates if the read were still alive.
    main.runUntilIdle();
    model->stop();
    pass();
    EXPECT_EQ(model->state(), State::ready) << "a cancelled read only ends loading";
    EXPECT_TRUE(model->selection().selectedTemplates().empty());

    // A new model with a finished read is needed to stop during the import; it returns to ready,
    // the same state a cancelled read leaves.
    const auto importing = make();
    importing->start();
    pass();
    importing->importSelected();
    main.runUntilIdle();
    importing->stop();
    pass();
    EXPECT_EQ(importing->state(), State::ready);
    EXPECT_FALSE(importing->errorMessage());
}

// Walks one view through loading, ready, importing and failed. The test does not call start(), so
// the view has to start the model itself. Each pass() moves the model, and the settle() after it
// lets the widgets catch up before they are read.
TEST_F(PaletteTemplateImportTest, TheViewShowsEachStateAndCloseCancels) {
    (void)test_support::qtApplication();
    readAnswer = PaletteTemplateArchive{1, {namedTemplate("Work")}, {}};
    // The import is set to fail in advance, so that a single click reaches the failure screen.
    importAnswer = unexpected(Error::posix(EROFS, "The settings cannot be written."));
    PaletteTemplateImportView view(make());
    view.show();
    test_support::settle();
    EXPECT_EQ(view.width(), PaletteTemplateImportView::kWidth);
    EXPECT_EQ(view.titleLabel().text(), QStringLiteral("Import the selected palette templates into Zelmar Vek:"));
    EXPECT_EQ(view.list().overlayText(), QStringLiteral("Reading Templates…"));
    EXPECT_EQ(ui::disabledControlReason(view.importButton()), QStringLiteral("The templates are loading"));

    pass();
    test_support::settle();
    ASSERT_EQ(view.list().checkBoxes().size(), 1u);
    EXPECT_TRUE(view.list().checkBoxes()[0]->isChecked());
    EXPECT_TRUE(ui::isControlEnabled(view.importButton()));
    view.importButton().click();
    test_support::settle();
    EXPECT_FALSE(view.progressLabel().isHidden());
    EXPECT_EQ(ui::disabledControlReason(*view.list().checkBoxes()[0]),
              QStringLiteral("The templates are being imported"));

    pass();
    test_support::settle();
    EXPECT_EQ(view.titleLabel().text(), QStringLiteral("Unable to Import Palette Templates"));
    EXPECT_EQ(view.messageLabel().text(), QStringLiteral("The settings cannot be written."));
    EXPECT_EQ(view.cancelButton().text(), QStringLiteral("Close"));
    EXPECT_TRUE(view.importButton().isHidden());
    // In the failed state the cancel button reads Close but still goes through the model's cancel
    // callback, which the fixture counts.
    view.cancelButton().click();
    EXPECT_EQ(cancels, 1);
}

} // namespace
} // namespace zelmar::editor
