// The customization popover's session over a recording customization store: what it loads without
// echoing, what each edit saves, the derived icon state per slot, and the import and clear tasks
// with their failures, cancellations and the ends of transient presentations.

#include "items/interaction/item_customization_popover_session.h"

#include "support/items/recording_customizations.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"
#include "foundation/observation/observed.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <map>

namespace zelmar {
namespace {

using test_support::actionsOver;
using test_support::asset;
using test_support::RecordingCustomizations;

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Slot = ItemCustomizationAppearance;
using Preview = ItemCustomizationIconPreview;

// Gives each test a fresh store, log and executor, and drives sessions by hand. The members are
// public because the failure cases reach main and answer() through a reference to this class,
// which protected access from the derived test classes would not allow.
class ItemCustomizationPopoverSessionTest : public ::testing::Test {
public:
    // Opens a session over the shared store, so whatever it should load has to be put into the
    // store first. The callback is attached after creation and captures the fixture, so all
    // sessions opened in one test add to the same transientEnds.
    std::shared_ptr<ItemCustomizationPopoverSession> open(bool supportsLabel = true) {
        auto made = ItemCustomizationPopoverSession::create(main, "Projects", supportsLabel, actionsOver(store));
        made->onTransientPresentationEnded = [this] { ++transientEnds; };
        return made;
    }
    // Finishes the store operation that is waiting, then runs the executor so the session's task
    // can complete. Call main.runUntilIdle() beforehand: a started operation reaches the store
    // only then, and without one pending the assertion fails. That assertion leaves only this
    // function, not the calling test. answer({}) means success.
    void answer(Expected<void, Error> outcome) {
        ASSERT_TRUE(store.pending);
        // The continuation is moved out and the slot emptied before resuming, so an operation that
        // starts during the resume is not wiped afterwards.
        auto continuation = std::move(*store.pending);
        store.pending.reset();
        continuation.resume(std::move(outcome));
        main.runUntilIdle();
    }

    // Queued work waits until runUntilIdle(), which lets tests look at the session between the
    // start of an operation and its first step.
    ManualExecutor main;
    RecordingCustomizations store;
    LogCapture log;
    // Counts the ends of choosers, failure messages and import or clear tasks. Tests that open
    // several sessions and check it reset it themselves.
    int transientEnds = 0;
};

// Loading and reloading set the same fields that edits set, so the empty save lists show that
// neither is mistaken for an edit.
TEST_F(ItemCustomizationPopoverSessionTest, LoadsStoredStateWithoutSavingItBack) {
    store.name = "Work";
    store.label = FolderLabelColor::blue;
    const auto session = open();
    EXPECT_EQ(session->customName(), "Work");
    EXPECT_EQ(session->customLabel(), FolderLabelColor::blue);

    store.name = "Elsewhere";
    store.label = FolderLabelColor::red;
    session->reloadPersistentState();
    EXPECT_EQ(session->customName(), "Elsewhere");
    EXPECT_EQ(session->customLabel(), FolderLabelColor::red);
    EXPECT_THAT(store.savedNames, IsEmpty());
    EXPECT_THAT(store.savedLabels, IsEmpty());

    // After the reload, edits save again.
    session->setCustomName("Elsewhere");
    // The value equals the one just loaded and is saved all the same: saving is held back only
    // during the reload, not for equal names.
    EXPECT_THAT(store.savedNames, ElementsAre(std::optional<std::string>("Elsewhere")));
}

// Names are neither compared with the current value nor trimmed: "Work" over "Work" is saved, and
// so is " Work ". The empty name and the clear after it add a single nullopt between them.
// Dismissal does not stop name saves, unlike label saves.
TEST_F(ItemCustomizationPopoverSessionTest, NameSavesEveryAssignmentAsTyped) {
    store.name = "Work";
    const auto session = open();
    session->setCustomName("Work");
    session->setCustomName(" Work ");
    session->setCustomName("");
    session->clearCustomName();
    session->dismiss();
    session->setCustomName("After");
    EXPECT_THAT(store.savedNames, ElementsAre(std::optional<std::string>("Work"), std::optional<std::string>(" Work "),
                                              std::nullopt, std::optional<std::string>("After")));
}

// Labels are compared first: green over green saves nothing, purple and then nullopt are saved,
// and red after dismiss() is dropped.
TEST_F(ItemCustomizationPopoverSessionTest, LabelSavesOnlyChangesOfItemsThatTakeOne) {
    store.label = FolderLabelColor::green;
    const auto session = open();
    session->setCustomLabel(FolderLabelColor::green);
    session->setCustomLabel(FolderLabelColor::purple);
    session->setCustomLabel(std::nullopt);
    session->dismiss();
    session->setCustomLabel(FolderLabelColor::red);
    EXPECT_THAT(store.savedLabels, ElementsAre(std::optional(FolderLabelColor::purple), std::nullopt));

    // Emptied so that the last check covers only the second session. That session still shows the
    // stored green but does not save orange, because it was opened without label support.
    store.savedLabels.clear();
    const auto unlabelled = open(false);
    EXPECT_EQ(unlabelled->customLabel(), FolderLabelColor::green);
    unlabelled->setCustomLabel(FolderLabelColor::orange);
    EXPECT_THAT(store.savedLabels, IsEmpty());
}

// An asset or a preview in any state counts as an image. hasSelectedImage looks at the selected
// slot, hasAllAppearancesImage at the all slot, and hasAnyCustomImage at every slot. Rendering and
// failure follow the selected slot alone: with dark selected and all rendering, isRendering() is
// false while the other slots still count.
TEST_F(ItemCustomizationPopoverSessionTest, DerivedIconStatePerSlot) {
    struct Case {
        const char* name;
        Slot selected;
        std::map<Slot, Preview> previews;
        std::map<Slot, CustomIconAssetReference> references;
        bool selectedImage, allImage, anyImage, rendering;
        std::optional<std::string> failure;
    };
    const Image picture = Image::empty({16, 16});
    const std::vector<Case> cases{
        {"nothing stored", Slot::all, {}, {}, false, false, false, false, std::nullopt},
        {"only the other slot has an asset",
         Slot::light,
         {},
         {{Slot::dark, asset()}},
         false,
         false,
         true,
         false,
         std::nullopt},
        {"the other slot previews",
         Slot::light,
         {{Slot::dark, Preview::ready(picture)}},
         {},
         false,
         false,
         true,
         false,
         std::nullopt},
        {"all renders", Slot::dark, {{Slot::all, Preview::rendering()}}, {}, false, true, true, false, std::nullopt},
        {"the selected slot renders",
         Slot::dark,
         {{Slot::dark, Preview::rendering()}},
         {},
         true,
         false,
         true,
         true,
         std::nullopt},
        {"the selected slot failed",
         Slot::all,
         {{Slot::all, Preview::failed("Broken.")}},
         {},
         true,
         true,
         true,
         false,
         std::optional<std::string>("Broken.")},
    };
    // Here the store hands out finished previews. BuildsItsOwnPreviewFromImagesAndAssets leaves
    // this unset and covers the path where the session derives them.
    store.suppliesPreviews = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.previews = c.previews;
        store.references = c.references;
        // A new session per case, opened after the store is filled, since the session takes its
        // icon state from the store.
        const auto session = open();
        session->setSelectedAppearance(c.selected);
        EXPECT_EQ(session->hasSelectedImage(), c.selectedImage);
        EXPECT_EQ(session->hasAllAppearancesImage(), c.allImage);
        EXPECT_EQ(session->hasAnyCustomImage(), c.anyImage);
        EXPECT_EQ(session->isRendering(), c.rendering);
        EXPECT_EQ(session->renderingFailureMessage(), c.failure);
        // No case has a ready preview in its selected slot. The single ready one belongs to dark
        // while light is selected, so its picture must not show through.
        EXPECT_FALSE(session->customImage());
    }
}

// A rendering preview is read again when what it read changes, until it is no longer rendering.
TEST_F(ItemCustomizationPopoverSessionTest, APreviewShowsTheIconOnceItsRenderingEnds) {
    // Declared before the session, like picture and reads, because the preview action below
    // captures them by reference and must not outlive them.
    Observed<bool> decoded{false};
    const Image picture = Image::empty({16, 16});
    ItemCustomizationPopoverActions actions = actionsOver(store);
    int reads = 0;
    // Reading decoded inside the action is what ties the preview to it: a later decoded.set()
    // makes the session call the action again. reads counts those calls.
    actions.iconPreviewForAppearance = [&](Slot) {
        ++reads;
        return decoded.get() ? Preview::ready(picture) : Preview::rendering();
    };
    const auto session = ItemCustomizationPopoverSession::create(main, "Projects", true, std::move(actions));
    EXPECT_TRUE(session->isRendering());

    decoded.set(true);
    EXPECT_TRUE(session->isRendering()) << "the session reads the preview again in a later turn";
    main.runUntilIdle();
    EXPECT_FALSE(session->isRendering());
    ASSERT_TRUE(session->customImage());
    EXPECT_TRUE(session->customImage()->isSameImage(picture));

    // A shown icon is not watched.
    const int readsWhenShown = reads;
    // Another read would now return a rendering preview, so both the unchanged count and
    // isRendering() staying false show that nothing was read.
    decoded.set(false);
    main.runUntilIdle();
    EXPECT_EQ(reads, readsWhenShown);
    EXPECT_FALSE(session->isRendering());
}

// Without supplied previews, a slot with an image shows it, and a slot with a reference but no
// image counts as failed. The failure is both a message for the user and a log line naming slot,
// asset and item.
TEST_F(ItemCustomizationPopoverSessionTest, BuildsItsOwnPreviewFromImagesAndAssets) {
    const Image picture = Image::empty({16, 16});
    store.images.insert_or_assign(Slot::light, picture);
    store.references[Slot::light] = asset();
    const CustomIconAssetReference unreadable = asset();
    store.references[Slot::dark] = unreadable;
    const auto session = open();
    // A new session has the all slot selected, which is empty here, although light and dark both
    // have assets.
    EXPECT_FALSE(session->hasSelectedImage());

    session->setSelectedAppearance(Slot::light);
    ASSERT_TRUE(session->customImage());
    EXPECT_TRUE(session->customImage()->isSameImage(picture));
    EXPECT_EQ(session->selectedIconReference(), store.references[Slot::light]);

    // Cleared so that the check below sees only what selecting dark logs.
    log.clear();
    session->setSelectedAppearance(Slot::dark);
    // The reference alone makes the slot count as having an image, even though the image cannot be
    // loaded.
    EXPECT_TRUE(session->hasSelectedImage());
    EXPECT_FALSE(session->customImage());
    EXPECT_EQ(session->renderingFailureMessage(), "The configured custom icon could not be loaded.");
    EXPECT_THAT(log.messages("items"),
                ElementsAre("Could not load the dark custom icon " + unreadable.id.uuidString() + " for Projects"));

    // Selecting the slot again reads the store again.
    store.images.insert_or_assign(Slot::dark, picture);
    // Dark is already selected, so this shows that choosing the same slot is not skipped but loads
    // the icon anew and replaces the failure.
    session->setSelectedAppearance(Slot::dark);
    EXPECT_TRUE(session->customImage());
}

// Six calls leave two saves. True on all is saved, its repeat is not; light starts at false and
// saves its own true. Dark holds an asset of format icon, which cannot be switched, and the call
// after dismiss() is ignored. The all slot has no asset and can still be switched.
TEST_F(ItemCustomizationPopoverSessionTest, SquircleSwitchOfTheSelectedSlot) {
    store.references[Slot::light] = asset();
    store.references[Slot::dark] = asset(CustomIconAssetFormat::icon);
    const auto session = open();
    session->setSquircleScale(true);
    EXPECT_TRUE(session->squircleScale());
    session->setSquircleScale(true);

    session->setSelectedAppearance(Slot::light);
    EXPECT_FALSE(session->squircleScale());
    session->setSquircleScale(true);
    EXPECT_TRUE(session->squircleScale());

    session->setSelectedAppearance(Slot::dark);
    EXPECT_FALSE(session->canChangeSquircleScale());
    session->setSquircleScale(true);

    session->setSelectedAppearance(Slot::all);
    session->dismiss();
    session->setSquircleScale(false);
    EXPECT_THAT(store.savedSquircles, ElementsAre(std::pair(true, Slot::all), std::pair(true, Slot::light)));
}

TEST_F(ItemCustomizationPopoverSessionTest, AcceptedIconFilesByExtension) {
    struct Case {
        std::string url;
        bool iconComposer;
        bool accepted;
    };
    const std::vector<Case> cases{
        {"file:///tmp/a.png", false, true},          {"file:///tmp/a.PNG", false, true},
        {"file:///tmp/a.Icns", false, true},         {"file:///tmp/a.icon", false, false},
        {"file:///tmp/a.icon", true, true},          {"file:///tmp/a.png.zip", false, false},
        {"https://example.com/a.png", false, false}, {"file:///tmp/png", false, false},
    };
    const auto session = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Changed on an open session, so the session has to ask for availability on each call
        // rather than remember it from creation.
        store.iconComposer = c.iconComposer;
        EXPECT_EQ(session->isSupportedIconFile(*Url::parse(c.url)), c.accepted);
    }
    store.iconComposer = false;
    EXPECT_THAT(session->allowedContentTypes(), ElementsAre("public.png", "com.apple.icns"));
    store.iconComposer = true;
    EXPECT_THAT(session->allowedContentTypes(),
                ElementsAre("public.png", "com.apple.icns", "com.apple.iconcomposer.icon"));
}

// Follows one import from chooser to completion. The slot is fixed when the import begins, so
// selecting dark midway must not redirect the result.
TEST_F(ItemCustomizationPopoverSessionTest, ImportFromTheChooserRunsOnTheSlotItBeganOn) {
    const auto session = open();
    session->presentFileImporter();
    EXPECT_TRUE(session->shouldDeferDismissal());
    // Of several chosen files only the first is imported, as the single recorded operation shows;
    // the rest are dropped without an error.
    session->handleFileImporterResult(
        std::vector<Url>{Url::fileURL("/icons/a.png"), Url::fileURL("/icons/b.png"), Url::fileURL("/icons/c.png")});
    EXPECT_FALSE(session->isFileImporterPresented());
    // The session counts as working from the moment the file is taken, before the store has been
    // called. The one end so far is that of the chooser.
    EXPECT_TRUE(session->isWorking());
    EXPECT_EQ(transientEnds, 1);
    main.runUntilIdle();
    EXPECT_THAT(store.operations, ElementsAre("import /icons/a.png all"));

    // While it runs: the slot and the name can change, nothing else starts.
    session->setSelectedAppearance(Slot::dark);
    session->presentFileImporter();
    EXPECT_FALSE(session->isFileImporterPresented());
    EXPECT_FALSE(session->handleDroppedURLs({Url::fileURL("/icons/d.png")}));
    EXPECT_FALSE(session->canChangeSquircleScale());

    // Puts the asset where a successful import would leave it. The session finds it by reading the
    // store again after success, while dark, now selected, stays empty. The second transient end
    // is the task's.
    store.references[Slot::all] = asset();
    answer({});
    EXPECT_FALSE(session->isWorking());
    EXPECT_TRUE(session->hasAllAppearancesImage());
    EXPECT_TRUE(session->hasAnyCustomImage());
    EXPECT_FALSE(session->hasSelectedImage());
    EXPECT_EQ(transientEnds, 2);
    EXPECT_EQ(session->failureMessage(), std::nullopt);
}

// Each case must log exactly one line, keep the icon state and end one transient presentation,
// whether the chooser or an operation failed. Cancellations differ only in leaving no message for
// the user.
TEST_F(ItemCustomizationPopoverSessionTest, FailuresOfTheChooserAndTheOperations) {
    const Error denied = Error::posix(EACCES, "Permission denied.");
    struct Case {
        const char* name;
        // Receives the fixture as well, since import and clear cases have to run the executor and
        // answer the store themselves.
        std::function<void(ItemCustomizationPopoverSession&, ItemCustomizationPopoverSessionTest&)> act;
        std::string logLine;
        std::optional<std::string> message;
    };
    // Gives the clear cases something to remove, and lets the check after each failure show that
    // the image is still there.
    store.references[Slot::all] = asset();
    const std::vector<Case> cases{
        {"the chooser fails", [&](auto& s, auto&) { s.handleFileImporterResult(unexpected(denied)); },
         "The custom icon importer failed for Projects: " + denied.debugDescription(),
         "Zelmar could not read the selected image. Permission denied."},
        {"the chooser returns nothing", [](auto& s, auto&) { s.handleFileImporterResult(std::vector<Url>{}); },
         "The image chooser returned no selected file.", "The image chooser returned no selected file."},
        {"the chosen file is no icon",
         [](auto& s, auto&) { s.handleFileImporterResult(std::vector<Url>{Url::fileURL("/icons/a.jpg")}); },
         "Rejected custom-icon selection for Projects: /icons/a.jpg is not a currently supported icon file",
         "The selected icon format is not currently supported. Please choose a PNG image or ICNS file, or try again "
         "when a compatible copy of Icon Composer is available in Zelmar Vek."},
        {"the import fails",
         [&](auto& s, auto& t) {
             s.handleDroppedURLs({Url::fileURL("/icons/a.png")});
             // Lets the dropped file's import reach the store; before this turn nothing is pending
             // for answer() to finish.
             t.main.runUntilIdle();
             t.answer(unexpected(denied));
         },
         "Could not import /icons/a.png as the all custom icon for Projects: " + denied.debugDescription(),
         "Zelmar could not use the selected image. Permission denied."},
        {"the import is cancelled",
         [](auto& s, auto& t) {
             s.handleDroppedURLs({Url::fileURL("/icons/a.png")});
             t.main.runUntilIdle();
             t.answer(unexpected(Error::cancelled()));
         },
         "Cancelled custom icon import for Projects", std::nullopt},
        {"the clear fails",
         [&](auto& s, auto& t) {
             s.clearSelectedImage();
             t.main.runUntilIdle();
             t.answer(unexpected(denied));
         },
         "Could not clear the all custom icon for Projects: " + denied.debugDescription(),
         "Zelmar could not remove the custom image. Please try again."},
        {"the clear is cancelled",
         [](auto& s, auto& t) {
             s.clearSelectedImage();
             t.main.runUntilIdle();
             t.answer(unexpected(Error::cancelled()));
         },
         "Cancelled custom icon removal for Projects", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto session = open();
        // Both are shared by all cases, so the counter and the log start over once the session is
        // open. Opening can itself log, because the stored asset has no image to load.
        transientEnds = 0;
        log.clear();
        c.act(*session, *this);
        EXPECT_THAT(log.messages("items"), ElementsAre(c.logLine));
        EXPECT_EQ(session->failureMessage(), c.message);
        EXPECT_FALSE(session->isWorking());
        EXPECT_EQ(transientEnds, 1);
        // A failed operation leaves the icon state as it was.
        EXPECT_TRUE(session->hasSelectedImage());
        // A message on screen counts as a transient presentation too: it defers dismissal, and
        // closing it adds the second end.
        if (c.message) {
            EXPECT_TRUE(session->shouldDeferDismissal());
            session->dismissFailureMessage();
            EXPECT_FALSE(session->shouldDeferDismissal());
            EXPECT_EQ(transientEnds, 2);
        }
    }
}

// A drop needs exactly one supported file and no open chooser, message or running task. Unlike a
// bad choice in the chooser, a rejected drop is only logged and puts up no message.
TEST_F(ItemCustomizationPopoverSessionTest, DropsTakeExactlyOneSupportedFileWhenNothingDefers) {
    const auto session = open();
    EXPECT_FALSE(session->handleDroppedURLs({Url::fileURL("/icons/a.png"), Url::fileURL("/icons/b.png")}));
    EXPECT_THAT(log.messages("items"),
                ElementsAre("Rejected custom-icon drop for Projects: expected one currently supported icon file, "
                            "received [file:///icons/a.png, file:///icons/b.png]"));
    EXPECT_FALSE(session->handleDroppedURLs({Url::fileURL("/icons/a.txt")}));
    EXPECT_EQ(session->failureMessage(), std::nullopt);

    log.clear();
    session->presentFileImporter();
    EXPECT_FALSE(session->handleDroppedURLs({Url::fileURL("/icons/a.png")}));
    session->handleFileImporterCancellation();
    EXPECT_EQ(transientEnds, 1);
    // Puts up a failure message, so the next drop is refused for that reason; after it is
    // dismissed the same kind of drop is accepted.
    session->handleFileImporterResult(unexpected(Error::posix(EIO)));
    EXPECT_FALSE(session->handleDroppedURLs({Url::fileURL("/icons/a.png")}));
    session->dismissFailureMessage();
    log.clear();
    EXPECT_TRUE(session->handleDroppedURLs({Url::fileURL("/icons/a.PNG")}));
    EXPECT_THAT(log.messages("items"), IsEmpty());
    main.runUntilIdle();
    EXPECT_THAT(store.operations, ElementsAre("import /icons/a.PNG all"));
    // Completes the accepted import, so no operation is left waiting when the test ends.
    answer({});
}

// The second dismiss() does nothing, so the store hears of one dismissal. Cancelling does not end
// the work at once: the session stays working until the store's operation returns.
TEST_F(ItemCustomizationPopoverSessionTest, DismissActsOnceAndCancelsTheRunningOperation) {
    store.references[Slot::all] = asset();
    const auto session = open();
    session->clearSelectedImage();
    main.runUntilIdle();
    ASSERT_EQ(store.operations.size(), 1u);
    session->dismiss();
    session->dismiss();
    EXPECT_EQ(store.dismissals, 1);
    EXPECT_TRUE(session->isWorking());

    // The closure reports the cancellation it saw; the task still ends as every task does.
    answer(unexpected(Error::cancelled()));
    EXPECT_FALSE(session->isWorking());
    EXPECT_EQ(transientEnds, 1);
    EXPECT_EQ(session->failureMessage(), std::nullopt);

    // After the end only the chooser's state is reset.
    session->presentFileImporter();
    session->handleFileImporterResult(std::vector<Url>{Url::fileURL("/icons/a.png")});
    session->clearSelectedImage();
    EXPECT_FALSE(session->handleDroppedURLs({Url::fileURL("/icons/a.png")}));
    main.runUntilIdle();
    EXPECT_EQ(store.operations.size(), 1u);
    EXPECT_FALSE(session->isFileImporterPresented());
}

// Dismissing before the executor runs cancels a task that is queued but has not begun. It skips
// the store, yet still logs the cancellation and clears the working state.
TEST_F(ItemCustomizationPopoverSessionTest, AnOperationDismissedBeforeItStartsNeverCallsTheStore) {
    store.references[Slot::all] = asset();
    const auto session = open();
    log.clear();
    session->clearSelectedImage();
    session->dismiss();
    main.runUntilIdle();
    EXPECT_THAT(store.operations, IsEmpty());
    EXPECT_FALSE(session->isWorking());
    EXPECT_THAT(log.messages("items"), ElementsAre("Cancelled custom icon removal for Projects"));
}

// Both system appearances map to a specific slot; neither yields all.
TEST(ItemCustomizationAppearanceTest, MatchesTheSystemAppearance) {
    EXPECT_EQ(matchAppearance(Appearance::darkAqua), ItemCustomizationAppearance::dark);
    EXPECT_EQ(matchAppearance(Appearance::aqua), ItemCustomizationAppearance::light);
}

} // namespace
} // namespace zelmar
