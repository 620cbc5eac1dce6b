/*
 * Exercises the simulated private LaunchServices entry points the way a client of the dynamic
 * loader would: open a library, look up a symbol by name, call what it returns. The entries read
 * the World's processes, so the tests compare their answers with the World's own records.
 * Notification blocks are queued on the executor they were scheduled with, and a test has to run
 * it before it looks at what was delivered.
 */
#include "platform/sim/apps/sim_private_application_services.h"

#include "platform/sim/apps/world_apps.h"

#include "support/sim/sim_world_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zelmar::platform::sim {
namespace {

namespace ls = private_ls;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SimPrivateApplicationServicesTest : public SimWorldTest {
protected:
    // The base class has to build the World first, because the services are created from it.
    void SetUp() override {
        SimWorldTest::SetUp();
        services = SimPrivateApplicationServices::create(*world);
        auto opened = services->open(SimPrivateApplicationServices::kLaunchServicesPath, 5);
        ASSERT_TRUE(opened.has_value());
        framework = *opened;
    }

    // Looks the name up in the library opened by SetUp. The check is EXPECT because ASSERT cannot
    // be used in a function that returns a value; a missing name gives a default Entry.
    template <typename Entry> Entry entry(std::string_view name) {
        std::optional<Entry> found = services->lookUp<Entry>(framework, name);
        EXPECT_TRUE(found.has_value()) << name;
        return found ? *found : Entry{};
    }

    std::shared_ptr<SimPrivateApplicationServices> services;
    PrivateApplicationServices::LibraryHandle framework = 0;
};

// One delivery as the block received it, without its second argument, which the tests ignore.
struct Notice {
    std::uint32_t code;
    std::optional<PlistValue> data;
    std::optional<ls::Object> serialNumber;
};

TEST_F(SimPrivateApplicationServicesTest, AnUnknownLibraryFailsWithTheLoaderTextAndAClosedHandleResolvesNothing) {
    auto missing = services->open("/usr/lib/libmissing.dylib", 5);
    ASSERT_FALSE(missing.has_value());
    // The text is composed from the requested path and mode, here 5.
    EXPECT_EQ(missing.error().text, "dlopen(/usr/lib/libmissing.dylib, 5): image not found");

    services->close(framework);

    EXPECT_FALSE(services->symbol(framework, "_LSCopyRunningApplicationArray").has_value());
    // The failed open must not count as a handle, so closing the only good one leaves zero.
    EXPECT_EQ(services->openHandleCount(), 0u);
}

TEST_F(SimPrivateApplicationServicesTest, EveryWorldProcessIsAnEntryWithTheRequestedKeysOnly) {
    const auto running = world->apps().running();
    ASSERT_FALSE(running.empty());
    const Pid pid = running.front()->processIdentifier;

    const auto array = entry<ls::CopyRunningApplicationArray>("_LSCopyRunningApplicationArray")(-2);
    ASSERT_TRUE(array.has_value());
    ASSERT_EQ(array->size(), running.size() + 1) << "the World's processes and this program";
    // Starts at 7 so that reading 0 afterwards proves the entry wrote the high part.
    std::uint32_t high = 7;
    std::uint32_t low = 0;
    ASSERT_TRUE(entry<ls::ExtractASNParts>("_LSASNExtractHighAndLowParts")(array->front(), high, low));
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, static_cast<std::uint32_t>(pid));

    // Three keys are asked for and exactly three must come back, which shows that no unrequested
    // key is added.
    const auto information = entry<ls::CopyApplicationInformation>("_LSCopyApplicationInformation")(
        -2, array->front(), {"kLSPIDKey", std::string(ls::kCFBundleIdentifierKey), "kLSAuditTokenKey"});
    ASSERT_TRUE(information.has_value());
    ASSERT_EQ(information->asDictionary()->size(), 3u);
    EXPECT_EQ(information->find("kLSPIDKey")->asInt64(), pid);
    EXPECT_EQ(*information->find("CFBundleIdentifier")->asString(), *running.front()->bundleIdentifier);

    auto bsm = services->open(SimPrivateApplicationServices::kBSMPath, 5);
    ASSERT_TRUE(bsm.has_value());
    // Uses lookUp directly, because entry() searches the LaunchServices handle and this symbol
    // belongs to the second library.
    const auto toPid = services->lookUp<ls::AuditTokenToPid>(*bsm, "audit_token_to_pid");
    ASSERT_TRUE(toPid.has_value());
    ls::AuditToken token{};
    const Bytes& bytes = *information->find("kLSAuditTokenKey")->asData();
    // The copy does not check lengths: the data must be no longer than the token array.
    std::copy(bytes.begin(), bytes.end(), token.begin());
    EXPECT_EQ((*toPid)(token), pid);
}

TEST_F(SimPrivateApplicationServicesTest, AnUnreadableSerialNumberObjectIsNotExtracted) {
    std::uint32_t high = 0;
    std::uint32_t low = 0;
    const auto extract = entry<ls::ExtractASNParts>("_LSASNExtractHighAndLowParts");

    EXPECT_FALSE(extract(PlistValue("not a serial number"), high, low));
    // A dictionary of the right form is still refused when a part does not fit: -1 is no unsigned
    // 32-bit value.
    EXPECT_FALSE(extract(PlistValue::dictionary({{"highPart", 0}, {"lowPart", -1}}), high, low));
}

TEST_F(SimPrivateApplicationServicesTest, ScheduledBlocksRunOnTheirQueueForListChangesAndAttention) {
    std::vector<Notice> notices;
    const auto token = entry<ls::ScheduleNotification>("_LSScheduleNotificationOnQueueWithBlock")(
        -2, std::nullopt, executor,
        [&notices](std::uint32_t code, double, const std::optional<PlistValue>& data,
                   const std::optional<ls::Object>& asn) {
            notices.push_back({code, data, asn});
        });
    ASSERT_TRUE(token.has_value());
    // Runs whatever is already queued and drops it, so the counts below start from zero.
    executor.runUntilIdle();
    notices.clear();
    const Pid pid = world->apps().running().front()->processIdentifier;

    services->setAttention(pid, true);
    // The block must never run inside setAttention itself, only once the executor gets its turn.
    EXPECT_THAT(notices, IsEmpty());
    executor.runUntilIdle();

    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].code, 563u);
    EXPECT_EQ(notices[0].data, PlistValue::dictionary({{"kLSApplicationDesiresAttentionKey", true}}));
    EXPECT_EQ(notices[0].serialNumber, SimPrivateApplicationServices::serialNumberObject(0, pid));

    // Taken before the quit. This count includes the program itself, unlike running(), so it can
    // be compared directly with the size of the array below.
    const std::size_t before = world->apps().workspaceApplications().size();
    world->apps().quit(pid);
    executor.runUntilIdle();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].code, 256u);
    // The registry reflects the quit by the time its change notice runs.
    const auto array = entry<ls::CopyRunningApplicationArray>("_LSCopyRunningApplicationArray")(-2);
    ASSERT_TRUE(array.has_value());
    EXPECT_EQ(array->size(), before - 1);

    entry<ls::UnscheduleNotification>("_LSUnscheduleNotificationFunction")(*token);
    // Posts a code that was delivered before, so the unchanged count of 2 is due to the
    // unscheduling alone.
    services->postNotification(256, std::nullopt, std::nullopt);
    executor.runUntilIdle();
    EXPECT_EQ(notices.size(), 2u);
}

TEST_F(SimPrivateApplicationServicesTest, ModifyLimitsDeliveryToTheEnabledCodes) {
    int delivered = 0;
    const auto token = entry<ls::ScheduleNotification>("_LSScheduleNotificationOnQueueWithBlock")(
        -2, std::nullopt, executor, [&delivered](auto...) { ++delivered; });
    ASSERT_TRUE(token.has_value());
    const std::uint32_t codes[] = {563};
    entry<ls::ModifyNotification>("_LSModifyNotification")(*token, 1, codes, 0, 0, 0, 0);

    // Of the two codes posted, 256 is filtered out and 563 arrives, which gives one delivery.
    services->postNotification(256, std::nullopt, std::nullopt);
    services->postNotification(563, std::nullopt, std::nullopt);
    executor.runUntilIdle();

    EXPECT_EQ(delivered, 1);
    EXPECT_THAT(services->enabledCodes(*token), ElementsAre(563u));
}

} // namespace
} // namespace zelmar::platform::sim
