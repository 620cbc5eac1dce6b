/*
 * Checks that the list drops terminated applications, keeps the others in order whatever their
 * activation policy, and notifies a tracker when the resulting states differ. Reading the list
 * inside the first callback of withObservationTracking is what subscribes the second one to
 * changes.
 */
#include "running/monitor/unfiltered_application_list.h"

#include "foundation/observation/observation_tracking.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace zelmar {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::shared_ptr<platform::RunningApplication> application(platform::ActivationPolicy policy, bool terminated = false) {
    auto made = std::make_shared<platform::RunningApplication>();
    made->activationPolicy = policy;
    made->isTerminated = terminated;
    return made;
}

TEST(UnfilteredApplicationListTest, KeepsEveryLiveObjectAndNotifiesOnlyWhenAStateChanges) {
    UnfilteredApplicationList list;
    const auto regular = application(platform::ActivationPolicy::regular);
    const auto accessory = application(platform::ActivationPolicy::accessory);
    const auto quit = application(platform::ActivationPolicy::regular, true);
    int changes = 0;
    const ObservationHandle handle = withObservationTracking([&] { (void)list.objects(); }, [&] { ++changes; });

    list.update({regular, accessory, quit});
    EXPECT_EQ(changes, 1);
    EXPECT_THAT(list.objects(), ElementsAre(regular, accessory));
    EXPECT_EQ(list.states()[1], (UnfilteredApplicationState{objectIdentity(accessory), accessory->activationPolicy}));

    int later = 0;
    const ObservationHandle again = withObservationTracking([&] { (void)list.states(); }, [&] { ++later; });
    // Leaving out quit changes nothing, since the first update had already dropped it as
    // terminated.
    list.update({regular, accessory});
    EXPECT_EQ(later, 0);
    // The same two objects are passed again, but the policy is part of the compared state, so this
    // update counts as a change.
    accessory->activationPolicy = platform::ActivationPolicy::regular;
    list.update({regular, accessory});
    EXPECT_EQ(later, 1);

    list.clear();
    EXPECT_THAT(list.objects(), IsEmpty());
    EXPECT_THAT(list.states(), IsEmpty());
}

} // namespace
} // namespace zelmar
