/*
 * Exercises the simulated workspace and the services next to it as a program would use them:
 * opening applications and files, asking about bundles and icons, recycling, and acting on running
 * applications. Answers that come later need the executor, so a test either hands its task to
 * run() or lets a callback fill an optional and drains the executor itself. Failures are arranged
 * beforehand with rules in world->faults(), matched by call name and, where given, by an argument.
 * What was asked can be read back from world->calls(). The files and bundles are real ones on the
 * host's disk, so a test can change them with std::filesystem.
 */
#include "platform/sim/apps/sim_workspace.h"

#include "platform/linux/linux_file_system.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/system/sim_pasteboard.h"
#include "platform/ui/file_panels.h"
#include "support/platform/hanging_fuse_folder.h"
#include "support/sim/sim_world_fixture.h"

#include "foundation/async/spawn.h"
#include "foundation/plist/property_list.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

namespace zelmar::platform::sim {
namespace {

using ::testing::ElementsAre;

// Moves the result of a task into an optional that the caller can inspect, which stays empty until
// the task has finished. Both parameters are taken by value, so the coroutine frame keeps the task
// and the shared optional alive after the calling expression has ended.
template <typename T> Task<void> capture(Task<T> task, std::shared_ptr<std::optional<T>> out) {
    out->emplace(co_await std::move(task));
}

class SimWorkspaceTest : public SimWorldTest {
protected:
    // Spawns the task, drains the executor and hands back the result. The task must finish within
    // that one drain, because the optional is read straight afterwards.
    template <typename T> T run(Task<T> task) {
        auto out = std::make_shared<std::optional<T>>();
        spawn(executor, capture(std::move(task), out));
        executor.runUntilIdle();
        EXPECT_TRUE(out->has_value());
        return std::move(**out);
    }

    // The Mac path is mapped to its place on the host's disk. The directory hint matters where
    // URLs are compared whole, as in the lookup by bundle identifier.
    Url bundleURL(std::string_view macPath) const {
        return Url::fileURL(world->hostPath(macPath).string(), DirectoryHint::isDirectory);
    }

    // The options are a local, and run() drains the executor before they go out of scope.
    Expected<RunningApplicationRef, Error> openApplication(const Url& url, bool activates = true) {
        ApplicationOpenOptions options;
        options.activates = activates;
        return run(host.workspace->openApplication(url, options));
    }

    // The stream is a temporary that closes at the end of its statement, so the contents are on
    // disk before the path is returned.
    std::filesystem::path write(const std::string& name) const {
        const std::filesystem::path path = world->homeDirectory() / name;
        std::ofstream(path) << "contents";
        return path;
    }
};

TEST_F(SimWorkspaceTest, OpeningAnApplicationLaunchesItOrAnswersItsRunningInstance) {
    const auto notes = openApplication(bundleURL("/Applications/Notes.app"));
    ASSERT_TRUE(notes.has_value());
    EXPECT_EQ((*notes)->bundleIdentifier, "com.example.Notes");
    // openApplication() asks for activation by default, so the launched application is also the
    // frontmost one.
    EXPECT_EQ(host.runningApplications->frontmostApplication(), *notes);

    // The browser is running before the open, and the same record must come back, not that of a
    // second instance.
    const RunningApplicationRef browser = host.runningApplications->runningApplications("com.example.Browser").at(0);
    const auto again = openApplication(bundleURL("/Applications/Browser.app"), false);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, browser);
    EXPECT_FALSE(browser->isActive) << "not activated when not asked to";
}

TEST_F(SimWorkspaceTest, AnApplicationFoundThroughALinkIsTheInstalledOne) {
    // The link's name differs from the bundle's, so the application can only be recognised by
    // following the link and not by its file name.
    const std::filesystem::path link = world->homeDirectory() / "Notes link.app";
    std::filesystem::create_directory_symlink(world->hostPath("/Applications/Notes.app"), link);
    const auto opened = openApplication(Url::fileURL(link.string(), DirectoryHint::isDirectory));
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ((*opened)->bundleIdentifier, "com.example.Notes");
}

TEST_F(SimWorkspaceTest, OpeningFailsForACancelAMissingBundleAndACancelledTask) {
    // The rule serves one call. The next open fails for its own reason, and that error is no
    // longer a cancellation.
    world->faults().on("Workspace.openApplication").fail(Error::cocoa(CocoaError::userCancelled));
    const auto cancelled = openApplication(bundleURL("/Applications/Notes.app"));
    ASSERT_FALSE(cancelled.has_value());
    EXPECT_TRUE(isCancellation(cancelled.error()));

    const auto missing = openApplication(bundleURL("/Applications/Nothing.app"));
    ASSERT_FALSE(missing.has_value());
    EXPECT_FALSE(isCancellation(missing.error()));
    // A bundle the user removed is missing as well, though the World installed it.
    std::filesystem::remove_all(world->hostPath("/Applications/Music.app"));
    const auto removed = openApplication(bundleURL("/Applications/Music.app"));
    ASSERT_FALSE(removed.has_value());
    // The bundle's presence on disk decides, not the World's record of having installed it.
    EXPECT_TRUE(removed.error().is(ErrorDomain::cocoa, CocoaError::fileReadNoSuchFile));
    EXPECT_TRUE(host.runningApplications->runningApplications("com.example.Music").empty());

    auto out = std::make_shared<std::optional<Expected<RunningApplicationRef, Error>>>();
    // run() is not used here because the handle is needed for the cancel.
    TaskHandle<void> handle =
        spawn(executor, capture(host.workspace->openApplication(bundleURL("/Applications/Notes.app"), {}), out));
    // The cancel falls between the spawn and the first drain. The task still finishes, with a
    // cancellation as its error, so out is filled and Notes is never launched.
    handle.cancel();
    executor.runUntilIdle();
    ASSERT_TRUE(out->has_value());
    ASSERT_FALSE(out->value().has_value());
    EXPECT_TRUE(isCancellation(out->value().error()));
    EXPECT_TRUE(host.runningApplications->runningApplications("com.example.Notes").empty());
}

TEST_F(SimWorkspaceTest, TheAwaitedOpenFailsWithTheRulesError) {
    const Url url = Url::fileURL(write("a.txt").string());
    EXPECT_TRUE(run(host.workspace->open(url, WorkspaceOpenOptions{})).has_value());
    // The rule is matched by the URL's absolute string. It is added after the first open, which
    // therefore succeeds with the same URL.
    world->faults().on("Workspace.open", url.absoluteString()).fail(Error::cocoa(CocoaError::featureUnsupported));
    const auto refused = run(host.workspace->open(url, WorkspaceOpenOptions{}));
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().is(ErrorDomain::cocoa, CocoaError::featureUnsupported));
    // A refused open is logged too, so the count covers both calls.
    EXPECT_EQ(world->calls().count("Workspace.open"), 2U);
}

TEST_F(SimWorkspaceTest, OpeningFilesWithAnApplicationAnswersOnTheMainExecutor) {
    const std::filesystem::path file = write("a.txt");
    std::optional<Expected<RunningApplicationRef, Error>> answer;
    // The callback writes to a local by reference, so the executor has to run before this test
    // ends.
    host.workspace->openURLs({Url::fileURL(file.string())}, bundleURL("/Applications/Notes.app"), {},
                             [&answer](Expected<RunningApplicationRef, Error> opened) { answer = std::move(opened); });
    // The callback must not run inside openURLs() itself, even though nothing here needs waiting
    // for.
    EXPECT_FALSE(answer.has_value());
    executor.runUntilIdle();
    // Two layers are checked: the optional shows that the callback ran, and the Expected inside it
    // that the open succeeded.
    ASSERT_TRUE(answer.has_value() && answer->has_value());
    EXPECT_EQ((**answer)->bundleIdentifier, "com.example.Notes");
    const std::vector<Call> calls = world->calls().named("Workspace.openURLs");
    ASSERT_EQ(calls.size(), 1u);
    // The log holds the application's path first and the files after it.
    EXPECT_THAT(calls[0].arguments, ElementsAre(world->hostPath("/Applications/Notes.app").string(), file.string()));
}

TEST_F(SimWorkspaceTest, RevealingNamesTheItemsThatAreMissing) {
    const std::filesystem::path present = write("a.txt");
    const std::string missing = (world->homeDirectory() / "gone.txt").string();
    host.workspace->revealInFileViewer({Url::fileURL(present.string()), Url::fileURL(missing)});
    const std::vector<Call> calls = world->calls().named("Workspace.reveal");
    ASSERT_EQ(calls.size(), 1u);
    // The arguments list both items as asked, while the result names just the one that was not on
    // disk.
    EXPECT_THAT(calls[0].arguments, ElementsAre(present.string(), missing));
    EXPECT_EQ(calls[0].result, missing);
}

TEST_F(SimWorkspaceTest, AcceptanceFollowsTheBundlesDocumentTypes) {
    // The installed bundle's own Info.plist is rewritten on disk before the first question, so the
    // answers follow what the file declares.
    const std::filesystem::path info = world->hostPath("/Applications/Notes.app") / "Contents" / "Info.plist";
    Expected<PlistValue, Error> plist = readPlistFile(info);
    ASSERT_TRUE(plist.has_value());
    PlistDictionary type;
    // One document type is declared, with txt as its single extension. Thus a.txt is accepted and
    // a.png is not, and neither file has to exist.
    type.set("CFBundleTypeExtensions", PlistArray{PlistValue("txt")});
    plist->asDictionary()->set("CFBundleDocumentTypes", PlistArray{PlistValue(std::move(type))});
    ASSERT_TRUE(writePlistFile(info, *plist, PlistFormat::xml).has_value());
    const Url notes = bundleURL("/Applications/Notes.app");

    EXPECT_EQ(host.workspace->applicationAcceptsFile(notes, Url::fileURL("/tmp/a.txt")), true);
    EXPECT_EQ(host.workspace->applicationAcceptsFile(notes, Url::fileURL("/tmp/a.png")), false);
    // Mail's Info.plist is left as installed, so the file that Notes accepts is turned down here.
    EXPECT_EQ(host.workspace->applicationAcceptsFile(bundleURL("/Applications/Mail.app"), Url::fileURL("/tmp/a.txt")),
              false);
    const auto unknown =
        host.workspace->applicationAcceptsFile(bundleURL("/Applications/Nothing.app"), Url::fileURL("/tmp/a.txt"));
    // An unknown bundle is an error and not a plain false, so a caller can tell "does not take it"
    // from "no such application".
    ASSERT_FALSE(unknown.has_value());
    EXPECT_TRUE(unknown.error().is(ErrorDomain::osStatus, kApplicationNotFoundStatus));
}

TEST_F(SimWorkspaceTest, ApplicationsAreFoundByBundleIdentifier) {
    EXPECT_EQ(host.workspace->urlForApplication("com.example.Mail"), bundleURL("/Applications/Mail.app"));
    EXPECT_EQ(host.workspace->urlForApplication("com.example.Nothing"), std::nullopt);
}

TEST_F(SimWorkspaceTest, ContentTypesShowTheirGenericIcons) {
    // The png type gets the general file icon and not one of its own, and an empty type falls back
    // to the same icon.
    const std::vector<std::pair<std::string_view, PremultipliedPixel>> cases{
        {ContentType::applicationBundle, kGenericApplicationIconColor},
        {ContentType::folder, kFolderIconColor},
        {ContentType::png, kFileIconColor},
        {"", kFileIconColor},
    };
    for (const auto& [type, color] : cases) {
        SCOPED_TRACE(std::string(type));
        const Image icon = host.workspace->iconForContentType(type);
        EXPECT_EQ(icon.size(), (Size{32, 32}));
        ASSERT_EQ(icon.representations().size(), 2U);
        // Both representations are checked, since a wrong colour could otherwise hide in the size
        // that was not looked at.
        for (const ImageRepresentation& representation : icon.representations()) {
            EXPECT_EQ(representation.pixel(0, 0), color);
        }
    }
}

TEST_F(SimWorkspaceTest, RecyclingMovesWhatItCanAndNamesTheFirstFailure) {
    const std::filesystem::path a = write("a.txt");
    const std::filesystem::path b = write("b.txt");
    // An output stream creates no folders, so the trash has to exist before the older file can be
    // put there.
    std::filesystem::create_directories(world->trashFolder());
    // The name a.txt is now taken in the trash, so the recycled file has to arrive as "a 2.txt",
    // with the number before the extension.
    std::ofstream(world->trashFolder() / "a.txt") << "older";
    world->faults().on("Trash.recycle", b.string()).fail(Error::posix(EACCES));
    const std::string missing = (world->homeDirectory() / "gone.txt").string();

    std::optional<std::pair<std::vector<std::pair<Url, Url>>, std::optional<Error>>> answer;
    // The three items take three paths: a.txt is moved, b.txt is refused by the rule and gone.txt
    // does not exist. One failure doesn't undo the move, and of the two errors the earlier item's
    // is reported: EACCES, not the one for the missing file.
    host.trash->recycle({Url::fileURL(a.string()), Url::fileURL(b.string()), Url::fileURL(missing)},
                        [&answer](std::vector<std::pair<Url, Url>> moved, std::optional<Error> error) {
                            answer.emplace(std::move(moved), std::move(error));
                        });
    EXPECT_FALSE(answer.has_value()) << "the answer comes later";
    executor.runUntilIdle();
    ASSERT_TRUE(answer.has_value());
    ASSERT_EQ(answer->first.size(), 1u);
    EXPECT_EQ(answer->first[0].first.path(), a.string());
    EXPECT_EQ(answer->first[0].second.path(), (world->trashFolder() / "a 2.txt").string());
    ASSERT_TRUE(answer->second.has_value());
    EXPECT_TRUE(answer->second->is(ErrorDomain::posix, EACCES));
    // A refused item stays where it was.
    EXPECT_TRUE(std::filesystem::exists(b));
    EXPECT_EQ(host.trash->trashDirectory()->path(),
              Url::fileURL(world->trashFolder().string(), DirectoryHint::isDirectory).path());
}

TEST_F(SimWorkspaceTest, ApplicationActionsActOnTheirProcessUnlessRefused) {
    const RunningApplicationRef mail = host.runningApplications->runningApplications("com.example.Mail").at(0);
    // The verb answers with a bool, so the rule needs no particular error. It applies once, and
    // the same call succeeds on the next try.
    world->faults().on("RunningApplications.activate", "com.example.Mail").fail({});
    EXPECT_FALSE(host.runningApplications->activate(mail, ActivationOptions::allWindows));
    EXPECT_TRUE(host.runningApplications->activate(mail, ActivationOptions::allWindows));
    EXPECT_EQ(host.runningApplications->frontmostApplication(), mail);

    // The record's flags change within the call, so no executor run is needed before they are
    // read, unlike the notices to observers.
    EXPECT_TRUE(host.runningApplications->hide(mail));
    EXPECT_TRUE(mail->isHidden);
    EXPECT_TRUE(host.runningApplications->unhide(mail));
    EXPECT_FALSE(mail->isHidden);

    EXPECT_TRUE(host.runningApplications->terminate(mail));
    EXPECT_TRUE(mail->isTerminated);
    // These four share one signature and can be called through a member pointer. activate() also
    // takes options, so it is checked separately below.
    for (const auto& act : {&RunningApplications::hide, &RunningApplications::unhide, &RunningApplications::terminate,
                            &RunningApplications::forceTerminate}) {
        EXPECT_FALSE(((*host.runningApplications).*act)(mail)) << "a terminated application takes no action";
    }
    EXPECT_FALSE(host.runningApplications->activate(mail, ActivationOptions::none));
    // A record that never belonged to a launched process is refused just like a terminated one.
    auto unlaunched = std::make_shared<RunningApplication>();
    EXPECT_FALSE(host.runningApplications->activate(unlaunched, ActivationOptions::none));
}

TEST_F(SimWorkspaceTest, ThePasteboardHoldsTheTextItWasGivenUnlessRefused) {
    ASSERT_TRUE(host.pasteboard->setString("/Users/alex/a.txt"));
    EXPECT_EQ(host.pasteboard->string(), "/Users/alex/a.txt");
    world->faults().on("Pasteboard.setString").fail({});
    EXPECT_FALSE(host.pasteboard->setString("/Users/alex/b.txt"));
    // A refused write costs the earlier text as well: the pasteboard is empty afterwards and does
    // not still hold a.txt.
    EXPECT_EQ(host.pasteboard->string(), std::nullopt);
}

// An item on a file system that hangs is looked at no longer than the read deadline: its icon is a
// file's, and no bundle there is installed.
TEST_F(SimWorkspaceTest, AnItemOnAFileSystemThatHangsIsGivenUpAtTheReadDeadline) {
    test_support::HangingFuseFolder hanging;
    // The folder can't be mounted on every host, so the test is skipped with the reason instead of
    // failing.
    if (!hanging.mounted()) {
        GTEST_SKIP() << hanging.failure();
    }
    // This test builds its own workspace to give the file system a read deadline of 50 ms, which
    // keeps the wait short.
    const SimWorkspace workspace(*world, std::make_shared<linux_host::LinuxFileSystem>(std::chrono::milliseconds(50)));
    const Image icon = workspace.iconForFile((hanging.path() / "Share").string());
    ASSERT_FALSE(icon.representations().empty());
    EXPECT_EQ(icon.representations().front().pixel(0, 0), kFileIconColor);
    const Expected<bool, Error> accepts =
        workspace.applicationAcceptsFile(Url::fileURL((hanging.path() / "Mail.app").string()), Url::fileURL("/a.txt"));
    // Giving up is reported as the same status as an application that isn't there, so callers need
    // no extra case for a hang.
    ASSERT_FALSE(accepts);
    EXPECT_TRUE(accepts.error().is(ErrorDomain::osStatus, kApplicationNotFoundStatus))
        << accepts.error().debugDescription();
    // Without this check the expectations above could also pass on a folder that answered at once.
    EXPECT_TRUE(hanging.hangs()) << "a look waited for the folder until it gave up";
}

} // namespace
} // namespace zelmar::platform::sim
