/*
 * Covers the small windows around palette templates: the question before replacing or deleting,
 * the error sheet and the export view. The wording of the question is checked without widgets; the
 * sheets are checked by clicking their buttons and reading their labels and properties. The export
 * view gets services that prepare a cancelled document, so an export runs from click to end
 * without a save panel.
 */
#include "editor/templates/import/palette_template_selection_list.h"
#include "editor/templates/palette_template_confirmation_sheet.h"
#include "editor/templates/palette_template_error_sheet.h"
#include "editor/templates/palette_template_export_view.h"

#include "foundation/async/executors/manual_executor.h"

#include "support/editor/palette_template_values.h"
#include "support/qt/qt_application.h"
#include "support/qt/qt_user.h"
#include "ui/views/disabled_reasons.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zelmar::editor {
namespace {

using test_support::namedTemplate;

// Ends as cancelled as soon as it runs, without a sleep, so draining the executor finishes the
// export and no clock is needed.
Task<Expected<PaletteTemplateDocument, Error>> cancelledDocument() {
    co_return unexpected(Error::cancelled());
}

// Exactly one template is named in the question, and its button then carries no number. Zero is
// counted like three, so an empty deletion reads as 0 selected templates.
TEST(PaletteTemplateConfirmation, NamesOneTemplateAndCountsAnyOtherNumber) {
    using Confirmation = PaletteTemplateConfirmation;
    struct Case {
        Confirmation::Action action;
        std::string message;
        std::string button;
    };
    const Case cases[] = {
        {Confirmation::Replace{"Work"}, "Are you sure you want to replace the existing “Work” template?", "Replace"},
        {Confirmation::Delete{{namedTemplate("Work")}}, "Are you sure you want to delete the “Work” template?",
         "Delete Template"},
        {Confirmation::Delete{{namedTemplate("A"), namedTemplate("B"), namedTemplate("C")}},
         "Are you sure you want to delete the 3 selected templates?", "Delete 3 Templates"},
        {Confirmation::Delete{}, "Are you sure you want to delete the 0 selected templates?", "Delete 0 Templates"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Confirmation::message(c.action), c.message);
        EXPECT_EQ(Confirmation::confirmButtonTitle(c.action), c.button);
    }
}

TEST(PaletteTemplateConfirmationSheet, ConfirmsOnceAndWarnsOnlyForDeletions) {
    (void)test_support::qtApplication();
    int confirmed = 0;
    PaletteTemplateConfirmationSheet deletion(
        PaletteTemplateConfirmation::Delete{{namedTemplate("Work")}}, [&confirmed] { ++confirmed; }, nullptr);
    EXPECT_FALSE(deletion.warningLabel().isHidden());
    // A deletion question does not hold back quitting the application, but the replacement
    // question below does.
    EXPECT_FALSE(deletion.property("preventsApplicationTerminationWhenModal").toBool());
    deletion.confirmButton().click();
    // A second click on the same sheet must not run the action again, so the count stays at one.
    deletion.confirmButton().click();
    EXPECT_EQ(confirmed, 1);

    PaletteTemplateConfirmationSheet replacement(
        PaletteTemplateConfirmation::Replace{"Work"}, [&confirmed] { ++confirmed; }, nullptr);
    EXPECT_TRUE(replacement.warningLabel().isHidden());
    EXPECT_TRUE(replacement.property("preventsApplicationTerminationWhenModal").toBool());
    replacement.cancelButton().click();
    // Both sheets add to the same counter, so the one confirmation comes from the deletion.
    EXPECT_EQ(confirmed, 1) << "cancelling never confirms";
}

TEST(PaletteTemplateErrorSheet, ShowsTheFixedTitleAndTheSelectableMessage) {
    (void)test_support::qtApplication();
    PaletteTemplateErrorSheet sheet(QStringLiteral("The disk is full."), nullptr);
    EXPECT_EQ(sheet.titleLabel().text(), QStringLiteral("Unable to Transfer Palette Templates"));
    EXPECT_EQ(sheet.messageLabel().text(), QStringLiteral("The disk is full."));
    // Lets the user select the message with the mouse, for instance to copy it.
    EXPECT_TRUE(sheet.messageLabel().textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_EQ(sheet.width(), PaletteTemplateErrorSheet::kWidth);
    EXPECT_TRUE(sheet.okButton().isDefault());
}

TEST(PaletteTemplateExportView, RaisesOneRequestForTheCheckedPalettesAndDisablesWhileExporting) {
    (void)test_support::qtApplication();
    ManualExecutor main;
    PaletteTemplateExporter::Services services;
    // Only the executor and the document service are filled in, since a cancelled preparation ends
    // before a panel or a write is wanted. The executor is declared ahead of the views and so
    // outlives them.
    services.main = &main;
    int preparations = 0;
    services.makeDocument =
        [&preparations](std::vector<PaletteTemplate>) -> Task<Expected<PaletteTemplateDocument, Error>> {
        // Counts the call itself and not the running of the task, so the number can be read before
        // the executor is drained.
        ++preparations;
        return cancelledDocument();
    };
    PaletteTemplateExportView empty(PaletteTemplateSelection::fromExportSections({}), services, nullptr);
    EXPECT_EQ(empty.list().overlayText(), QStringLiteral("No Palettes"));
    EXPECT_EQ(empty.exportDisabledReason(), "Select at least one palette to export");

    PaletteTemplateExportView view(
        PaletteTemplateSelection::fromExportSections(
            {{PaletteTemplateExportSection::ID::everyDisplay(), "Every Display", {namedTemplate("Work")}}}),
        services, nullptr);
    EXPECT_EQ(view.exportDisabledReason(), std::nullopt);
    view.exportButton().click();
    // Asks again while the first request is still in preparation, because main has not run yet.
    // The second request must be ignored, not queued or put in place of the first.
    view.exportSelected();
    EXPECT_EQ(preparations, 1) << "one request at a time";
    // Lets the widgets take over the exporting state. Since main is still untouched, the export
    // cannot end before the reasons and the progress label are read.
    test_support::settle();
    EXPECT_EQ(ui::disabledControlReason(view.exportButton()), QStringLiteral("The palettes are being exported"));
    EXPECT_EQ(ui::disabledControlReason(*view.list().checkBoxes()[0]),
              QStringLiteral("The palettes are being exported"));
    EXPECT_FALSE(view.progressLabel().isHidden());
    EXPECT_TRUE(view.property("preventsApplicationTerminationWhenModal").toBool());

    // Runs the cancelled preparation, which frees the button and leaves the check marks alone, so
    // the user can export again without choosing anew.
    main.runUntilIdle();
    test_support::settle();
    EXPECT_FALSE(view.exporter().request()) << "a cancelled preparation ends the export";
    EXPECT_TRUE(ui::isControlEnabled(view.exportButton()));
    EXPECT_TRUE(view.list().checkBoxes()[0]->isChecked()) << "the palettes stay checked";
}

} // namespace
} // namespace zelmar::editor
