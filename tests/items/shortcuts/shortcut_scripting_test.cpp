/*
 * Exercises the live shortcut service, which lists, draws, edits and runs shortcuts by Apple
 * events, against a simulated Shortcuts library. Work starts on the main executor, moves to a
 * scripting queue and comes back, while runs also go through a transport that limits how many are
 * out at once. The tests set up shortcuts and faults in the simulated world, call the service, and
 * check results, service errors, log lines and recorded events. Where timing matters they step the
 * two executors separately instead of driving everything.
 */
#include "items/shortcuts/shortcut_scripting.h"

#include "support/sim/sim_services_fixture.h"

#include "platform/sim/system/world_shortcuts.h"

namespace zelmar {
namespace {

using platform::sim::ShortcutListingFault;
using platform::sim::SimShortcut;

class ShortcutScriptingTest : public testing::SimServicesTest {
protected:
    void SetUp() override {
        SimServicesTest::SetUp();
        // Kept as a member because the tests of waiting runs ask it how many are queued. The
        // service must be given this same transport for that count to mean anything.
        transport = ShortcutRunTransport::make(queue);
        service = makeLiveShortcutService({host.shortcutsScripting, host.imageCodec, &queue}, transport,
                                          sendShortcutEvent(host.appleEvents));
    }

    void addShortcut(SimShortcut shortcut) { world->shortcuts().add(std::move(shortcut)); }

    // Reduces a listing to its names in order, so that sorting can be checked apart from
    // identifiers and folders.
    std::vector<std::string> names(const std::vector<ShortcutReference>& references) {
        std::vector<std::string> result;
        for (const ShortcutReference& reference : references) {
            result.push_back(reference.name);
        }
        return result;
    }

    std::shared_ptr<ShortcutRunTransport> transport;
    ShortcutService service;
};

TEST_F(ShortcutScriptingTest, ListsTheLibraryInFinderOrderWithFolders) {
    addShortcut({.identifier = "A", .name = "Item 10", .folder = "Work"});
    addShortcut({.identifier = "B", .name = "item 2"});
    addShortcut({.identifier = "C", .name = "Item 9"});
    auto listed = run(service.list());
    ASSERT_TRUE(listed) << listed.error().debugDescription();
    // Case is ignored and digits compare as numbers: 2, 9, 10. A plain character comparison would
    // put "Item 10" before "Item 9" and the lower-case "item 2" last.
    EXPECT_EQ(names(*listed), (std::vector<std::string>{"item 2", "Item 9", "Item 10"}));
    // The added shortcuts without a folder sort before this one, so the last reference is the one
    // that has to carry Work.
    EXPECT_EQ(listed->back(), (ShortcutReference{"A", "Item 10", "Work", std::nullopt}));
    EXPECT_EQ(world->calls().named("Shortcuts.event").front().arguments,
              (std::vector<std::string>{"elements", "1800"}));
    // Listing works without a function for sending run events, which is left empty here.
    EXPECT_TRUE(run(makeLiveShortcutService({host.shortcutsScripting, host.imageCodec, &queue}, transport, {}).list())
                    .has_value());
}

TEST_F(ShortcutScriptingTest, MalformedListingsFailAsIncomplete) {
    addShortcut({.identifier = "A", .name = "One"});
    // One malformed element or a missing list fails the whole listing, and no partial result is
    // handed out. The fault is set again in each round because it applies to the next listing.
    for (ShortcutListingFault fault : {ShortcutListingFault::noList, ShortcutListingFault::nonObjectElement,
                                       ShortcutListingFault::emptyIdentifier, ShortcutListingFault::nonStringName}) {
        world->shortcuts().malformNextListing(fault);
        auto listed = run(service.list());
        ASSERT_FALSE(listed);
        EXPECT_EQ(shortcutServiceError(listed.error()), ShortcutServiceError::invalidResponse);
    }
}

TEST_F(ShortcutScriptingTest, AnUnreadableFolderIsLeftOutWithOneLogLine) {
    addShortcut({.identifier = "A", .name = "One", .folder = "Secret"});
    world->shortcuts().makeFolderUnreadable("A");
    auto listed = run(service.list());
    ASSERT_TRUE(listed);
    // Unlike a malformed listing, a folder that can't be read costs just the folder name. The
    // shortcut itself is still listed.
    EXPECT_EQ(listed->front().folderName, std::nullopt);
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_TRUE(logLines()[0].starts_with("Could not load shortcut folder for A: Error Domain=NSOSStatusErrorDomain"));
}

TEST_F(ShortcutScriptingTest, PlatformFailuresBecomeServiceErrors) {
    addShortcut({.identifier = "A", .name = "One"});
    // The faults are set one after another on the same library, and the first two are lifted again
    // so that the next failure is seen by itself.
    world->shortcuts().setInstalled(false);
    EXPECT_EQ(shortcutServiceError(run(service.list()).error()), ShortcutServiceError::unavailable);
    world->shortcuts().setInstalled(true);

    world->shortcuts().denyAutomation(-1744);
    EXPECT_EQ(shortcutServiceError(run(service.list()).error()), ShortcutServiceError::permissionDenied);
    EXPECT_TRUE(logLines().back().starts_with("Shortcuts automation permission failed: "));
    world->shortcuts().allowAutomation();

    // The timeout hits the reading of one property, and it still ends the whole listing as
    // timedOut.
    world->shortcuts().timeOut("property 'pnam'");
    EXPECT_EQ(shortcutServiceError(run(service.list()).error()), ShortcutServiceError::timedOut);
    EXPECT_TRUE(logLines().back().starts_with("Shortcuts Apple event timed out: "));
    EXPECT_EQ(toError(ShortcutServiceError::timedOut).localizedDescription(),
              "Shortcuts did not respond. Open the Shortcuts app and try again.");
}

// Needs no simulated world, since the mapping is a plain function. The log capture must exist
// before the first call so that its lines are counted.
TEST(ShortcutEventErrors, MapByCodeWhateverTheDomain) {
    LogCapture logs;
    EXPECT_EQ(mapShortcutsEventError(Error::osStatus(-1743)), toError(ShortcutServiceError::permissionDenied));
    // The same kind of code is recognised in the Cocoa domain too, because the domain is not part
    // of the decision.
    EXPECT_EQ(mapShortcutsEventError(Error::cocoa(-1744)), toError(ShortcutServiceError::permissionDenied));
    EXPECT_EQ(mapShortcutsEventError(Error::osStatus(-1712)), toError(ShortcutServiceError::timedOut));
    // One line for each of the three errors above: two denied permissions and one timeout.
    EXPECT_EQ(logs.messages().size(), 3u);
    EXPECT_EQ(mapShortcutsEventError(Error::osStatus(-1728)), toError(ShortcutServiceError::missing));
    // A code without a mapping comes back unchanged, so callers still see the original error.
    EXPECT_EQ(mapShortcutsEventError(Error::osStatus(-50)), Error::osStatus(-50));
    EXPECT_EQ(logs.messages().size(), 3u) << "missing and unknown codes log nothing";
    // Mapping an error that is already a service error leaves it as it is, so mapping twice does
    // no harm.
    EXPECT_EQ(mapShortcutsEventError(toError(ShortcutServiceError::missing)), toError(ShortcutServiceError::missing));
}

TEST_F(ShortcutScriptingTest, IconsAreEncodedAtTheClampedSize) {
    const platform::ImageCodec& codec = *host.imageCodec;
    addShortcut({.identifier = "I", .name = "Image"});
    addShortcut({.identifier = "D", .name = "Descriptor", .icon = SimShortcut::Icon::descriptor});
    addShortcut({.identifier = "R", .name = "Raw", .icon = SimShortcut::Icon::bytes});
    // Each case is identifier and asked size, then the expected width. Sizes are clamped to 1
    // through 512, so 0 gives 1 and 4096 gives 512. The three identifiers cover the three forms in
    // which an icon can arrive.
    const std::vector<std::pair<std::pair<std::string, std::int64_t>, int>> cases = {
        {{"I", 0}, 1}, {{"I", 4096}, 512}, {{"I", 64}, 64}, {{"D", 16}, 16}, {{"R", 48}, 48}};
    for (const auto& [request, pixels] : cases) {
        auto icon = run(service.iconData(request.first, request.second));
        // Two checks in one: the call succeeded, and it returned artwork, not an empty optional.
        ASSERT_TRUE(icon && *icon) << request.first;
        auto image = codec.decode(**icon);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->representations()[0].pixelsWide(), pixels) << request.first << " " << request.second;
    }
}

TEST_F(ShortcutScriptingTest, UnusableIconsGiveNoArtworkAndALogLine) {
    addShortcut({.identifier = "O", .name = "Other", .icon = SimShortcut::Icon::otherValue});
    addShortcut({.identifier = "U", .name = "Undecodable", .icon = SimShortcut::Icon::undecodableBytes});
    for (const char* identifier : {"O", "U"}) {
        auto icon = run(service.iconData(identifier, 64));
        ASSERT_TRUE(icon);
        // An unusable icon is a success without artwork, not an error. The log line is what tells
        // it from other empty answers.
        EXPECT_EQ(*icon, std::nullopt);
        EXPECT_EQ(logLines().back(), std::string("Shortcuts returned no usable icon for ") + identifier);
    }
    EXPECT_TRUE(run(service.list()).has_value()) << "listing is unaffected";
}

TEST_F(ShortcutScriptingTest, EditAddressesCarryTheCurrentNameEscaped) {
    addShortcut({.identifier = "E", .name = "Tom & Jerry's plan"});
    auto url = run(service.editURL("E"));
    ASSERT_TRUE(url);
    // Spaces become %20 and the ampersand %26, which would otherwise end the name parameter after
    // "Tom ". The apostrophe may stay as it is.
    EXPECT_EQ(url->absoluteString(), "shortcuts://open-shortcut?name=Tom%20%26%20Jerry's%20plan");
    // Asking for E now yields F. The service compares the identifier it gets back and reports
    // missing, so it never opens the wrong shortcut for editing.
    world->shortcuts().redirectLookup("E", "F");
    addShortcut({.identifier = "F", .name = "Other"});
    EXPECT_EQ(shortcutServiceError(run(service.editURL("E")).error()), ShortcutServiceError::missing);
    // An empty identifier counts as a shortcut that does not exist.
    EXPECT_EQ(shortcutServiceError(run(service.editURL("")).error()), ShortcutServiceError::missing);
}

TEST_F(ShortcutScriptingTest, RunsLookUpFirstAndPassReplyErrorsOn) {
    addShortcut({.identifier = "ok", .name = "Fine"});
    // The run is sent and the reply carries an error. Number and text have to reach the caller
    // unchanged, since -128 has no service error of its own.
    addShortcut({.identifier = "stop",
                 .name = "Stopped",
                 .run = SimShortcut::Run::fail,
                 .errorNumber = -128,
                 .errorText = "User cancelled."});
    // In contrast, -1743 in a reply is mapped to permissionDenied, as it is for other events.
    addShortcut({.identifier = "deny", .name = "Denied", .run = SimShortcut::Run::fail, .errorNumber = -1743});
    EXPECT_TRUE(run(service.run("ok")));
    auto stopped = run(service.run("stop"));
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error(), Error::osStatus(-128, "User cancelled."));
    EXPECT_EQ(shortcutServiceError(run(service.run("deny")).error()), ShortcutServiceError::permissionDenied);

    auto gone = run(service.run("gone"));
    EXPECT_EQ(shortcutServiceError(gone.error()), ShortcutServiceError::missing);
    // "gone" is absent because the lookup failed before a run was sent. The two failing runs are
    // listed, as their errors came with the reply.
    EXPECT_EQ(world->shortcuts().receivedRuns(), (std::vector<std::string>{"ok", "stop", "deny"}));
    EXPECT_EQ(world->calls().named("AppleEvents.send").front().arguments,
              (std::vector<std::string>{"srct/run ", "com.apple.shortcuts.events", "35", "-2"}));
}

TEST_F(ShortcutScriptingTest, AtMostFourRunsAreOutAndAWaitingRunCancelledNeverSends) {
    // A hanging run holds its place until finishRun is called, which keeps the transport full for
    // as long as the test needs.
    addShortcut({.identifier = "long", .name = "Long", .run = SimShortcut::Run::hang});
    std::vector<std::shared_ptr<std::optional<Expected<void, Error>>>> results;
    TaskHandle<void> fifth;
    for (int index = 0; index < 5; ++index) {
        // Just the last of the five gets a handle. Four runs fill the transport, so that one is
        // waiting when it is cancelled.
        results.push_back(start(service.run("long"), index == 4 ? &fifth : nullptr));
    }
    drive();
    EXPECT_EQ(world->shortcuts().activeRunCount(), 4u);
    EXPECT_EQ(transport->waitingRunCount(), 1u);
    fifth.cancel();
    drive();
    // Cancelling does not take a waiting run out of the line. Its result stays open until a place
    // is free.
    EXPECT_FALSE(results[4]->has_value()) << "it fails when its turn comes";
    world->shortcuts().finishRun("long");
    drive();
    ASSERT_TRUE(results[4]->has_value());
    EXPECT_TRUE(isCancellation((*results[4])->error()));
    // Still four after the fifth had its turn: it noticed the cancellation before sending.
    EXPECT_EQ(world->shortcuts().receivedRuns().size(), 4u);
    for (int index = 0; index < 4; ++index) {
        // A run that has not finished counts as a failure here, so this holds only if the run
        // ended and succeeded.
        EXPECT_TRUE(results[index]->value_or(unexpected(Error())).has_value());
    }
}

TEST_F(ShortcutScriptingTest, CancellationBeforeAndWhileQueued) {
    addShortcut({.identifier = "A", .name = "One"});
    TaskHandle<void> handle;
    auto early = start(service.list(), &handle);
    // No executor has run yet, so the listing is cancelled before its first step.
    handle.cancel();
    drive();
    EXPECT_TRUE(isCancellation((*early)->error()));

    auto queued = start(service.list(), &handle);
    // Runs the main executor alone, which leaves the work waiting on the scripting queue. Calling
    // drive() here would carry the listing to its end and leave nothing to cancel.
    main.runUntilIdle();
    EXPECT_EQ(queue.pendingCount(), 1u) << "the work waits on the scripting queue";
    handle.cancel();
    drive();
    EXPECT_TRUE(isCancellation((*queued)->error()));
    // Covers both listings so far, the one cancelled at once and the one cancelled in the queue.
    EXPECT_EQ(world->calls().count("Shortcuts.openSession"), 0u) << "cancelled work contacts nothing";

    auto finished = start(service.list(), &handle);
    main.runUntilIdle();
    // Now the queue does its work too, but the main executor has not yet picked up the result. The
    // cancellation falls between the two.
    queue.runUntilIdle();
    handle.cancel();
    drive();
    EXPECT_TRUE(isCancellation((*finished)->error())) << "a result for a cancelled caller is dropped";
    // This listing did reach Shortcuts, so the cancellation shows that the result was dropped, not
    // that the work was skipped.
    EXPECT_EQ(world->calls().count("Shortcuts.openSession"), 1u);
}

} // namespace
} // namespace zelmar
