// The item actions of clicks, menu commands and drops, run on recording file operations: what they
// ask of the system, what they answer, and that every security-scoped access they start is given
// back, also when they fail or are cancelled.

#include "items/file_operations/trash_operations.h"
#include "items/interaction/item_actions.h"
#include "items/interaction/item_drop_actions.h"
#include "items/interaction/item_interaction_router.h"

#include "support/items/open_recording.h"
#include "support/sim/sim_services_fixture.h"

#include "model/items/errors/cancellation_error.h"
#include "model/items/errors/item_action_error.h"

#include <gmock/gmock.h>

#include <map>

namespace zelmar {
namespace {

using ::testing::ElementsAre;
using Status = ResolvedItem::Status;

// The answer is taken by value, so it is kept in the coroutine's own frame and later changes to
// the fixture's result do not reach a task already made. The next two helpers work the same way.
Task<Expected<platform::RunningApplicationRef, Error>>
launchAnswer(Expected<platform::RunningApplicationRef, Error> a) {
    co_return a;
}

Task<Expected<void, Error>> voidAnswer(Expected<void, Error> answer) {
    co_return answer;
}

Task<Expected<Url, Error>> urlAnswer(Expected<Url, Error> answer) {
    co_return answer;
}

Url fileURL(const std::string& path) {
    return Url::fileURL(path);
}

Url folderURL(const std::string& path) {
    return Url::fileURL(path, DirectoryHint::isDirectory);
}

// Stores path as the item's text and builds the URL from it, with the directory hint for folders
// and volumes. A test that needs the two to differ changes the URL afterwards.
ResolvedItem resolvedItem(PaletteItemKind kind, const std::string& path, Status status = Status::resolved) {
    PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), kind);
    item.path = path;
    const bool folder = kind == PaletteItemKind::folder || kind == PaletteItemKind::volume;
    ResolvedItem resolved{item, folder ? folderURL(path) : fileURL(path)};
    resolved.status = status;
    return resolved;
}

PalettePresentationItem fileCell(ResolvedItem item) {
    return {PalettePresentationItem::File{std::move(item)}};
}

PalettePresentationItem trashCell() {
    return {PalettePresentationItem::Trash{PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::trash)}};
}

// Replaces the file operations by lambdas that append a line to calls and answer from a member.
// The members are read at each call, so a test can change an answer between two actions on the
// same router.
class ItemActionsTest : public testing::SimServicesTest {
protected:
    void SetUp() override {
        SimServicesTest::SetUp();
        // Access is granted for every URL and counted per path. A stop without a start takes the
        // count below zero, so it is noticed as well as a missing stop.
        router.access = {[this](const Url& url) {
                             ++held[url.path()];
                             ++starts;
                             return true;
                         },
                         [this](const Url& url) { --held[url.path()]; }};
        FileOperations& operations = router.fileOperations;
        // The refusal sits behind a shared pointer, so a test can set or clear it after the
        // operation has been built.
        operations.open =
            test_support::recordingOpen([this](const Url& url) { calls.push_back("open " + url.path()); }, openRefusal);
        operations.revealInFinder = [this](std::vector<Url> urls) { calls.push_back("reveal " + urls.at(0).path()); };
        operations.launchOrActivateApplication = [this](Url url) {
            calls.push_back("launch " + url.path());
            return launchAnswer(launchResult);
        };
        operations.mountVolume = [this](Url url) {
            calls.push_back("mount " + url.absoluteString());
            return voidAnswer(mountResult);
        };
        operations.mountVolumeItemForAccess = [this](PaletteItem item) {
            calls.push_back("mount for access " + item.path);
            return urlAnswer(volumeMountResult);
        };
        // A path without an entry in aliases is an ordinary file, so only tests about aliases need
        // to fill the map.
        operations.resolveAliasFileForOpening = [this](const Url& url, bool) -> Expected<AliasFileResolution, Error> {
            const auto found = aliases.find(url.path());
            return found == aliases.end() ? AliasFileResolution::notAnAlias() : found->second;
        };
        operations.openInFinder = [this](std::vector<Url> urls) {
            calls.push_back("finder open " + urls.at(0).path());
            return voidAnswer(finderOpenResult);
        };
        operations.emptyTrash = [this]() -> Expected<void, Error> {
            calls.push_back("empty trash");
            return emptyResult;
        };
        operations.fileExists = [](const Url&) { return true; };
        // Empty unless a test sets it, which means that no mounted volume is recognized as the one
        // asked for.
        operations.volumeRemountURL = [this](const Url&) { return remountURL; };
        router.queues = {&main, &queue};
        // The three callbacks leave their own lines in calls, so their order relative to the file
        // operations can be checked with one list.
        router.trashState = TrashStateUpdates{[this] {
                                                  calls.push_back("trash full");
                                                  return Uuid::random();
                                              },
                                              [this](const Uuid&, const std::optional<Error>& error) {
                                                  calls.push_back(error ? "trash drop failed" : "trash drop done");
                                              },
                                              [this] { calls.push_back("trash verify"); }};
    }

    Expected<void, Error> perform(const ItemAction& action, const PalettePresentationItem& cell) {
        // Builds a new context for the cell and runs the task to its end before returning, so
        // calls and held are complete when a test looks at them.
        return run(action.perform(router.context(cell)));
    }

    // Every URL whose access was started and not stopped.
    std::vector<std::string> stillHeld() const {
        std::vector<std::string> open;
        for (const auto& [path, count] : held) {
            // Any count other than zero is listed, so one stop too many appears as "x-1".
            if (count != 0) {
                open.push_back(path + " x" + std::to_string(count));
            }
        }
        return open;
    }

    ItemInteractionRouter router;
    std::vector<std::string> calls;
    std::map<std::string, int> held;
    int starts = 0;
    std::shared_ptr<std::optional<Error>> openRefusal = std::make_shared<std::optional<Error>>();
    // Launches fail unless a test changes this, and none here does.
    Expected<platform::RunningApplicationRef, Error> launchResult = unexpected(Error::posix(EPERM));
    Expected<void, Error> mountResult;
    Expected<Url, Error> volumeMountResult = folderURL("/Volumes/Backup");
    Expected<void, Error> finderOpenResult;
    Expected<void, Error> emptyResult;
    std::optional<Url> remountURL;
    std::map<std::string, AliasFileResolution> aliases;
};

bool failsWith(const Expected<void, Error>& outcome, ItemActionError error) {
    // The error is read only after the outcome is known to be a failure; a success gives false.
    return !outcome && itemActionError(outcome.error()) == error;
}

TEST_F(ItemActionsTest, ARefusedOpenFailsWithTheWorkspacesError) {
    *openRefusal = Error::posix(ENOENT);
    const Expected<void, Error> outcome =
        perform(OpenFileAction(), fileCell(resolvedItem(PaletteItemKind::file, "/Users/u/Notes.txt")));
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(outcome.error().is(ErrorDomain::posix, ENOENT));
    // The open was attempted once and nothing else was tried after the refusal, such as revealing
    // the file.
    EXPECT_THAT(calls, ElementsAre("open /Users/u/Notes.txt"));
    EXPECT_THAT(stillHeld(), ::testing::IsEmpty());
}

TEST_F(ItemActionsTest, AnAliasOpensItsTargetAndAnUnresolvableOneGoesToTheFinderThenIsRevealed) {
    // The target is opened in place of the link, so the link's own path does not appear in calls.
    aliases.emplace("/Users/u/Link", AliasFileResolution::target(fileURL("/Users/u/Real.txt")));
    EXPECT_TRUE(perform(OpenFileAction(), fileCell(resolvedItem(PaletteItemKind::file, "/Users/u/Link"))));
    EXPECT_THAT(calls, ElementsAre("open /Users/u/Real.txt"));

    calls.clear();
    // insert_or_assign is needed because emplace would keep the entry from the first part.
    aliases.insert_or_assign("/Users/u/Link", AliasFileResolution::unresolvable());
    finderOpenResult = unexpected(Error::posix(EIO));
    // The Finder's failure is not passed on: the action falls back to revealing the link and still
    // succeeds.
    EXPECT_TRUE(perform(OpenFileAction(), fileCell(resolvedItem(PaletteItemKind::file, "/Users/u/Link"))));
    EXPECT_THAT(calls, ElementsAre("finder open /Users/u/Link", "reveal /Users/u/Link"));

    calls.clear();
    // With false the Finder is not asked to open the link, and the action goes straight to
    // revealing it.
    EXPECT_TRUE(perform(OpenFileAction(false), fileCell(resolvedItem(PaletteItemKind::file, "/Users/u/Link"))));
    EXPECT_THAT(calls, ElementsAre("reveal /Users/u/Link"));
    EXPECT_THAT(stillHeld(), ::testing::IsEmpty());
}

TEST_F(ItemActionsTest, AccessIsPreparedByStatusAndKind) {
    ResolvedItem volume = resolvedItem(PaletteItemKind::volume, "/Volumes/Backup", Status::unmounted);
    EXPECT_TRUE(perform(OpenFolderInFinderAction(), fileCell(volume)));
    // The mount has to come first, because the item cannot be opened before its volume is there.
    EXPECT_THAT(calls, ElementsAre("mount for access /Volumes/Backup", "open /Volumes/Backup"));

    calls.clear();
    // An ordinary mount error is turned into volumeMountFailed. The cancellation further down
    // keeps its identity, so a caller can tell it from a failure.
    volumeMountResult = unexpected(Error::posix(EIO));
    EXPECT_TRUE(failsWith(perform(OpenFolderInFinderAction(), fileCell(volume)), ItemActionError::volumeMountFailed));

    calls.clear();
    volumeMountResult = unexpected(Error::cancelled());
    const Expected<void, Error> cancelled = perform(OpenFolderInFinderAction(), fileCell(volume));
    ASSERT_FALSE(cancelled);
    EXPECT_TRUE(isCancellationError(cancelled.error()));

    calls.clear();
    // A missing item without a remount URL fails at once, with no mount and no open.
    const ResolvedItem missing = resolvedItem(PaletteItemKind::file, "/Volumes/Share/a.txt", Status::missing);
    EXPECT_TRUE(failsWith(perform(OpenFileAction(), fileCell(missing)), ItemActionError::itemMissing));
    EXPECT_THAT(calls, ::testing::IsEmpty());

    // The mount itself succeeds here, but remountURL is still empty. Setting it below is the only
    // change that lets the same action go through.
    ResolvedItem remountable = missing;
    remountable.volumeRemountURL = *Url::parse("smb://server/Share");
    EXPECT_TRUE(failsWith(perform(OpenFileAction(), fileCell(remountable)), ItemActionError::volumeMountFailed))
        << "the volume came up without the item on it";
    remountURL = *Url::parse("smb://server/Share");
    calls.clear();
    EXPECT_TRUE(perform(OpenFileAction(), fileCell(remountable)));
    // The server's volume is mounted before the file is opened by its old path.
    EXPECT_THAT(calls, ElementsAre("mount smb://server/Share", "open /Volumes/Share/a.txt"));

    calls.clear();
    ResolvedItem locked = remountable;
    // The status decides before the remount URL is considered: the item still has one, yet nothing
    // is mounted.
    locked.status = Status::authorizationRequired;
    EXPECT_TRUE(failsWith(perform(OpenFileAction(), fileCell(locked)), ItemActionError::authorizationRequired));
    // The item was made without a bookmark, so once plain paths are off limits it cannot be opened
    // even though its status is resolved.
    router.bookmarks.canAccessPathsWithoutBookmarks = false;
    EXPECT_TRUE(failsWith(perform(OpenFileAction(), fileCell(resolvedItem(PaletteItemKind::file, "/Users/u/a"))),
                          ItemActionError::authorizationRequired))
        << "an item without bookmark needs access to paths without bookmarks";
    EXPECT_THAT(calls, ::testing::IsEmpty());
    EXPECT_THAT(stillHeld(), ::testing::IsEmpty());
}

TEST_F(ItemActionsTest, AFailedLaunchGivesBackAccessAndReportsNoApplication) {
    bool reported = false;
    // Built by hand because perform() makes its own context and leaves no chance to set the
    // callback.
    ItemActionContext context = router.context(fileCell(resolvedItem(PaletteItemKind::app, "/Applications/Mail.app")));
    context.onApplicationOpened = [&reported](const platform::RunningApplicationRef&) { reported = true; };
    const Expected<void, Error> outcome = run(LaunchAppAction().perform(context));
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(outcome.error().is(ErrorDomain::posix, EPERM));
    EXPECT_FALSE(reported);
    // Shows that access was really started. Without this, an action that took none would pass the
    // next check too.
    EXPECT_EQ(starts, 1);
    EXPECT_THAT(stillHeld(), ::testing::IsEmpty());
}

TEST_F(ItemActionsTest, EmptyingTheTrashLetsTheTrashBeReadAgainOnlyAfterItWasEmptied) {
    EXPECT_TRUE(perform(EmptyTrashAction(), trashCell()));
    // The verify comes after the emptying and only when that succeeded. The cancelled run below
    // leaves the first line alone in calls.
    EXPECT_THAT(calls, ElementsAre("empty trash", "trash verify"));

    calls.clear();
    emptyResult = unexpected(Error::cancelled());
    EXPECT_FALSE(perform(EmptyTrashAction(), trashCell()));
    EXPECT_THAT(calls, ElementsAre("empty trash"));

    calls.clear();
    // With false the action is not available, and it fails before it reaches the Trash.
    EXPECT_TRUE(failsWith(perform(EmptyTrashAction(false), trashCell()), ItemActionError::operationUnavailable));
    EXPECT_THAT(calls, ::testing::IsEmpty());
}

TEST_F(ItemActionsTest, CopyPathCopiesTheStoredPathAndNeedsAnItem) {
    std::vector<std::string> copied;
    router.fileOperations.setPasteboardString = [&copied](const std::string& text) { copied.push_back(text); };
    // Stored path and URL differ on purpose. The text is copied as stored, with its tilde, and not
    // taken from the place the item was found at.
    ResolvedItem moved = resolvedItem(PaletteItemKind::file, "~/Old/Notes.txt");
    moved.url = fileURL("/Users/u/New/Notes.txt");
    EXPECT_TRUE(perform(CopyPathAction(), fileCell(moved)));
    // The Trash cell has no file item, so the action fails and the pasteboard is left alone, as
    // the single entry in copied shows.
    EXPECT_TRUE(failsWith(perform(CopyPathAction(), trashCell()), ItemActionError::itemMissing));
    EXPECT_THAT(copied, ElementsAre("~/Old/Notes.txt"));
}

// Every action on every kind of item gives back each access it starts, whatever the outcome.
TEST_F(ItemActionsTest, EveryPathGivesBackTheAccessItStarted) {
    // Factories, so that each run gets a new action. Five actions on five items, once with working
    // and once with failing operations, make 50 runs.
    const std::vector<std::function<std::unique_ptr<ItemAction>()>> actions = {
        [] { return std::make_unique<OpenFileAction>(); },
        [] { return std::make_unique<OpenFolderInFinderAction>(); },
        [] { return std::make_unique<LaunchAppAction>(); },
        [] { return std::make_unique<RevealInFinderAction>(); },
        [] { return std::make_unique<ShowFolderContentsAction>(FolderContentsStyle::list); },
    };
    std::vector<ResolvedItem> items = {
        resolvedItem(PaletteItemKind::file, "/a"),
        resolvedItem(PaletteItemKind::app, "/A.app"),
        resolvedItem(PaletteItemKind::folder, "/F"),
        resolvedItem(PaletteItemKind::volume, "/Volumes/Backup", Status::unmounted),
        resolvedItem(PaletteItemKind::file, "/Volumes/S/b", Status::missing),
    };
    // Gives the missing item a volume to mount, so that it passes through the mount instead of
    // failing at once.
    items.back().volumeRemountURL = *Url::parse("smb://server/S");
    // Sends "/a" down the longer way, where the Finder is asked and the file may be revealed
    // instead.
    aliases.emplace("/a", AliasFileResolution::unresolvable());
    for (const bool failing : {false, true}) {
        *openRefusal = failing ? std::optional(Error::posix(EIO)) : std::nullopt;
        // The failing round mixes two kinds of failure: opens are refused with an error, while the
        // mount and the Finder's open are cancelled.
        mountResult = failing ? Expected<void, Error>(unexpected(Error::cancelled())) : Expected<void, Error>();
        finderOpenResult = mountResult;
        for (const auto& make : actions) {
            for (const ResolvedItem& item : items) {
                ItemActionContext context = router.context(fileCell(item));
                // Gives the action that shows folder contents something to call; what it passes on
                // does not matter here.
                context.showFolderContents = [](const Url&, FolderContentsStyle) {};
                (void)run(make()->perform(context));
                EXPECT_THAT(stillHeld(), ::testing::IsEmpty()) << make()->identifier() << " on " << item.item->path;
            }
        }
    }
    // Keeps the test from passing emptily, which it would if the actions stopped before they
    // started any access.
    EXPECT_GT(starts, 10);
}

class DropActionsTest : public ItemActionsTest {
protected:
    void SetUp() override {
        ItemActionsTest::SetUp();
        router.fileOperations.volumeIdentifier = [this](const Url& url) -> std::optional<std::string> {
            // The first prefix that matches decides. A path under none of them, such as
            // "/tmp/unknown", has no known volume.
            for (const auto& [prefix, volume] : volumes) {
                if (url.path().starts_with(prefix)) {
                    return volume;
                }
            }
            return std::nullopt;
        };
    }

    std::vector<std::pair<std::string, std::string>> volumes = {{"/Users", "disk1"}, {"/Volumes/USB", "usb"}};
};

TEST_F(DropActionsTest, TheOperationIsAMoveOnlyWhenEveryFileLiesOnTheFoldersVolume) {
    struct Case {
        std::vector<std::string> files;
        bool forceCopy;
        std::string destination;
        ItemDropOperation expected;
    };
    // A file on "usb" beside one on "disk1" turns the whole drop into a copy, since one operation
    // holds for all files. An unknown volume on either side also means copy, and forceCopy wins
    // even on the same volume.
    const std::vector<Case> cases = {
        {{"/Users/u/a", "/Users/u/b"}, false, "/Users/u/Folder", ItemDropOperation::move},
        {{"/Users/u/a", "/Users/u/b"}, true, "/Users/u/Folder", ItemDropOperation::copy},
        {{"/Users/u/a", "/Volumes/USB/b"}, false, "/Users/u/Folder", ItemDropOperation::copy},
        {{"/tmp/unknown"}, false, "/Users/u/Folder", ItemDropOperation::copy},
        {{"/Users/u/a"}, false, "/nowhere/Folder", ItemDropOperation::copy},
        {{}, false, "/Users/u/Folder", ItemDropOperation::move},
    };
    for (const Case& c : cases) {
        std::vector<Url> urls;
        for (const std::string& file : c.files) {
            urls.push_back(fileURL(file));
        }
        EXPECT_EQ(dropOperation(urls, c.forceCopy, folderURL(c.destination), router.fileOperations), c.expected)
            << c.destination << " force " << c.forceCopy << " files " << c.files.size();
        const ItemActionContext context = router.context(fileCell(resolvedItem(PaletteItemKind::folder, c.destination)),
                                                         DropPayload{urls, c.forceCopy});
        // The two differ for an empty list: dropOperation answers move because no file contradicts
        // it, while the action itself answers copy.
        EXPECT_EQ(MoveOrCopyIntoFolderAction().defaultOperation(context),
                  c.files.empty() ? ItemDropOperation::copy : c.expected);
    }
    EXPECT_THAT(stillHeld(), ::testing::IsEmpty());
}

TEST_F(DropActionsTest, AFolderIsNotTakenIntoItselfOrIntoAFolderInsideIt) {
    struct Case {
        std::string dropped;
        std::string destination;
        bool taken;
    };
    // The comparison goes by whole path components: "/Users/u/F2" starts with the text
    // "/Users/u/F" but does not lie inside it. A trailing slash makes no difference.
    const std::vector<Case> cases = {
        {"/Users/u/F", "/Users/u/F", false},
        {"/Users/u/F/", "/Users/u/F", false},
        {"/Users/u/F", "/Users/u/F/Inner/Deeper", false},
        {"/Users/u/F2", "/Users/u/F", true},
        {"/Users/u/F", "/Users/u/F2", true},
        {"/Users/u/F/Inner", "/Users/u/F", true},
    };
    for (const Case& c : cases) {
        const PalettePresentationItem target = fileCell(resolvedItem(PaletteItemKind::folder, c.destination));
        // The harmless file beside the folder shows that one item that cannot be taken refuses the
        // whole drop.
        const DropPayload payload{{fileURL("/Users/u/a"), folderURL(c.dropped)}, false};
        EXPECT_EQ(MoveOrCopyIntoFolderAction().isAvailableIn(router.context(target, payload)), c.taken)
            << c.dropped << " into " << c.destination;
    }
    EXPECT_THAT(stillHeld(), ::testing::IsEmpty());
}

TEST_F(DropActionsTest, OpenWithHoldsAccessToTheApplicationAndTheFilesUntilTheOpenHasAnsweredAndReportsARefusal) {
    FileOperationCompletion answer;
    std::vector<FileTransferIssue> issues;
    // Keeps the completion instead of calling it, so the test decides when the system answers and
    // can look at the state in between.
    router.fileOperations.openItems = [&answer](std::vector<Url>, Url, FileOperationCompletion completion) {
        answer = std::move(completion);
    };
    router.fileOperations.reportTransferIssues = [&issues](std::vector<FileTransferIssue> reported) {
        issues.insert(issues.end(), reported.begin(), reported.end());
    };
    // One file the application does not accept is enough to make the action unavailable for the
    // whole payload.
    router.fileOperations.applicationAcceptsFile = [](const Url&, const Url& file) { return file.path() != "/x.bin"; };
    PalettePresentationItem app = fileCell(resolvedItem(PaletteItemKind::app, "/Applications/Preview.app"));
    const DropPayload payload{{fileURL("/Users/u/a.png"), fileURL("/Users/u/b.png")}, false};
    OpenWithAppAction action;
    EXPECT_TRUE(action.isAvailableIn(router.context(app, payload)));
    EXPECT_FALSE(
        action.isAvailableIn(router.context(app, DropPayload{{fileURL("/Users/u/a.png"), fileURL("/x.bin")}})));
    // Asking whether the action is available must leave no access open, since no drop needs to
    // follow.
    EXPECT_THAT(stillHeld(), ::testing::IsEmpty());

    std::optional<Expected<void, Error>> outcome;
    action.initiateDrop(router.context(app, payload), [&outcome](Expected<void, Error> r) { outcome = std::move(r); });
    // One access for the application and one for each file, listed by path because held is an
    // ordered map. They last as long as the open is unanswered.
    EXPECT_THAT(stillHeld(), ElementsAre("/Applications/Preview.app x1", "/Users/u/a.png x1", "/Users/u/b.png x1"));
    ASSERT_TRUE(answer);
    answer(unexpected(Error::posix(EACCES)));
    // The completion has already run and access is given back before drive() is called. The issue
    // is looked for only after it.
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->error().is(ErrorDomain::posix, EACCES));
    EXPECT_THAT(stillHeld(), ::testing::IsEmpty());
    drive();
    ASSERT_EQ(issues.size(), 1u) << "the refusal is put before the user";
    EXPECT_EQ(issues[0].kind, FileTransferIssue::Kind::open);
    EXPECT_EQ(issues[0].message, "The request to open these items with Preview failed.");
    // Position 0 means that the details begin with the file paths, one on each line.
    EXPECT_EQ(issues[0].details.find("/Users/u/a.png\n/Users/u/b.png\n"), 0u) << issues[0].details;

    // The user's cancellation is only the completion's.
    action.initiateDrop(router.context(app, payload), [](Expected<void, Error>) {});
    // The count below stays at 1: a cancellation reaches the completion but adds no issue.
    answer(unexpected(Error::cancelled()));
    drive();
    EXPECT_EQ(issues.size(), 1u);
}

TEST_F(DropActionsTest, ADropOntoTheTrashShowsItFullAtOnceAndReportsAFailedMoveOnce) {
    FileOperationCompletion answer;
    std::vector<FileTransferIssue> issues;
    router.fileOperations.recycleItems = [&answer](std::vector<Url>, FileOperationCompletion completion) {
        answer = std::move(completion);
    };
    router.fileOperations.reportTransferIssues = [&issues](std::vector<FileTransferIssue> reported) {
        issues.insert(issues.end(), reported.begin(), reported.end());
    };
    const DropPayload payload{{fileURL("/Users/u/a"), fileURL("/Users/u/b")}, false};
    std::optional<Expected<void, Error>> outcome;
    // The action is a temporary and is gone before the answer comes, so the pending drop must not
    // depend on it.
    MoveToTrashAction().initiateDrop(router.context(trashCell(), payload),
                                     [&outcome](Expected<void, Error> r) { outcome = std::move(r); });
    // The Trash is shown full while the move is still unanswered; access to both files is held for
    // the same time.
    EXPECT_THAT(calls, ElementsAre("trash full"));
    EXPECT_THAT(stillHeld(), ElementsAre("/Users/u/a x1", "/Users/u/b x1"));
    answer(unexpected(Error::posix(EPERM)));
    drive();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(*outcome);
    // The failure closes the update that "trash full" opened.
    EXPECT_THAT(calls, ElementsAre("trash full", "trash drop failed"));
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].kind, FileTransferIssue::Kind::trash);
    EXPECT_EQ(issues[0].message, "The request to move these items to the Trash failed.");
    EXPECT_THAT(stillHeld(), ::testing::IsEmpty());

    // Half of a second drop reached the Trash: the window names only what stayed.
    MoveToTrashAction().initiateDrop(router.context(trashCell(), payload), [](Expected<void, Error>) {});
    // Names only b as left behind, so a counts as moved. The issue then points to b, and the path
    // of a must not appear anywhere in its details.
    answer(unexpected(TrashFailure{{fileURL("/Users/u/b")}, Error::posix(EPERM), std::nullopt}.toError()));
    drive();
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[1].destination, fileURL("/Users/u/b"));
    EXPECT_EQ(issues[1].details.find("/Users/u/a"), std::string::npos) << issues[1].details;
    EXPECT_NE(issues[1].details.find("/Users/u/b\n"), std::string::npos) << issues[1].details;
}

TEST_F(DropActionsTest, DropsWithoutWhatTheyNeedFailThroughTheCompletion) {
    // Runs the drop as a task with the payload moved into a new context, so no payload at all can
    // be tested as well as a wrong target.
    const auto outcomeOf = [this](const ItemDropAction& action, const PalettePresentationItem& cell,
                                  std::optional<DropPayload> payload) {
        return run(action.perform(router.context(cell, std::move(payload))));
    };
    const PalettePresentationItem folder = fileCell(resolvedItem(PaletteItemKind::folder, "/Users/u/F"));
    // A missing payload is told apart from a target that does not suit: the Trash cell has no
    // folder item to move into, and a folder is no application to open files with, so both of
    // those give itemMissing.
    EXPECT_TRUE(
        failsWith(outcomeOf(MoveOrCopyIntoFolderAction(), folder, std::nullopt), ItemActionError::missingPayload));
    EXPECT_TRUE(failsWith(outcomeOf(MoveOrCopyIntoFolderAction(), trashCell(), DropPayload{{fileURL("/a")}}),
                          ItemActionError::itemMissing));
    EXPECT_TRUE(failsWith(outcomeOf(MoveToTrashAction(), trashCell(), std::nullopt), ItemActionError::missingPayload));
    EXPECT_TRUE(
        failsWith(outcomeOf(OpenWithAppAction(), folder, DropPayload{{fileURL("/a")}}), ItemActionError::itemMissing));
    // These early failures must not leave behind access to the dropped files or the target.
    EXPECT_THAT(stillHeld(), ::testing::IsEmpty());
}

} // namespace
} // namespace zelmar
