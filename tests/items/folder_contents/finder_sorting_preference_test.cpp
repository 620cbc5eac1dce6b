/*
 * Checks how Finder's folders-first preference is read from simulated preferences: a stored
 * Boolean is returned silently, and anything else reads as false with one log message giving the
 * reason.
 */
#include "items/folder_contents/finder_sorting_preference.h"

#include "foundation/logging/log_sink.h"
#include "platform/sim/faults.h"

#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

class FinderSortingPreferenceTest : public platform::sim::SimWorldTest {};

TEST_F(FinderSortingPreferenceTest, ReadsOnlyABooleanAndNamesWhyEverythingElseReadsAsFalse) {
    struct Case {
        // An empty optional stands for a preference that is not set at all.
        std::optional<PlistValue> stored;
        bool expected;
        std::vector<std::string> messages;
    };
    // The integer 1 and the string "YES" are not converted to true. Their messages differ in the
    // type number, 22 for the integer and 7 for the string.
    const Case cases[] = {
        {PlistValue(true), true, {}},
        {PlistValue(false), false, {}},
        {std::nullopt, false, {"Finder has no folders-first sorting preference"}},
        {PlistValue(std::int64_t{1}),
         false,
         {"Finder's folders-first sorting preference is not a Boolean, CF type 22"}},
        {PlistValue(std::string("YES")),
         false,
         {"Finder's folders-first sorting preference is not a Boolean, CF type 7"}},
    };
    for (const Case& each : cases) {
        host.preferences->domain("com.apple.finder")->setValue("_FXSortFoldersFirst", each.stored);
        // A new capture for each case keeps the messages of earlier reads out of the comparison.
        LogCapture capture;
        EXPECT_EQ(finderSortsFoldersFirst(*host.preferences), each.expected);
        EXPECT_EQ(capture.messages("items"), each.messages);
    }
}

TEST_F(FinderSortingPreferenceTest, ADomainThatCannotBeSynchronizedReadsAsFalse) {
    // The stored value is true, so a false result can come only from the failed synchronization
    // and not from the value itself.
    host.preferences->domain("com.apple.finder")->setValue("_FXSortFoldersFirst", PlistValue(true));
    world->faults().on("Preferences.synchronize", "com.apple.finder").fail(Error::cancelled());
    LogCapture capture;
    EXPECT_FALSE(finderSortsFoldersFirst(*host.preferences));
    EXPECT_EQ(capture.messages("items"),
              std::vector<std::string>{"Could not synchronize Finder preferences for folders-first sorting"});
}

} // namespace
} // namespace zelmar
