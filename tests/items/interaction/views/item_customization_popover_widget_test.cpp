// The customization popover's content over a session on a recording store, offscreen: which rows
// and controls it shows and enables for the session's state, that user actions reach the session,
// and that the file chooser and the failure alert come and go with the session.

#include "items/interaction/views/item_customization_image_square.h"
#include "items/interaction/views/item_customization_popover_widget.h"

#include "support/items/recording_customizations.h"
#include "support/qt/qt_application.h"

#include "foundation/async/executors/manual_executor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStandardItemModel>

#include <gmock/gmock.h>

namespace zelmar {
namespace {

using test_support::actionsOver;
using test_support::asset;
using test_support::RecordingCustomizations;
using ::testing::ElementsAre;
using Slot = ItemCustomizationAppearance;
using views::ItemCustomizationPopoverWidget;

// Stands in for the system's file chooser: it keeps the options and the completion of an open
// panel, and a test calls the completion itself to play the user's choice. With failure set,
// opening returns that error and records nothing.
class RecordingFilePanels final : public platform::FilePanels {
public:
    class Shown final : public platform::FilePanel {
    public:
        void cancel() override { open = false; }
        bool isOpen() const override { return open; }
        bool open = true;
    };

    Expected<std::shared_ptr<platform::FilePanel>, Error>
    beginOpenPanel(platform::OpenPanelOptions options, platform::FilePanelCompletion completion) override {
        if (failure) {
            return unexpected(*failure);
        }
        shown.push_back(std::move(options));
        // Only the latest completion is kept. A second open panel replaces it, so a test answers
        // one chooser before it opens another.
        this->completion = std::move(completion);
        return std::make_shared<Shown>();
    }
    Expected<std::shared_ptr<platform::FilePanel>, Error> beginSavePanel(platform::SavePanelOptions,
                                                                         platform::FilePanelCompletion) override {
        // A save panel has no part in the popover, so asking for one comes back as an error.
        return unexpected(Error::posix(ENOTSUP));
    }

    std::vector<platform::OpenPanelOptions> shown;
    platform::FilePanelCompletion completion;
    std::optional<Error> failure;
};

// Keeps each sheet with its parent window and leaves it unanswered until a test calls completion,
// which lets a test look at the state while the alert is up.
class RecordingAlerts final : public platform::Alerts {
public:
    platform::ModalResponse runModal(const platform::Alert&) override { return platform::kAlertFirstButtonReturn; }
    void beginSheet(const platform::Alert& alert, platform::WindowNumber parent,
                    std::function<void(platform::ModalResponse)> answer) override {
        shown.push_back(alert);
        parents.push_back(parent);
        completion = std::move(answer);
    }

    std::vector<platform::Alert> shown;
    std::vector<platform::WindowNumber> parents;
    std::function<void(platform::ModalResponse)> completion;
};

class ItemCustomizationPopoverWidgetTest : public ::testing::Test {
public:
    // Qt widgets need an application object before the first one is constructed, so it is
    // requested here and not in open().
    ItemCustomizationPopoverWidgetTest() { test_support::qtApplication(); }

    // Builds a new session and widget over the same store, so the store's records add up over
    // several calls. The assignment destroys the earlier widget, and references taken from it are
    // invalid from then on.
    ItemCustomizationPopoverWidget& open(bool supportsLabel = true) {
        session = ItemCustomizationPopoverSession::create(main, "Projects", supportsLabel, actionsOver(store));
        // The last service gives 7 as the window number, which the alert test expects as the
        // parent of the sheet.
        ItemCustomizationPopoverWidget::Services services{&main, &filePanels, &alerts, [] { return 7; }};
        widget = std::make_unique<ItemCustomizationPopoverWidget>(session, std::move(services));
        widget->resize(widget->sizeHint());
        return *widget;
    }
    void settle() { main.runUntilIdle(); }
    // Ends the store's pending operation with the outcome; an operation must be pending. The
    // continuation is moved out and the slot emptied before resuming, so that an operation begun
    // by the resumed code can fill the slot without being wiped.
    void answer(Expected<void, Error> outcome) {
        auto continuation = std::move(*store.pending);
        store.pending.reset();
        continuation.resume(std::move(outcome));
        settle();
    }
    // Reads the enabled state of one picker row, which the combo box keeps in its item model. The
    // cast holds for the standard model a QComboBox has by default.
    bool pickerEntryEnabled(int index) const {
        return static_cast<QStandardItemModel*>(widget->appearancePicker().model())->item(index)->isEnabled();
    }
    // Sends the key press straight to the target, which handles it before sendEvent returns, so no
    // focus or shown window is needed. A line edit inserts the text, not the key code.
    void type(QWidget& target, int key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&target, &press);
    }

    // The executor and the recorders are declared before the session and the widget, so they are
    // destroyed after them.
    ManualExecutor main;
    RecordingCustomizations store;
    RecordingFilePanels filePanels;
    RecordingAlerts alerts;
    std::shared_ptr<ItemCustomizationPopoverSession> session;
    std::unique_ptr<ItemCustomizationPopoverWidget> widget;
};

TEST_F(ItemCustomizationPopoverWidgetTest, ItemsWithoutLabelSupportShowNoLabelRow) {
    EXPECT_EQ(open(false).labelRow(), nullptr);
    EXPECT_EQ(widget->clearLabelButton(), nullptr);
    EXPECT_EQ(widget->accessibleName(), "Customize Projects");
    EXPECT_NE(open(true).labelRow(), nullptr);
}

TEST_F(ItemCustomizationPopoverWidgetTest, ACustomIconDisablesTheLabelRowAndTheSingleSlots) {
    // The label is in the store before the session is created, so the blue swatch is checked from
    // the start.
    store.label = FolderLabelColor::blue;
    open();
    EXPECT_TRUE(widget->labelRow()->isEnabled());
    EXPECT_EQ(widget->swatch(FolderLabelColor::red).toolTip(), "Override the folder's label color in Zelmar");
    EXPECT_TRUE(widget->swatch(FolderLabelColor::blue).isChecked());
    EXPECT_TRUE(pickerEntryEnabled(1));
    EXPECT_FALSE(widget->clearIconButton().isEnabled());

    // The icon is written behind the session's back; the reload makes the session read it. An icon
    // for all slots then rules out the label and picker entries 1 and 2, while entry 0 stays open.
    store.references[Slot::all] = asset();
    session->reloadPersistentState();
    settle();
    EXPECT_FALSE(widget->labelRow()->isEnabled());
    EXPECT_FALSE(widget->clearLabelButton()->isEnabled());
    EXPECT_EQ(widget->swatch(FolderLabelColor::red).toolTip(), "The custom icon overrides the custom label");
    EXPECT_FALSE(pickerEntryEnabled(1));
    EXPECT_FALSE(pickerEntryEnabled(2));
    EXPECT_TRUE(pickerEntryEnabled(0));
    EXPECT_TRUE(widget->clearIconButton().isEnabled());
}

TEST_F(ItemCustomizationPopoverWidgetTest, SwatchesAndTheirClearSaveTheLabel) {
    open();
    EXPECT_FALSE(widget->clearLabelButton()->isEnabled());
    widget->swatch(FolderLabelColor::green).click();
    settle();
    EXPECT_TRUE(widget->swatch(FolderLabelColor::green).isChecked());
    EXPECT_TRUE(widget->clearLabelButton()->isEnabled());
    // The selected swatch stays selected when clicked again, and nothing more is saved.
    widget->swatch(FolderLabelColor::green).click();
    settle();
    EXPECT_TRUE(widget->swatch(FolderLabelColor::green).isChecked());
    widget->clearLabelButton()->click();
    settle();
    EXPECT_FALSE(widget->swatch(FolderLabelColor::green).isChecked());
    // Three swatch and clear actions took effect as two saves: green once despite two clicks, then
    // no label.
    EXPECT_THAT(store.savedLabels, ElementsAre(std::optional(FolderLabelColor::green), std::nullopt));
}

TEST_F(ItemCustomizationPopoverWidgetTest, TheNameFieldSavesWhatIsTypedAndClears) {
    open();
    settle();
    // The widget is never shown, so isVisible would be false throughout. isVisibleTo asks whether
    // the button would appear if the popover did.
    EXPECT_FALSE(widget->clearNameButton().isVisibleTo(widget.get()));
    type(widget->nameField(), Qt::Key_W, "W");
    settle();
    EXPECT_TRUE(widget->clearNameButton().isVisibleTo(widget.get()));
    widget->clearNameButton().click();
    settle();
    EXPECT_EQ(widget->nameField().text(), "");
    EXPECT_FALSE(widget->clearNameButton().isVisibleTo(widget.get()));
    // Clearing saves the absence of a name, not an empty string.
    EXPECT_THAT(store.savedNames, ElementsAre(std::optional<std::string>("W"), std::nullopt));
    // A name stored elsewhere shows without being saved back.
    store.name = "Work";
    session->reloadPersistentState();
    settle();
    EXPECT_EQ(widget->nameField().text(), "Work");
    EXPECT_EQ(store.savedNames.size(), 2u);
}

TEST_F(ItemCustomizationPopoverWidgetTest, ReturnAndDoneEndTheSession) {
    open();
    type(widget->nameField(), Qt::Key_Return);
    EXPECT_TRUE(session->isDismissed());
    EXPECT_EQ(store.dismissals, 1);
    // The second session shares the store, so its dismissal brings the count from 1 to 2.
    open();
    widget->doneButton().click();
    EXPECT_EQ(store.dismissals, 2);
}

TEST_F(ItemCustomizationPopoverWidgetTest, TheChooserComesWithTheSessionAndImportsTheChosenFile) {
    open();
    widget->square().chooseButton().click();
    settle();
    ASSERT_EQ(filePanels.shown.size(), 1u);
    const platform::OpenPanelOptions& options = filePanels.shown.front();
    EXPECT_EQ(options.prompt, "Use Icon");
    EXPECT_EQ(options.identifier, "Zelmar.ItemCustomization.Icon");
    EXPECT_EQ(options.message, "Choose a .png image or .icns file.");
    EXPECT_THAT(options.allowedContentTypes, ElementsAre("public.png", "com.apple.icns"));
    EXPECT_FALSE(options.allowsMultipleSelection);

    // Plays the user's choice of one file, as the system's panel would report it.
    filePanels.completion({platform::kModalResponseOK, {Url::fileURL("/icons/a.png")}});
    settle();
    EXPECT_THAT(store.operations, ElementsAre("import /icons/a.png all"));
    // While it runs the square is busy and nothing starts another operation.
    EXPECT_FALSE(widget->square().chooseButton().isEnabled());
    EXPECT_TRUE(widget->square().busyIndicator().isVisibleTo(widget.get()));
    EXPECT_EQ(widget->square().busyIndicator().accessibleName(), "Updating Custom Image");
    EXPECT_FALSE(widget->squircleCheckbox().isEnabled());
    // The icon has to be in the store before the import is answered, so that the state read
    // afterwards has something to clear.
    store.references[Slot::all] = asset();
    answer({});
    EXPECT_FALSE(widget->square().busyIndicator().isVisibleTo(widget.get()));
    EXPECT_TRUE(widget->clearIconButton().isEnabled());

    // A cancelled chooser only closes.
    session->presentFileImporter();
    settle();
    filePanels.completion({platform::kModalResponseCancel, {}});
    EXPECT_FALSE(session->isFileImporterPresented());
    EXPECT_EQ(store.operations.size(), 1u);
}

TEST_F(ItemCustomizationPopoverWidgetTest, FailuresShowInTheAlertUntilAcknowledged) {
    open();
    // The panel now fails to open, so its error and not a completion reaches the session.
    filePanels.failure = Error::posix(EIO, "The chooser is broken.");
    session->presentFileImporter();
    settle();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].messageText, "Image Could Not Be Customized");
    EXPECT_EQ(alerts.shown[0].informativeText, "Zelmar could not read the selected image. The chooser is broken.");
    EXPECT_THAT(alerts.shown[0].shownButtons(), ElementsAre("OK"));
    EXPECT_THAT(alerts.parents, ElementsAre(7));
    // Dismissal is put off while a failure waits to be acknowledged, and another settle must not
    // raise the same alert twice.
    EXPECT_TRUE(session->shouldDeferDismissal());
    settle();
    EXPECT_EQ(alerts.shown.size(), 1u);

    // The answer is an abort, not the OK button: it acknowledges the failure too.
    alerts.completion(platform::kModalResponseAbort);
    settle();
    EXPECT_EQ(session->failureMessage(), std::nullopt);
    // The next failure shows again.
    filePanels.failure.reset();
    // A result without a single file counts as a failure, and it raises a second alert because the
    // first was acknowledged.
    session->handleFileImporterResult(std::vector<Url>{});
    settle();
    EXPECT_EQ(alerts.shown.size(), 2u);
}

TEST_F(ItemCustomizationPopoverWidgetTest, DropsOnTheSquareGoToTheSession) {
    open();
    // Plays a drag entering the square and then the drop, and returns whether the square was
    // highlighted and whether the drop was accepted. The events only point to the data, which
    // therefore lives until both are handled. The highlight must be gone after a refused drop as
    // well.
    auto drop = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget->square(), &enter);
        const bool targeted = widget->square().isImageDropTargeted();
        QDropEvent dropped(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget->square(), &dropped);
        EXPECT_FALSE(widget->square().isImageDropTargeted());
        return std::pair(targeted, dropped.isAccepted());
    };
    // Two files highlight the square on entering but are refused when dropped; a single file is
    // accepted and imported.
    EXPECT_EQ(drop({QUrl::fromLocalFile("/icons/a.png"), QUrl::fromLocalFile("/icons/b.png")}), std::pair(true, false));
    EXPECT_EQ(drop({QUrl::fromLocalFile("/icons/a.png")}), std::pair(true, true));
    settle();
    EXPECT_THAT(store.operations, ElementsAre("import /icons/a.png all"));
    // Ends the import so that no continuation is left pending when the fixture goes.
    answer({});
}

TEST_F(ItemCustomizationPopoverWidgetTest, TheNameFieldFollowsTheColourScheme) {
    open();
    EXPECT_TRUE(widget->isNameFieldFilled());
    // The field is filled under the scheme the widget starts with and loses the fill as soon as
    // dark is set.
    widget->setColorScheme(ui::ColorScheme::dark);
    EXPECT_FALSE(widget->isNameFieldFilled());
}

} // namespace
} // namespace zelmar
