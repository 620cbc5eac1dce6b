#include "icons/sources/tags/finder_tag_registry.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"
#include "platform/sim/files/sim_shared_file_lists.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using platform::SharedFileListItem;

SharedFileListItem tag(std::string name, std::optional<PlistValue> label) {
    return SharedFileListItem{std::move(name), std::move(label)};
}

TEST(FinderTagRegistryTest, SnapshotsBecomeTablesOrFailWhole) {
    using Items = std::vector<SharedFileListItem>;
    struct Case {
        const char* name;
        std::optional<Items> snapshot;
        std::optional<FinderTagColors> colors;
        const char* failure;
    };
    const Case cases[] = {
        {"no snapshot", std::nullopt, std::nullopt, "LSSharedFileListCopySnapshot returned nil"},
        {"empty", Items{}, FinderTagColors{}, ""},
        {"labels and none", Items{tag("Work", PlistValue(std::int64_t{6})), tag("Home", std::nullopt)},
         FinderTagColors{{"Work", 6}, {"Home", 0}}, ""},
        {"a whole real", Items{tag("Work", PlistValue(3.0))}, FinderTagColors{{"Work", 3}}, ""},
        {"same twice", Items{tag("Work", PlistValue(std::int64_t{2})), tag("Work", PlistValue(std::int64_t{2}))},
         FinderTagColors{{"Work", 2}}, ""},
        {"conflicting", Items{tag("Work", PlistValue(std::int64_t{2})), tag("Work", PlistValue(std::int64_t{3}))},
         std::nullopt, "Conflicting colors for tag Work"},
        {"no name", Items{tag("", PlistValue(std::int64_t{2}))}, std::nullopt, "A tag has no display name"},
        {"eight", Items{tag("Work", PlistValue(std::int64_t{8}))}, std::nullopt,
         "Invalid label __NSCFNumber for tag Work"},
        {"negative", Items{tag("Work", PlistValue(std::int64_t{-1}))}, std::nullopt,
         "Invalid label __NSCFNumber for tag Work"},
        {"a fraction", Items{tag("Work", PlistValue(2.5))}, std::nullopt, "Invalid label __NSCFNumber for tag Work"},
        {"text", Items{tag("Work", PlistValue("2"))}, std::nullopt, "Invalid label __NSCFString for tag Work"},
    };
    for (const Case& c : cases) {
        const Expected<FinderTagColors, FinderTagRegistryError> colors = finderTagColors(c.snapshot);
        if (c.colors) {
            ASSERT_TRUE(colors.has_value()) << c.name << ": " << colors.error().message;
            EXPECT_EQ(*colors, *c.colors) << c.name;
        } else {
            ASSERT_FALSE(colors.has_value()) << c.name;
            EXPECT_EQ(colors.error().message, c.failure) << c.name;
        }
    }
}

class FinderTagRegistryFollowTest : public ::testing::Test {
protected:
    ManualExecutor executor;
    platform::sim::SimSharedFileLists lists{executor};
    LogCapture logs;
};

// Changes of the list reach the table; a failed or unchanged read tells nobody; stopping ends it.
TEST_F(FinderTagRegistryFollowTest, TheTableFollowsTheListUntilStopped) {
    const std::shared_ptr<ZelmarVekFinderTagRegistry> registry = ZelmarVekFinderTagRegistry::create(lists);
    ASSERT_TRUE(registry);
    EXPECT_EQ(registry->colorsByName(), FinderTagColors{}) << "the first read counts, even when empty";
    int changes = 0;
    registry->didChange = [&] { ++changes; };

    lists.setTags({tag("Work", PlistValue(std::int64_t{4}))});
    executor.runUntilIdle();
    EXPECT_EQ(registry->colorsByName(), (FinderTagColors{{"Work", 4}}));
    EXPECT_EQ(changes, 1);

    logs.clear();
    lists.setTags({tag("Work", PlistValue(std::int64_t{4}))});
    executor.runUntilIdle();
    EXPECT_EQ(changes, 1) << "the same table again";
    EXPECT_TRUE(logs.messages().empty());

    lists.setTags({tag("Work", PlistValue(2.5))});
    executor.runUntilIdle();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(registry->colorsByName(), (FinderTagColors{{"Work", 4}})) << "the last good table stays";
    EXPECT_EQ(logs.messages(),
              std::vector<std::string>{"Could not read Finder tag registry ProjectsItems: "
                                       "invalidSnapshot(\"Invalid label __NSCFNumber for tag Work\")"});

    registry->stopObserving();
    EXPECT_EQ(lists.observerCount(), 0u);
    lists.setTags({tag("Work", PlistValue(std::int64_t{1}))});
    executor.runUntilIdle();
    EXPECT_EQ(registry->colorsByName(), (FinderTagColors{{"Work", 4}}));
    EXPECT_EQ(changes, 1);
}

TEST_F(FinderTagRegistryFollowTest, AMissingFunctionClosesTheLibraryAndIsNeverRetried) {
    lists.removeFunction("LSSharedFileListItemCopyProperty");
    EXPECT_FALSE(ZelmarVekFinderTagRegistry::create(lists));
    EXPECT_FALSE(lists.libraryIsOpen());
    EXPECT_FALSE(ZelmarVekFinderTagRegistry::create(lists));
    EXPECT_EQ(logs.messages(), (std::vector<std::string>{
                                   "Finder tag registry API is unavailable: LSSharedFileListItemCopyProperty",
                                   "Could not create Finder tag registry ProjectsItems",
                                   "Could not create Finder tag registry ProjectsItems",
                               }));
}

TEST_F(FinderTagRegistryFollowTest, AMissingLibraryOrARefusedListGivesNoRegistry) {
    platform::sim::SimSharedFileLists missing(executor);
    missing.removeLibrary("");
    EXPECT_FALSE(ZelmarVekFinderTagRegistry::create(missing));
    EXPECT_EQ(logs.messages().front(), "Could not load Finder tag registry framework at "
                                       "/System/Library/Frameworks/CoreServices.framework/CoreServices: "
                                       "unknown loader error");
    lists.refuseLists(true);
    EXPECT_FALSE(ZelmarVekFinderTagRegistry::create(lists));
    lists.refuseLists(false);
    EXPECT_TRUE(ZelmarVekFinderTagRegistry::create(lists)) << "a refusal is the list's, not the functions'";
}

} // namespace
} // namespace zelmar
