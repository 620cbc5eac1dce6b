// Clicks on palette cells: what the central model handles on the spot (Handoff, minimized windows,
// running applications) and the primary action of pinned items, with the Finder hook, launch
// feedback, access recovery and the Trash.

#include "support/central/central_model_fixture.h"
#include "support/central/minimized_windows_double.h"
#include "support/central/recording_item_store.h"
#include "support/foundation/log_contains.h"
#include "support/items/open_recording.h"

#include <gmock/gmock.h>

#include "foundation/async/spawn.h"
#include "items/interaction/item_drop_actions.h"
#include "model/items/errors/item_action_error.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using platform::ModifierFlags;
using test_support::uuidNumber;
using Status = ResolvedItem::Status;

// A free coroutine without captures. If the lambda that returns it were itself a coroutine with
// captures, its frame would refer to the lambda object, which may be gone when the coroutine
// resumes.
Task<Expected<void, Error>> mountFailing() {
    co_return unexpected(Error::posix(5));
}

// Kept apart from its handler for the same reason. The handler notes the path when it is called,
// before this task is awaited, so a refused reopening is recorded too.
Task<Expected<platform::RunningApplicationRef, Error>> openRefused() {
    co_return unexpected(Error::posix(1));
}

// Clicks enter through two doors: handleImmediateItemClick, which reports synchronously whether it
// dealt with the click, and the primary action, a coroutine that runs on the test executor. The
// fixture replaces the operations behind both with recorders, some of which fail on purpose, so a
// test can follow a click through the hooks, the fallbacks and the log. The result of an operation
// that runs on the executor can be read once the executor is idle.
class ItemClicksTest : public test_support::CentralModelTest {
protected:
    void SetUp() override {
        CentralModelTest::SetUp();
        // The environment is changed through this callback before makeModel, so the model is built
        // with the replaced operations.
        useRecordingItemStore([this](ZelmarModelEnvironment& environment) {
            environment.router.fileOperations.open =
                test_support::recordingOpen([this](const Url& url) { opened.push_back(url); });
            // Reads the member at each call, so a test can change the answer between asking for an
            // action and running it.
            environment.router.fileOperations.canOpenTrash = [this] { return trashOpens; };
            environment.router.fileOperations.openTrash = [this] {
                ++trashOpenings;
                return true;
            };
            // Emptying fails in every test of this fixture, which gives the failure logging
            // something to report.
            environment.router.fileOperations.emptyTrash = [] {
                return Expected<void, Error>(unexpected(Error::posix(1)));
            };
            environment.router.fileOperations.mountVolumeItem = [](PaletteItem) { return mountFailing(); };
            // Notes the paths and completes with success before returning, so a drop needs no
            // further step than running the executor.
            environment.router.fileOperations.recycleItems = [this](std::vector<Url> urls,
                                                                    FileOperationCompletion completion) {
                for (const Url& url : urls) {
                    recycled.push_back(url.path());
                }
                completion(Expected<void, Error>());
            };
            // Both queues are the test executor, so runUntilIdle also carries out the work that is
            // sent to them.
            environment.router.queues = {&executor, &executor};
            // Notes the attempt before answering, so the list counts failed activations as well as
            // successful ones.
            environment.runningApplicationOperations.activateHandler =
                [this](const platform::RunningApplicationRef& application, bool allWindows) {
                    activated.emplace_back(application->processIdentifier, allWindows);
                    return activationSucceeds;
                };
            environment.runningApplicationOperations.openApplicationHandler = [this](Url url) {
                reopened.push_back(url.path());
                return openRefused();
            };
            // The returned function marks the end of the action. Comparing the number of begun
            // hooks with finderEnds tells whether each begun action was also finished, and
            // finished once.
            environment.beginFinderItemAction = [this](bool activates) -> std::optional<std::function<void()>> {
                finderHooks.push_back(activates);
                return [this] { ++finderEnds; };
            };
        });
        PaletteConfiguration files = palette(1, "Files", recordOf(1));
        files.items = {fileItem(10, PaletteItemKind::file, "/Users/alex/Report.pdf"),
                       fileItem(11, PaletteItemKind::trash, ""),
                       fileItem(12, PaletteItemKind::volume, "/Volumes/Backup"),
                       fileItem(13, PaletteItemKind::app, "/System/Library/CoreServices/Finder.app")};
        files.clampSectionsToItems();
        store->setPalettes({files});
        executor.runUntilIdle();
        makeModel();
        activations = model->appActivationHandled().connect([this] { ++activationNotices; });
    }

    static PaletteItem fileItem(int number, PaletteItemKind kind, std::string path) {
        PaletteItem item;
        item.id = uuidNumber(number);
        item.kind = std::move(kind);
        item.path = std::move(path);
        return item;
    }
    // Pairs the item as it is stored now with a status chosen by the test, so any state can be
    // tried without a real resolution. An unknown number fails the test and yields an empty item.
    ResolvedItem resolved(int number, Status status = Status::resolved) const {
        const std::optional<PaletteConfiguration> stored = store->palette(uuidNumber(1));
        for (const PaletteItem& item : stored->items) {
            if (item.id == uuidNumber(number)) {
                ResolvedItem result{item, Url::fileURL(item.path)};
                result.status = status;
                if (item.kind == PaletteItemKind::app) {
                    // The case differs from "com.apple.finder", under which the process is
                    // launched below, so tests that match the two also show that case is ignored.
                    result.applicationBundleIdentifier = "COM.apple.Finder";
                }
                return result;
            }
        }
        ADD_FAILURE() << "no item " << number;
        return ResolvedItem{PaletteItem{}, Url::fileURL("/")};
    }
    static PalettePresentationItem cellOf(PalettePresentationItem::Content content, PalettePresentationItemID id) {
        PalettePresentationItem cell{std::move(content)};
        cell.id = std::move(id);
        return cell;
    }
    // The process id, launch time and window number are what set these windows apart; the last
    // part of the identity is a default Uuid for all of them.
    static PalettePresentationItem window(platform::Pid pid,
                                          std::optional<std::chrono::system_clock::time_point> launch,
                                          std::uint32_t number, bool minimized = true) {
        ZelmarVekMinimizedWindowDescriptor descriptor;
        descriptor.id = ZelmarVekMinimizedWindowID{pid, launch, number, Uuid()};
        descriptor.isMinimized = minimized;
        return cellOf(PalettePresentationItem::MinimizedWindow{descriptor},
                      PalettePresentationItemID::minimizedWindow(descriptor.id));
    }
    // Starts the coroutine and runs the executor until nothing is left, so launches, mounts and
    // refreshes that the action sets off are finished on return. A test that needs to look in
    // between has to spawn the action itself.
    void primaryAction(const ResolvedItem& item, std::uint64_t flags = 0) {
        spawn(executor,
              primary_action::performPrimaryAction(model, item, uuidNumber(1), recordOf(1), flags, std::nullopt));
        executor.runUntilIdle();
    }

    LogCapture log;
    std::vector<Url> opened;
    bool trashOpens = true;
    int trashOpenings = 0;
    std::vector<bool> finderHooks;
    int finderEnds = 0;
    int activationNotices = 0;
    Connection activations;
    bool activationSucceeds = true;
    std::vector<std::pair<platform::Pid, bool>> activated;
    std::vector<std::string> reopened;
    std::vector<std::string> recycled;
};

// Asking for the operation and performing the drop have to agree: the Trash answers move and
// accepts, while the document answers with no operation and refuses.
TEST_F(ItemClicksTest, FilesDroppedOnTheTrashAreRecycledWhileAPlainFileRefusesThem) {
    const DropPayload payload{{Url::fileURL("/Users/alex/old.txt")}, false};
    const PalettePresentationItem trash = cellOf(PalettePresentationItem::Trash{resolved(11).item},
                                                 PalettePresentationItemID::paletteItem(uuidNumber(11)));
    EXPECT_EQ(model->dropOperation(trash, payload), ItemDropOperation::move);
    // Even the Trash offers no operation when the payload is empty.
    EXPECT_EQ(model->dropOperation(trash, DropPayload{}), std::nullopt);
    EXPECT_TRUE(model->performDrop(trash, payload));
    executor.runUntilIdle();
    EXPECT_THAT(recycled, ::testing::ElementsAre("/Users/alex/old.txt"));

    const PalettePresentationItem file =
        cellOf(PalettePresentationItem::File{resolved(10)}, PalettePresentationItemID::paletteItem(uuidNumber(10)));
    EXPECT_EQ(model->dropOperation(file, payload), std::nullopt);
    EXPECT_FALSE(model->performDrop(file, payload));
    executor.runUntilIdle();
    // The count is still one from the drop on the Trash, so the refused drop recycled nothing
    // after the executor ran either.
    EXPECT_EQ(recycled.size(), 1u);
}

TEST_F(ItemClicksTest, MinimizedWindowsAreRestoredAloneByProcessWithOptionOrAllWithOptionAndCommand) {
    // Two launch times for the same process id 40 stand for two different processes, as when an id
    // is used again.
    const auto launched = std::chrono::system_clock::time_point(std::chrono::seconds(100));
    const auto relaunched = std::chrono::system_clock::time_point(std::chrono::seconds(200));
    // Windows 1 and 2 belong to the clicked process. Window 3 has its id but a later launch,
    // window 4 has another id and no launch time, and window 5 belongs to the process but is not
    // minimized.
    const std::vector<PalettePresentationItem> windows = {window(40, launched, 1), window(40, launched, 2),
                                                          window(40, relaunched, 3), window(41, std::nullopt, 4),
                                                          window(40, launched, 5, false)};
    // A click carries just the clicked cell, so the other windows to restore have to be found
    // among the cells of the palette.
    model->paletteModel(uuidNumber(1))->setAdditionalSectionItems(windows, 1);
    std::vector<std::uint32_t> restored;
    const auto minimized = std::make_shared<test_support::MinimizedWindowsDouble>();
    model->setMinimizedWindows(minimized);
    minimized->restore = [&](std::vector<ZelmarVekMinimizedWindowID> ids, ZelmarVekMinimizedWindowID clicked,
                             PaletteInstanceID instance) {
        // Cleared on each call so that every case is compared with its own call alone.
        restored.clear();
        for (const auto& id : ids) {
            restored.push_back(id.windowID);
        }
        EXPECT_EQ(clicked.windowID, 1u);
        // The clicks below pass no display, yet the instance names display record 1, so the
        // missing display has been filled in from the palette.
        EXPECT_EQ(instance, (PaletteInstanceID{uuidNumber(1), recordOf(1)}));
    };
    struct Case {
        std::uint64_t flags;
        std::vector<std::uint32_t> expected;
    };
    // No key restores window 1. Option adds window 2 but not 3, whose launch time is 200 instead
    // of 100. Option with Command takes all processes and gives 1 to 4; window 5 stays out because
    // it is not minimized.
    for (const Case& test : {Case{0, {1}}, Case{ModifierFlags::option, {1, 2}},
                             Case{ModifierFlags::option | ModifierFlags::command, {1, 2, 3, 4}}}) {
        EXPECT_TRUE(model->handleImmediateItemClick(windows[0], uuidNumber(1), std::nullopt, test.flags));
        EXPECT_EQ(restored, test.expected) << test.flags;
    }
    EXPECT_EQ(activationNotices, 3);

    // Returning true keeps the click from going on to a primary action. The log says "display
    // unspecified" because no display was passed and there is no palette to take one from.
    EXPECT_TRUE(model->handleImmediateItemClick(windows[0], uuidNumber(9), std::nullopt, 0))
        << "a window whose palette is gone still counts as handled";
    EXPECT_TRUE(test_support::logContains(log, "Cannot restore minimized window 1 because palette " +
                                                   uuidNumber(9).uuidString() +
                                                   " on display unspecified is unavailable"));
}

TEST_F(ItemClicksTest, TheHandoffCellOpensTheDocksItemAndAllWindowsNeedALiveProcess) {
    // The descriptor is empty, so handling the cell does not depend on details of the activity.
    const PalettePresentationItem handoff =
        cellOf(PalettePresentationItem::Handoff{HandoffActivityDescriptor{}}, PalettePresentationItemID::handoff());
    EXPECT_TRUE(model->handleImmediateItemClick(handoff, uuidNumber(1), recordOf(1), 0));
    EXPECT_EQ(activationNotices, 1);

    RunningApplicationDescriptor gone;
    gone.localizedName = "Gone";
    gone.hasLiveProcess = false;
    int restoring = 0;
    const auto minimized = std::make_shared<test_support::MinimizedWindowsDouble>();
    model->setMinimizedWindows(minimized);
    // Counts the calls that get through to the minimized windows, to show that the check for a
    // live process comes before them.
    minimized->restoreAll = [&](const RunningApplicationDescriptor&, const PaletteInstanceID&) {
        ++restoring;
        return std::optional<TaskHandle<void>>();
    };
    EXPECT_FALSE(model->showAllWindows(gone, {uuidNumber(1), recordOf(1)}));
    EXPECT_EQ(restoring, 0);
    // Still the one notice from the Handoff click: a refused request does not announce an
    // activation.
    EXPECT_EQ(activationNotices, 1);

    const PalettePresentationItem file =
        cellOf(PalettePresentationItem::File{resolved(10)}, PalettePresentationItemID::paletteItem(uuidNumber(10)));
    EXPECT_FALSE(model->handleImmediateItemClick(file, uuidNumber(1), recordOf(1), 0))
        << "a pinned file is left to its primary action";
}

TEST_F(ItemClicksTest, APinnedApplicationThatRunsShowsAllItsWindowsInAPaletteWithoutRunningApplications) {
    PaletteConfiguration files = *store->palette(uuidNumber(1));
    // Such a palette has no separate cell for a running application, so the pinned cell has to
    // take over its role.
    files.includesRunningApplications = false;
    store->updatePalette(files);
    executor.runUntilIdle();
    const PalettePresentationItem finder =
        cellOf(PalettePresentationItem::File{resolved(13)}, PalettePresentationItemID::paletteItem(uuidNumber(13)));
    // The answer is taken before the executor runs, because the caller needs to know at once
    // whether to go on to the primary action.
    const auto click = [&](std::uint64_t flags) {
        const bool handled = model->handleImmediateItemClick(finder, uuidNumber(1), recordOf(1), flags);
        executor.runUntilIdle();
        return handled;
    };
    EXPECT_FALSE(click(0)) << "an application that does not run is left to its primary action";
    // Finder is pinned but not running, so the hook must not begin for a click that is passed on.
    EXPECT_TRUE(finderHooks.empty());

    const platform::Pid pid = launch("com.apple.finder");
    // Each of these keys could change a click on another kind of cell. Here the result has to be a
    // plain activation with all windows, recorded as the pair of pid and true.
    EXPECT_TRUE(click(ModifierFlags::command | ModifierFlags::shift | ModifierFlags::option));
    EXPECT_EQ(activated, (std::vector<std::pair<platform::Pid, bool>>{{pid, true}})) << "modifier keys play no part";
    EXPECT_EQ(finderHooks, std::vector<bool>{true});
    EXPECT_EQ(finderEnds, 1);
    EXPECT_EQ(activationNotices, 1);

    // The action works on the running process, named as it names itself: a failed activation
    // reopens the process's bundle.
    activationSucceeds = false;
    // Called without the click helper, which would run the executor and hide the state between the
    // failed activation and the reopening.
    EXPECT_TRUE(model->handleImmediateItemClick(finder, uuidNumber(1), recordOf(1), 0));
    EXPECT_EQ(finderEnds, 1) << "the Finder's completion waits for the reopening";
    executor.runUntilIdle();
    EXPECT_TRUE(test_support::logContains(log, "Failed to activate running application Finder with pid " +
                                                   std::to_string(pid) + ", bringing all windows forward: true"));
    // The expected path comes from the bundle of the launched process, not from the path stored in
    // the pinned item, because the process is what gets reopened.
    const std::string bundle =
        Url::fileURL(world->apps().bundle("com.apple.finder")->path.string(), DirectoryHint::isDirectory).path();
    EXPECT_EQ(reopened, std::vector<std::string>{bundle});
    EXPECT_TRUE(test_support::logContains(log, "Failed to reopen Finder, bundle COM.apple.Finder, recorded pid " +
                                                   std::to_string(pid) + ", ASN none at " + bundle));
    // One activation from the first click, one that failed in the second, and one more after the
    // reopening was refused as well.
    EXPECT_EQ(activated.size(), 3u) << "the failed reopening falls back to activating the process";
    // The hook of the second click ends after the last fallback, and once, although three steps
    // were tried.
    EXPECT_EQ(finderEnds, 2);

    // Without a bundle identifier the pinned item cannot be matched to the running process, so the
    // click is left to the primary action even though Finder runs.
    ResolvedItem anonymous = resolved(13);
    anonymous.applicationBundleIdentifier = std::nullopt;
    const PalettePresentationItem unnamed =
        cellOf(PalettePresentationItem::File{anonymous}, PalettePresentationItemID::paletteItem(uuidNumber(13)));
    EXPECT_FALSE(model->handleImmediateItemClick(unnamed, uuidNumber(1), recordOf(1), 0));
    files.includesRunningApplications = true;
    store->updatePalette(files);
    executor.runUntilIdle();
    EXPECT_FALSE(click(0)) << "a palette that shows running applications has a cell of its own for it";
    EXPECT_EQ(activated.size(), 3u);
}

TEST_F(ItemClicksTest, TheFinderHookBracketsEveryOutcomeOfAFinderItemExactlyOnce) {
    // Asking for access replaces the action, but the hook has begun by then and must still be
    // ended.
    primaryAction(resolved(13, Status::authorizationRequired));
    EXPECT_EQ(finderHooks, std::vector<bool>{true});
    EXPECT_EQ(finderEnds, 1);
    const auto request = model->paletteModel(uuidNumber(1))->requests().itemFileSelectionRequest();
    ASSERT_TRUE(request) << "access is asked for instead of acting";
    EXPECT_EQ(request->itemID, uuidNumber(13));

    // The same item, now resolved, gets as far as the launch. No launch operation is set up in
    // this fixture, so it fails and takes the error path through the hook.
    primaryAction(resolved(13));
    EXPECT_EQ(finderHooks.size(), 2u);
    EXPECT_EQ(finderEnds, 2) << "a failed launch (no launch operation) ends the hook too";
    EXPECT_TRUE(test_support::logContains(log, "Primary action launchApp failed for "));
}

TEST_F(ItemClicksTest, AFileOpensAndADoNothingClickTouchesNothing) {
    primaryAction(resolved(10));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().path(), "/Users/alex/Report.pdf");

    PaletteConfiguration quiet = *store->palette(uuidNumber(1));
    // Set for Shift alone. The click below is on volume 12, which shows that volumes follow the
    // folder click settings too.
    quiet.folderShiftClickAction = FolderClickAction::doNothing;
    store->updatePalette(quiet);
    executor.runUntilIdle();
    // Drops the messages of the first action, since the check below expects none at all.
    log.clear();
    primaryAction(resolved(12), ModifierFlags::shift);
    EXPECT_TRUE(log.messages("items").empty());
    EXPECT_TRUE(finderHooks.empty());
}

TEST_F(ItemClicksTest, AnUnmountedVolumeAsksForAccessOrIsMarkedWhenItsMountFails) {
    PaletteConfiguration opens = *store->palette(uuidNumber(1));
    // Makes a plain click on the volume choose the openVolume action, which the log message below
    // names.
    opens.folderClickAction = FolderClickAction::openInFinder;
    store->updatePalette(opens);
    executor.runUntilIdle();
    // Unmounted and without a mount bookmark, the volume offers nothing to mount from, so the
    // action is rejected before the mount operation is tried.
    ResolvedItem volume = resolved(12, Status::unmounted);
    primaryAction(volume);
    EXPECT_TRUE(test_support::logContains(log, "Primary action openVolume rejected for /Volumes/Backup, kind "
                                               "PaletteItemKind(rawValue: \"volume\"), status unmounted"));
    ASSERT_TRUE(model->paletteModel(uuidNumber(1))->requests().itemFileSelectionRequest())
        << "a rejected unmounted volume asks to be picked again";
    EXPECT_TRUE(itemStore->requests.empty()) << "a rejected action refreshes nothing";

    // The reference has to be set before its bookmark can be edited. With a bookmark the same
    // click is accepted and reaches the mount operation, which ignores its argument here and
    // fails.
    volume.item.edit().volume = VolumeReference{"Backup"};
    volume.item.edit().volume.edit().mountBookmark = Bytes{1, 2, 3};
    primaryAction(volume);
    EXPECT_TRUE(model->failedMountItemIDs().contains(uuidNumber(12)));
    // A failed mount still leads to a new resolution, in contrast to the rejected click above,
    // which left the requests empty.
    ASSERT_FALSE(itemStore->requests.empty()) << "every palette is resolved again after a volume's action";
    EXPECT_EQ(itemStore->requests.back().trigger, ItemResolutionTrigger::primaryAction);
}

TEST_F(ItemClicksTest, TrashActionsAreTestedAgainBeforeTheyRunAndFailuresAreLogged) {
    const PalettePresentationItem trash =
        cellOf(PalettePresentationItem::Trash{fileItem(11, PaletteItemKind::trash, "")},
               PalettePresentationItemID::paletteItem(uuidNumber(11)));
    // The flag selects the action: false opens the Trash and true empties it.
    EXPECT_TRUE(model->canPerformTrashAction(false, trash));
    trashOpens = false;
    EXPECT_FALSE(model->canPerformTrashAction(false, trash));
    // The call is made although the action was just reported as unavailable, as can happen when
    // the state changes after a menu was shown. It has to test again and do nothing.
    model->performTrashAction(false, trash);
    executor.runUntilIdle();
    EXPECT_EQ(trashOpenings, 0);
    EXPECT_TRUE(log.messages("items").empty()) << "an unavailable action logs nothing";

    spawn(executor, primary_action::performPrimaryClick(model, trash, uuidNumber(1), recordOf(1), 0, std::nullopt));
    // Changed after the click was spawned but before the executor runs. The expected opening shows
    // that availability is tested when the action runs, not when it is requested.
    trashOpens = true;
    executor.runUntilIdle();
    EXPECT_EQ(trashOpenings, 1) << "a primary click opens the Trash";

    model->performTrashAction(true, trash);
    executor.runUntilIdle();
    EXPECT_TRUE(test_support::logContains(log, "Trash action emptyTrash failed: "));
}

TEST_F(ItemClicksTest, AFolderShownInAPaletteBeingEditedIsNotPresented) {
    PaletteItem folder = fileItem(14, PaletteItemKind::folder, "/Users/alex/Projects");
    PaletteConfiguration withFolder = *store->palette(uuidNumber(1));
    // The folder has to be stored in the palette and applied as a resolved item before the click,
    // so that the palette has a cell for it whose id the signal can name.
    withFolder.items.push_back(folder);
    withFolder.clampSectionsToItems();
    store->updatePalette(withFolder);
    executor.runUntilIdle();
    ResolvedItem resolvedFolder{folder, Url::fileURL(folder.path, DirectoryHint::isDirectory)};
    model->applyResolvedItems({resolvedFolder}, uuidNumber(1), false, true);
    int presented = 0;
    const Connection presenting = model->folderContentsRequested().connect(
        [&](const PaletteInstanceID&, const PalettePresentationItemID& id, const Url&, FolderContentsStyle) {
            ++presented;
            EXPECT_EQ(id, PalettePresentationItemID::paletteItem(uuidNumber(14)));
        });
    // No keys and default settings: the click presents the folder's contents instead of opening it
    // elsewhere.
    primaryAction(resolvedFolder);
    EXPECT_EQ(presented, 1);

    // The same click is repeated with the edit mode as the sole difference. The count stays at
    // one, and the log treats a palette being edited as unavailable.
    model->beginEditingPalette(*model->paletteModel(uuidNumber(1)));
    primaryAction(resolvedFolder);
    EXPECT_EQ(presented, 1);
    EXPECT_TRUE(test_support::logContains(
        log, "Could not present folder contents for /Users/alex/Projects because its palette is unavailable"));
}

TEST_F(ItemClicksTest, ARestoredItemActsAgainWithTheKeysOfTheFirstClick) {
    // The click cannot act without access, so it leaves a request that remembers the Option key
    // for the later repetition.
    primaryAction(resolved(10, Status::authorizationRequired), ModifierFlags::option);
    const std::shared_ptr<PaletteModel> palette = model->paletteModel(uuidNumber(1));
    const auto request = palette->requests().itemFileSelectionRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->modifierFlags.rawValue, ModifierFlags::option);

    // A request for another item arrives while the first is pending. It is dropped rather than
    // replacing the first, whose selection would otherwise be completed for the wrong item.
    model->requestItemAuthorization(resolved(13, Status::authorizationRequired), uuidNumber(1), recordOf(1),
                                    ModifierFlags{0});
    EXPECT_EQ(palette->requests().itemFileSelectionRequest(), request) << "a pending request stays";

    // Both answers are set before the selection completes: the item store accepts the new access,
    // and the resolution that follows returns item 10 as resolved. With the old status the
    // repeated action would ask for access again.
    itemStore->reauthorizes = true;
    itemStore->answer = [this](const ItemResolutionRequest&) { return std::vector<ResolvedItem>{resolved(10)}; };
    model->completeItemFileSelection(*request, {uuidNumber(1), recordOf(1)}, Url::fileURL("/Users/alex/Report.pdf"));
    executor.runUntilIdle();
    EXPECT_EQ(itemStore->reauthorized, std::vector<Uuid>{uuidNumber(10)});
    EXPECT_EQ(itemStore->requests.back().trigger, ItemResolutionTrigger::authorization);
    // The first click opened nothing, so this one opening comes from the action that was repeated
    // after the resolution.
    EXPECT_EQ(opened.size(), 1u) << "the primary action ran again";

    // The same request completed for palette 9, which does not exist. The palette is checked
    // before the item store is asked, so the number of reauthorized items stays at one.
    model->completeItemFileSelection(*request, {uuidNumber(9), recordOf(1)}, Url::fileURL("/x"));
    executor.runUntilIdle();
    EXPECT_EQ(itemStore->reauthorized.size(), 1u) << "a palette that went away only logs";
    EXPECT_TRUE(test_support::logContains(log, "Could not complete item selection for item"));
}

} // namespace
} // namespace zelmar
