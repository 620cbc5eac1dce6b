/*
 * Tests mounting network shares through a simulated mount service, with server behaviour scripted
 * by address and time moved by a manual clock. A mount may take two tries: SMB starts silently and
 * may go on to ask for fresh credentials, while other schemes get one try that may show a dialog.
 * The tests read the recorded starts and cancels to see which tries were made, and check
 * deadlines, cancellation and log lines. The last test checks the rules for retries, cancellation
 * and options directly.
 */
#include "items/volumes/network_volume_mounter.h"

#include "support/sim/sim_services_fixture.h"

#include "platform/sim/files/world_servers.h"

#include <cerrno>

namespace zelmar {
namespace {

using platform::sim::ServerScript;
using Outcome = ServerScript::Outcome;

class NetworkVolumeMounterTest : public testing::SimServicesTest {
protected:
    void SetUp() override {
        SimServicesTest::SetUp();
        // The mounter gets the fixture's main executor and clock, so its deadline moves only when
        // a test advances the clock.
        mounter = NetworkVolumeMounter::live(NetworkVolumeMounter::Transport::netFS(host.networkMounts), main, clock);
    }

    void script(const std::string& url, ServerScript behaviour) { world->servers().script(url, std::move(behaviour)); }

    // The "UIOption" of every start, in order.
    std::vector<std::string> tries() const {
        std::vector<std::string> options;
        for (const auto& call : world->calls().named("NetworkMounts.start")) {
            // A start without that argument is recorded as an empty string, so the number of tries
            // stays right.
            options.push_back(call.arguments.size() > 1 ? call.arguments[1] : "");
        }
        return options;
    }

    static Url url(std::string_view text) { return Url::parse(text).value(); }

    NetworkVolumeMounter mounter;
};

// The start succeeds and the failure arrives with the completion. Scripts that should fail at the
// start itself set failsAtStart.
ServerScript failing(std::int32_t status) {
    return ServerScript{.outcome = Outcome::fail, .status = status};
}

TEST_F(NetworkVolumeMounterTest, SMBSharesMountSilentlyFirst) {
    // The upper-case scheme is deliberate input: it must still be recognised as SMB, or the first
    // try would be the one that may ask.
    script("SMB://nas/Share", {.volume = {.name = "Share", .fsType = "smbfs", .local = false}});
    EXPECT_TRUE(run(mounter.mount(url("SMB://nas/Share"))));
    EXPECT_EQ(tries(), std::vector<std::string>{"UIOption=\"NoUI\""});
    EXPECT_TRUE(std::filesystem::exists(world->root() / "Volumes/Share"));
}

TEST_F(NetworkVolumeMounterTest, OtherSharesGetOneTryThatMayAskWithoutDeadline) {
    script("afp://nas/Old", failing(-6003));
    auto mounted = run(mounter.mount(url("afp://nas/Old")));
    ASSERT_FALSE(mounted);
    // The status passes through unchanged and there is no second try, although the same -6003
    // leads to one for an SMB share.
    EXPECT_EQ(mounted.error().code, -6003);
    EXPECT_EQ(tries(), std::vector<std::string>{"UIOption=\"AllowUI\""});
    EXPECT_EQ(logLines(), std::vector<std::string>{"Could not mount network share on nas at /Old: Error "
                                                   "Domain=NSOSStatusErrorDomain Code=-6003 \"The operation "
                                                   "couldn’t be completed. (NSOSStatusErrorDomain error -6003.)\" "
                                                   "UserInfo={}"});
}

TEST_F(NetworkVolumeMounterTest, FreshCredentialsAreTriedOnceWhenTheyCouldHelp) {
    script(
        "smb://nas/Locked",
        {.outcome = Outcome::requireFreshCredentials, .status = -6003, .volume = {.name = "Locked", .local = false}});
    EXPECT_TRUE(run(mounter.mount(url("smb://nas/Locked"))));
    // The silent try is refused with -6003, then the second one forces the dialog and a new
    // session. Its success is the result of the whole mount.
    EXPECT_EQ(tries(), (std::vector<std::string>{"UIOption=\"NoUI\"", "UIOption=\"ForceUI\""}));
    EXPECT_EQ(world->calls().named("NetworkMounts.start")[1].arguments.back(), "ForceNewSession=true");

    // The first two statuses say that the server or share can't be reached, where other
    // credentials would not help, so one try is made. -6600 is not among those, so it gets the
    // second try, which fails too.
    script("smb://nas/Down", failing(ENOTCONN));
    script("smb://nas/Gone", failing(-5996));
    script("smb://nas/Odd", failing(-6600));
    for (const char* share : {"smb://nas/Down", "smb://nas/Gone"}) {
        // The log is cleared in each round because tries() counts every start recorded since the
        // last clearing.
        world->calls().clear();
        EXPECT_FALSE(run(mounter.mount(url(share))));
        EXPECT_EQ(tries().size(), 1u) << share;
    }
    world->calls().clear();
    auto odd = run(mounter.mount(url("smb://nas/Odd")));
    EXPECT_EQ(tries().size(), 2u);
    // The message names the fresh authentication, so the log shows which of the two tries ended
    // the mount.
    EXPECT_TRUE(logLines().back().starts_with(
        "Could not mount network share after fresh authentication on nas at /Odd: Error Domain=NSOSStatusErrorDomain"));
}

TEST_F(NetworkVolumeMounterTest, AlreadyMountedCountsAsSuccess) {
    // EEXIST can come from the start itself or, as for Dup2, from the completion. Both paths have
    // to count it as success.
    script("smb://nas/Dup", ServerScript{.outcome = Outcome::fail, .status = EEXIST, .failsAtStart = true});
    EXPECT_TRUE(run(mounter.mount(url("smb://nas/Dup"))));
    script("smb://nas/Dup2", failing(EEXIST));
    EXPECT_TRUE(run(mounter.mount(url("smb://nas/Dup2"))));
    EXPECT_EQ(world->calls().count("NetworkMounts.cancel"), 0u);
}

TEST_F(NetworkVolumeMounterTest, AFailedStartCancelsNothingAndSetsNoDeadline) {
    script("smb://nas/Refused", ServerScript{.outcome = Outcome::fail, .status = -6602, .failsAtStart = true});
    auto result = start(mounter.mount(url("smb://nas/Refused")));
    // Two single steps instead of drive(), so that the clock is looked at before everything has
    // settled. A start that failed must not have left a timer behind.
    main.runOne();
    main.runOne();
    EXPECT_EQ(clock.pendingTimerCount(), 0u);
    drive();
    EXPECT_EQ(world->calls().count("NetworkMounts.cancel"), 0u);
    EXPECT_FALSE(**result);
}

TEST_F(NetworkVolumeMounterTest, TheSilentDeadlineEndsTheTryAndALateCompletionDoesNothing) {
    // The mount would complete after 400 seconds, and it does so even when cancelled, which gives
    // the late completion this test needs.
    script("smb://nas/Slow", {.outcome = Outcome::mount,
                              .delay = std::chrono::seconds(400),
                              .completesAfterCancel = true,
                              .volume = {.name = "Slow", .local = false}});
    auto result = start(mounter.mount(url("smb://nas/Slow")));
    drive();
    // 299 seconds is just inside the deadline of 300, so the try is still open. One more second
    // ends it.
    clock.advance(std::chrono::seconds(299));
    drive();
    EXPECT_FALSE(result->has_value());
    clock.advance(std::chrono::seconds(1));
    drive();
    ASSERT_TRUE(result->has_value());
    EXPECT_TRUE((*result)->error().is(ErrorDomain::posix, ETIMEDOUT));
    EXPECT_EQ((*result)->error().description, "The network share mount did not finish within 300.0 seconds");
    // The deadline also cancels the request at the mount service, once.
    EXPECT_EQ(world->calls().count("NetworkMounts.cancel"), 1u);
    EXPECT_EQ(tries().size(), 1u) << "a timeout is a network failure: no retry";
    // 300 and 100 make 400 seconds, when the scripted completion arrives. The result was already
    // delivered, so it must not be delivered a second time.
    clock.advance(std::chrono::seconds(100));
    drive();
}

TEST_F(NetworkVolumeMounterTest, CancellingTheCallerCancelsTheRequest) {
    // The request never completes by itself, and cancelling it reports -36. The caller still gets
    // a cancellation error, and the status goes to the log.
    script("smb://nas/Never", {.outcome = Outcome::neverComplete, .cancelStatus = -36});
    TaskHandle<void> caller;
    auto result = start(mounter.mount(url("smb://nas/Never")), &caller);
    drive();
    caller.cancel();
    drive();
    ASSERT_TRUE(result->has_value());
    EXPECT_TRUE(isCancellationError((*result)->error()));
    EXPECT_EQ(world->calls().named("NetworkMounts.cancel").size(), 1u);
    EXPECT_EQ(world->calls().named("NetworkMounts.cancel")[0].arguments, std::vector<std::string>{"1"});
    EXPECT_NE(std::find(logLines().begin(), logLines().end(),
                        "Canceling network share mount on nas at /Never failed with status -36"),
              logLines().end());
    // A cancelled mount is not followed by a try with fresh credentials.
    EXPECT_EQ(tries().size(), 1u);

    TaskHandle<void> early;
    auto never = start(mounter.mount(url("smb://nas/Never")), &early);
    // Cancelled before an executor has run, so the mount service is never asked. The count of one
    // start is left from the first half of the test.
    early.cancel();
    drive();
    EXPECT_TRUE(isCancellationError((*never)->error()));
    EXPECT_EQ(tries().size(), 1u) << "a cancelled caller starts nothing";
}

TEST(NetworkMountRules, RetryAndCancellationTests) {
    // Network failures such as a refused connection or a timeout are not retried, while a denied
    // access is, since other credentials could change the answer. A user who cancelled is not
    // asked again.
    EXPECT_FALSE(shouldRetryWithFreshCredentials(Error::posix(ECONNREFUSED)));
    EXPECT_FALSE(shouldRetryWithFreshCredentials(Error::posix(ETIMEDOUT)));
    EXPECT_TRUE(shouldRetryWithFreshCredentials(Error::posix(EACCES)));
    EXPECT_FALSE(shouldRetryWithFreshCredentials(Error::osStatus(-5996)));
    EXPECT_TRUE(shouldRetryWithFreshCredentials(Error::osStatus(-5999)));
    EXPECT_TRUE(shouldRetryWithFreshCredentials(Error::cocoa(513)));
    EXPECT_FALSE(shouldRetryWithFreshCredentials(Error::osStatus(kUserCanceledErr)));

    // The cancellation sits two levels down, below a Cocoa error and EIO, so the search has to
    // follow the whole chain.
    const Error nested = Error::cocoa(4).withUnderlying(Error::posix(EIO).withUnderlying(Error::posix(ECANCELED)));
    EXPECT_TRUE(isCancellationError(nested));
    EXPECT_TRUE(isCancellationError(Error::cancelled()));
    EXPECT_FALSE(isCancellationError(Error::posix(EIO)));
    Error several = Error::cocoa(512);
    // An error can also hold several underlying errors side by side. One cancellation among them
    // is enough, even when it is not the first.
    several.multipleUnderlying = {Error::posix(EIO), Error::cocoa(CocoaError::userCancelled)};
    EXPECT_TRUE(isCancellationError(several));

    // Forcing the dialog goes together with a new session. The automatic way sets neither, and
    // just allows the dialog.
    EXPECT_EQ(openOptions(NetworkVolumeMounter::Authentication::freshCredentials),
              (PlistDictionary{{"UIOption", "ForceUI"}, {"ForceNewSession", true}}));
    EXPECT_EQ(openOptions(NetworkVolumeMounter::Authentication::automatic), (PlistDictionary{{"UIOption", "AllowUI"}}));
}

} // namespace
} // namespace zelmar
