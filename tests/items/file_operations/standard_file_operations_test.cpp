/*
 * Runs the standard set of file operations against simulated services and a real folder on disk,
 * then checks the answers, the requests sent out and what is left in the folder. The fixture
 * builds the operations once in SetUp from recording objects it keeps hold of, so a test can still
 * script a refusal or list a running Finder afterwards. Asynchronous operations are driven to
 * their end with run(), while synchronous ones are called directly. The recorders add up over a
 * test, so a test that loops over cases has to clear them itself.
 */
#include "items/file_operations/standard_file_operations.h"

#include "items/file_operations/recovery/recovery_registry_folder.h"

#include "support/sim/listed_applications.h"
#include "support/sim/sim_services_fixture.h"

#include "platform/sim/files/world_volumes.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace zelmar {
namespace {

using platform::fourCharCode;
using ::testing::ElementsAre;

// Records what is sent; a scripted error makes sending fail.
class RecordingAppleEvents final : public platform::AppleEvents {
public:
    // The event is recorded before the failure is looked at, so a failed request still counts in
    // `sent`. The failure is not used up: once set, it makes each later send fail too.
    Expected<void, Error> send(const platform::AppleEvent& event, std::int32_t sendMode,
                               std::int64_t timeout) override {
        sent.push_back({event, sendMode, timeout});
        if (failure) {
            return unexpected(*failure);
        }
        return {};
    }
    // Fails the test and drops the handler uncalled. This keeps the copy test honest: a request
    // that waited for Finder's reply would show up here instead of in `sent`.
    void sendWithReply(const platform::AppleEvent&, std::int32_t, std::int64_t, ReplyHandler) override {
        ADD_FAILURE() << "no request here waits for a reply";
    }
    void setEventHandler(platform::FourCharCode, platform::FourCharCode, EventHandler) override {}

    struct Sent {
        platform::AppleEvent event;
        std::int32_t sendMode;
        std::int64_t timeout;
    };
    std::vector<Sent> sent;
    std::optional<Error> failure;
};

using test_support::ListedApplications;

// Accepts or refuses opens according to `accepts` and records the path either way. Both open
// overloads add to `opened`, but only the one with options adds to `activations`, so lists of
// equal length show that the overload with options was used.
class AnsweringWorkspace final : public platform::Workspace {
public:
    bool open(const Url& url) override {
        opened.push_back(url.path());
        return accepts;
    }
    Image iconForFile(const std::string&) const override { return Image(Size{1, 1}, {}); }
    Task<Expected<void, Error>> open(Url url, platform::WorkspaceOpenOptions options) override {
        opened.push_back(url.path());
        activations.push_back(options.activates);
        // ENOENT gives the refusal a code that the test can recognise in the operation's own
        // answer.
        if (!accepts) {
            co_return unexpected(Error::posix(ENOENT));
        }
        co_return Expected<void, Error>();
    }

    // Read again on each open, so a test can have one open accepted and the next refused.
    bool accepts = true;
    std::vector<bool> activations;
    std::vector<std::string> opened;
};

class StandardFileOperationsTest : public testing::SimServicesTest {
protected:
    // The base set-up comes first because the lines after it use its host and root folder. The
    // recovery records go into a subfolder of the same root, next to the files the tests create.
    void SetUp() override {
        SimServicesTest::SetUp();
        operations = standardFileOperations(
            sources(), FileMoveRecoveryStore(fileURL("recovery", DirectoryHint::isDirectory), *host.fileSystem));
    }

    // The services are handed over as shared pointers and the callbacks capture the fixture, so
    // the operations see changes that a test makes later. For the same reason they must not be
    // used after the fixture is gone. Fields not assigned here keep their defaults.
    FileOperationsSources sources() {
        FileOperationsSources sources;
        sources.main = &main;
        // The lambda is not a coroutine itself. It passes everything the answer needs as arguments
        // to a static coroutine, so the suspended task does not depend on the lambda's captures
        // still being alive.
        sources.resolveMoveConflict = [this](FileMoveConflict conflict) {
            return answerConflict(std::move(conflict), &main, &conflictsAskedOnMain);
        };
        sources.files = host.fileSystem;
        sources.workspace = workspace;
        sources.volumes = host.volumes;
        sources.appleEvents = appleEvents;
        sources.runningApplications = applications;
        sources.activateApplication = [this](const platform::RunningApplicationRef& application) {
            activated.push_back(application);
        };
        return sources;
    }

    // The name must be relative: joining a path that starts with a slash would replace the root
    // instead of extending it. Names such as "Folder/m-pipe" reach into subfolders.
    Url fileURL(const std::string& name, DirectoryHint hint = DirectoryHint::notDirectory) const {
        return Url::fileURL((root.path() / name).string(), hint);
    }

    // The stream is a temporary that closes at the end of the statement, so the contents are
    // written before the next line of a test runs. The parent folder must exist already, as a
    // failed open goes unnoticed here.
    void write(const std::string& name) const { std::ofstream(root.path() / name) << "contents"; }

    static Task<FileMoveConflictResolution> answerConflict(FileMoveConflict, ManualExecutor* main,
                                                           std::vector<bool>* askedOnMain) {
        // Noted at the moment of asking, so each entry tells whether that question arrived on the
        // main executor.
        askedOnMain->push_back(main->isCurrent());
        co_return FileMoveConflictResolution{FileMoveConflictChoice::replace, true};
    }

    // Asks from the queue; answers the resolution and whether the caller went on on the queue.
    static Task<std::pair<FileMoveConflictResolution, bool>> askFromQueue(FileOperations operations, Executor* queue,
                                                                          Url source) {
        // Moves off the main executor first. Without this hop the question could start on main
        // already, and the check that it is asked there would prove nothing.
        co_await resumeOn(*queue);
        FileMoveConflict conflict{source, source, 1, {}, {}};
        const FileMoveConflictResolution resolution = co_await operations.resolveMoveConflict(std::move(conflict));
        // The executor is checked after the await, so it shows where the caller was resumed and
        // not where it started.
        co_return std::pair{resolution, queue->isCurrent()};
    }

    // Carries the bundle identifier that the open requests are addressed to, which lets a test put
    // a running Finder into the list of applications.
    static platform::RunningApplicationRef finder() {
        auto finder = std::make_shared<platform::RunningApplication>();
        finder->processIdentifier = 100;
        finder->bundleIdentifier = "com.apple.finder";
        return finder;
    }

    std::shared_ptr<AnsweringWorkspace> workspace = std::make_shared<AnsweringWorkspace>();
    std::shared_ptr<RecordingAppleEvents> appleEvents = std::make_shared<RecordingAppleEvents>();
    std::shared_ptr<ListedApplications> applications = std::make_shared<ListedApplications>();
    std::vector<platform::RunningApplicationRef> activated;
    std::vector<bool> conflictsAskedOnMain;
    FileOperations operations;
};

TEST_F(StandardFileOperationsTest, WithoutARecoveryStoreReplacementsAreRefusedAndNothingMoves) {
    // Same sources as in SetUp but with no recovery store, so the store is the one difference that
    // can explain the refusal.
    const FileOperations homeless = standardFileOperations(sources(), std::nullopt);
    std::ofstream(root.path() / "new.txt") << "new";
    std::ofstream(root.path() / "old.txt") << "old";

    const auto replaced = homeless.replaceItem(fileURL("new.txt"), fileURL("old.txt"));

    ASSERT_FALSE(replaced);
    EXPECT_EQ(platformError(replaced.error()), recoveryRegistryUnavailable());
    EXPECT_EQ(platformError(replaced.error()).localizedDescription(),
              "Crash-safe moves are unavailable: the home folder could not be found, so there is no private folder "
              "for their recovery records.");
    EXPECT_TRUE(std::filesystem::exists(root.path() / "new.txt"));
    // The text is read because existence alone would not do: after a replacement old.txt would
    // still be there, but it would say "new".
    std::ifstream old(root.path() / "old.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old");
}

TEST_F(StandardFileOperationsTest, EveryOperationIsSet) {
    // A member added to FileOperations is covered only once it is added to this chain. A failure
    // does not tell which member is unset.
    EXPECT_TRUE(
        operations.open && operations.canOpenTrash && operations.openTrash && operations.emptyTrash &&
        operations.revealInFinder && operations.launchOrActivateApplication && operations.applicationAcceptsFile &&
        operations.openItems && operations.moveItem && operations.replaceItem && operations.copyItem &&
        operations.transferItemsInFinder && operations.recycleItems && operations.fileExists &&
        operations.volumeIdentifier && operations.volumeRemountURL && operations.setPasteboardString &&
        operations.prepareApplicationForFolderAliasTargetAccessRequest && operations.selectFolderAliasTargetForAccess &&
        operations.resolveAliasFileWithoutMounting && operations.resolveAliasFileForOpening &&
        operations.openInFinder && operations.mountVolumeItem && operations.ejectVolume);
}

TEST_F(StandardFileOperationsTest, AConflictIsAskedOnTheMainExecutorAndAnsweredOnTheCallers) {
    const auto [resolution, continuedOnQueue] = run(askFromQueue(operations, &queue, fileURL("a")));
    EXPECT_EQ(resolution, (FileMoveConflictResolution{FileMoveConflictChoice::replace, true}));
    EXPECT_TRUE(continuedOnQueue);
    // One entry means the question was asked exactly once, and its value means it was asked on
    // main.
    EXPECT_THAT(conflictsAskedOnMain, ElementsAre(true));
}

TEST_F(StandardFileOperationsTest, ARefusedOpenIsLoggedAndAnsweredWithTheWorkspacesError) {
    // The accepted open comes first to show that success logs nothing, so the single line counted
    // at the end belongs to the refusal.
    EXPECT_TRUE(run(operations.open(fileURL("a"))));
    EXPECT_TRUE(logs.lines().empty());
    workspace->accepts = false;
    const Expected<void, Error> refused = run(operations.open(fileURL("b")));
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is(ErrorDomain::posix, ENOENT));
    EXPECT_THAT(workspace->opened, ElementsAre(fileURL("a").path(), fileURL("b").path()));
    // Both opens asked for activation, the refused one included.
    EXPECT_THAT(workspace->activations, ElementsAre(true, true));
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_THAT(
        logs.lines().front(),
        ::testing::StartsWith("error [co.orvento.Zelmar:items] Workspace could not open " + fileURL("b").path()));
}

// Copy and move are both tried, since each could build its own request. An empty transfer ends
// before any event is sent, unlike openInFinder, which sends its event even for an empty list.
TEST_F(StandardFileOperationsTest, ATransferOfNoItemsSendsNothingAndSucceeds) {
    for (const ItemDropOperation operation : {ItemDropOperation::copy, ItemDropOperation::move}) {
        EXPECT_TRUE(run(operations.transferItemsInFinder({}, fileURL("to", DirectoryHint::isDirectory), operation)));
    }
    EXPECT_TRUE(appleEvents->sent.empty());
}

TEST_F(StandardFileOperationsTest, ACopyIsDoneOnceTheDuplicateRequestIsDelivered) {
    EXPECT_TRUE(run(operations.transferItemsInFinder({fileURL("a")}, fileURL("to", DirectoryHint::isDirectory),
                                                     ItemDropOperation::copy)));
    ASSERT_EQ(appleEvents->sent.size(), 1u);
    const auto& sent = appleEvents->sent[0];
    EXPECT_EQ(sent.event.eventID, fourCharCode("clon"));
    // No reply is requested, so success means that the request was handed over and not that Finder
    // has finished copying.
    EXPECT_EQ(sent.sendMode, platform::kAENoReply);
    EXPECT_EQ(sent.event.parameter(fourCharCode("insh"))->asFileURL()->path(),
              fileURL("to", DirectoryHint::isDirectory).path());

    // Now the send itself fails. The operation answers with a transfer failure, and
    // finderFailureError takes the system error out of it, which must still have its original
    // domain and code.
    appleEvents->failure = Error::osStatus(platform::procNotFound);
    auto failed = run(operations.transferItemsInFinder({fileURL("a")}, fileURL("to", DirectoryHint::isDirectory),
                                                       ItemDropOperation::copy));
    ASSERT_FALSE(failed);
    EXPECT_TRUE(finderFailureError(failed.error()).is(ErrorDomain::osStatus, platform::procNotFound));
}

TEST_F(StandardFileOperationsTest, OpeningInTheFinderSendsEvenNoItemsAndBringsARunningFinderForward) {
    struct Case {
        std::vector<Url> items;
        bool finderRuns;
    };
    // The cases pair an empty list and a list of two with a running Finder, and a single item with
    // a Finder that is not running.
    const Case cases[] = {{{}, true}, {{fileURL("a"), fileURL("b")}, true}, {{fileURL("a")}, false}};
    for (const Case& c : cases) {
        // One fixture serves all the cases, so the records are emptied each time. Otherwise the
        // second case would find two events where one is expected.
        appleEvents->sent.clear();
        activated.clear();
        applications->applications =
            c.finderRuns ? std::vector{finder()} : std::vector<platform::RunningApplicationRef>{};
        EXPECT_TRUE(run(operations.openInFinder(c.items)));

        ASSERT_EQ(appleEvents->sent.size(), 1u);
        const auto& sent = appleEvents->sent[0];
        EXPECT_EQ(sent.event.eventClass, fourCharCode("aevt"));
        EXPECT_EQ(sent.event.eventID, fourCharCode("odoc"));
        EXPECT_EQ(sent.event.targetBundleIdentifier, "com.apple.finder");
        EXPECT_EQ(sent.sendMode, 0x61);
        EXPECT_EQ(sent.timeout, platform::kAEDefaultTimeout);
        const auto* list = sent.event.parameter(platform::AECodes::directObject)->elements();
        // The direct object has to be a list even for one item or none. The assertion also guards
        // the pointer that the following lines dereference.
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->size(), c.items.size());
        for (std::size_t index = 0; index < c.items.size(); ++index) {
            EXPECT_EQ((*list)[index].asFileURL()->path(), c.items[index].path());
        }
        // Activation needs an entry in the list of running applications. With none listed, the
        // event is still sent but nothing is brought forward.
        EXPECT_EQ(activated.size(), c.finderRuns ? 1u : 0u);
    }
}

TEST_F(StandardFileOperationsTest, OpeningInTheFinderFailsWithTheSendErrorAndActivatesNothing) {
    // Finder is listed as running so that it could be activated. The empty list at the end then
    // shows that the failed send prevented it, not a missing application.
    applications->applications = {finder()};
    appleEvents->failure = Error::osStatus(platform::errAEEventNotPermitted);
    auto opened = run(operations.openInFinder({fileURL("a")}));
    ASSERT_FALSE(opened);
    EXPECT_TRUE(opened.error().is(ErrorDomain::osStatus, platform::errAEEventNotPermitted));
    EXPECT_TRUE(activated.empty());
}

TEST_F(StandardFileOperationsTest, VolumeIdentifierIsTheUUIDElseTheVolumePath) {
    ASSERT_TRUE(world->volumes().mount({.name = "Disk", .uuid = "D-UUID"}));
    // This volume has no UUID, which makes its identifier fall back to the volume's path.
    ASSERT_TRUE(world->volumes().mount({.name = "Share", .fsType = "smbfs", .local = false}));
    const auto disk = world->root() / "Volumes/Disk";
    const auto share = world->root() / "Volumes/Share";
    std::ofstream(disk / "file") << "x";

    EXPECT_EQ(operations.volumeIdentifier(Url::fileURL((disk / "file").string(), DirectoryHint::notDirectory)),
              "D-UUID");
    EXPECT_EQ(operations.volumeIdentifier(Url::fileURL(share.string(), DirectoryHint::isDirectory)),
              Url::fileURL(share.string(), DirectoryHint::isDirectory).path());
    // A path that does not exist gets no identifier, although the volume it would lie on is
    // mounted and has one.
    EXPECT_EQ(operations.volumeIdentifier(Url::fileURL((disk / "missing").string(), DirectoryHint::notDirectory)),
              std::nullopt);
}

TEST_F(StandardFileOperationsTest, VolumeRemountURLIsTheHoldingVolumesOne) {
    ASSERT_TRUE(world->volumes().mount(
        {.name = "Share", .fsType = "smbfs", .local = false, .remountURL = "smb://server/Share"}));
    // Mounted without a remount URL, so asking for one gives nothing.
    ASSERT_TRUE(world->volumes().mount({.name = "Disk", .uuid = "D"}));
    const auto share = world->root() / "Volumes/Share";
    // The question is put for a folder inside the share, so the answer has to come from the volume
    // that holds it and not from the item itself.
    std::filesystem::create_directory(share / "folder");

    EXPECT_EQ(operations.volumeRemountURL(Url::fileURL((share / "folder").string(), DirectoryHint::isDirectory)),
              *Url::parse("smb://server/Share"));
    EXPECT_EQ(operations.volumeRemountURL(
                  Url::fileURL((world->root() / "Volumes/Disk").string(), DirectoryHint::isDirectory)),
              std::nullopt);
    EXPECT_EQ(operations.volumeRemountURL(Url::fileURL((share / "missing").string(), DirectoryHint::notDirectory)),
              std::nullopt);
}

TEST_F(StandardFileOperationsTest, FileExistsFollowsLinks) {
    write("a");
    // "gone" is never created. The link exists as an item of its own, but the answer is about its
    // target and is therefore false, while the link to "a" gives true.
    std::filesystem::create_symlink(root.path() / "gone", root.path() / "dangling");
    std::filesystem::create_symlink(root.path() / "a", root.path() / "link");
    EXPECT_TRUE(operations.fileExists(fileURL("a")));
    EXPECT_TRUE(operations.fileExists(fileURL("link")));
    EXPECT_FALSE(operations.fileExists(fileURL("dangling")));
    EXPECT_FALSE(operations.fileExists(fileURL("missing")));
}

TEST_F(StandardFileOperationsTest, TheFolderAliasAccessRequestHandsBackItsTarget) {
    // The target is not created on disk. It still comes back unchanged, and neither Finder nor the
    // workspace is asked for anything.
    const Url target = fileURL("Target", DirectoryHint::isDirectory);
    operations.prepareApplicationForFolderAliasTargetAccessRequest();
    EXPECT_EQ(operations.selectFolderAliasTargetForAccess(target), target);
    EXPECT_TRUE(appleEvents->sent.empty());
    EXPECT_TRUE(workspace->opened.empty());
}

TEST_F(StandardFileOperationsTest, OperationsWithoutAFacilityAnswerAsARefusal) {
    EXPECT_FALSE(operations.applicationAcceptsFile(fileURL("App.app", DirectoryHint::isDirectory), fileURL("a")));
    std::vector<Expected<void, Error>> completions;
    const FileOperationCompletion record = [&completions](Expected<void, Error> result) {
        completions.push_back(std::move(result));
    };
    operations.openItems({fileURL("a")}, fileURL("App.app", DirectoryHint::isDirectory), record);
    // Nothing runs an executor between the call and this check, so the completion has to be called
    // before openItems returns, and exactly once.
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_FALSE(completions[0]);
    // Without a way to resolve aliases, the item counts as an ordinary file rather than as an
    // error.
    EXPECT_EQ(operations.resolveAliasFileWithoutMounting(fileURL("a")), AliasFileResolution::notAnAlias());
    EXPECT_FALSE(run(operations.launchOrActivateApplication(fileURL("App.app", DirectoryHint::isDirectory))));
}

TEST_F(StandardFileOperationsTest, CopyingKeepsLinksAndNeverWritesOverAnItem) {
    std::filesystem::create_directories(root.path() / "Folder" / "Inner");
    write("Folder/Inner/a.txt");
    // The link's target is relative. Copied as text, it leads to a.txt inside Copy; following the
    // link while copying would have put a regular file in its place.
    std::filesystem::create_symlink("Inner/a.txt", root.path() / "Folder" / "link");
    ASSERT_TRUE(operations.copyItem(fileURL("Folder", DirectoryHint::isDirectory),
                                    fileURL("Copy", DirectoryHint::isDirectory)));
    EXPECT_TRUE(std::filesystem::is_regular_file(root.path() / "Copy" / "Inner" / "a.txt"));
    EXPECT_EQ(std::filesystem::read_symlink(root.path() / "Copy" / "link"), "Inner/a.txt");
    EXPECT_TRUE(std::filesystem::exists(root.path() / "Folder" / "Inner" / "a.txt")) << "the source stays";

    write("b.txt");
    // A file copied onto a folder fails with EEXIST and is not placed inside that folder, as the
    // cp command would do. The reverse, a folder copied onto a file, fails in the same way and
    // leaves the file alone.
    const auto overFolder = operations.copyItem(fileURL("b.txt"), fileURL("Copy", DirectoryHint::isDirectory));
    ASSERT_FALSE(overFolder);
    EXPECT_TRUE(overFolder.error().is(ErrorDomain::posix, EEXIST));
    EXPECT_FALSE(std::filesystem::exists(root.path() / "Copy" / "b.txt")) << "nothing is copied into it";
    EXPECT_TRUE(std::filesystem::exists(root.path() / "Copy" / "Inner" / "a.txt"));
    const auto overFile = operations.copyItem(fileURL("Folder", DirectoryHint::isDirectory), fileURL("b.txt"));
    ASSERT_FALSE(overFile);
    EXPECT_TRUE(overFile.error().is(ErrorDomain::posix, EEXIST));
    EXPECT_TRUE(std::filesystem::is_regular_file(root.path() / "b.txt"));

    const auto missing = operations.copyItem(fileURL("gone.txt"), fileURL("c.txt"));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is(ErrorDomain::posix, ENOENT));
    // A missing source must not leave an empty destination behind.
    EXPECT_FALSE(std::filesystem::exists(root.path() / "c.txt"));
}

TEST_F(StandardFileOperationsTest, AFolderCopyThatFailsPartWayLeavesNothingBehind) {
    std::filesystem::create_directories(root.path() / "Folder");
    write("Folder/a.txt");
    write("Folder/z.txt");
    // The pipe makes the copy fail after it has begun. Its name sorts between a.txt and z.txt, so
    // a copy working in name order has already written a.txt by then and must remove it again.
    ASSERT_EQ(::mkfifo((root.path() / "Folder" / "m-pipe").c_str(), 0600), 0);
    EXPECT_FALSE(operations.copyItem(fileURL("Folder", DirectoryHint::isDirectory),
                                     fileURL("Copy", DirectoryHint::isDirectory)));
    EXPECT_FALSE(std::filesystem::exists(root.path() / "Copy"));
    // Copied by itself, the pipe is refused as well, and no empty item is left at the destination.
    EXPECT_FALSE(operations.copyItem(fileURL("Folder/m-pipe"), fileURL("pipe copy")));
    EXPECT_FALSE(std::filesystem::exists(root.path() / "pipe copy"));
}

} // namespace
} // namespace zelmar
