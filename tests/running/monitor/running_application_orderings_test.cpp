#include "running/monitor/running_application_orderings.h"

#include "foundation/iso8601.h"
#include "foundation/text/text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zelmar {
namespace {

using ::testing::ElementsAre;
using Serial = RunningApplicationSerialNumber;

RunningApplicationDescriptor descriptor(std::string name, std::optional<std::string> bundle, std::int32_t pid,
                                        std::optional<Serial> serial = std::nullopt) {
    RunningApplicationDescriptor made;
    made.id = {std::move(bundle), pid, serial, std::nullopt};
    made.localizedName = std::move(name);
    return made;
}

std::vector<std::int32_t> pids(const std::vector<RunningApplicationDescriptor>& descriptors) {
    std::vector<std::int32_t> result;
    for (const auto& item : descriptors) {
        result.push_back(item.id.processIdentifier);
    }
    return result;
}

class RunningApplicationOrderings : public ::testing::Test {
protected:
    ScopedLocale locale_{"en_US"};
};

TEST_F(RunningApplicationOrderings, NameOrderComparesNamesLikeTheFinderThenBundleThenProcess) {
    std::vector<RunningApplicationDescriptor> list = {
        descriptor("App 10", "com.a", 1), descriptor("app 9", "com.a", 2),     descriptor("Beta", "com.b", 9),
        descriptor("Beta", "com.b", 3),   descriptor("Beta", std::nullopt, 7), descriptor("Beta", "com.a", 8),
    };
    stableSortBy(list, precedesInNameOrder);
    EXPECT_THAT(pids(list), ElementsAre(2, 1, 7, 8, 3, 9));
}

TEST_F(RunningApplicationOrderings, NameThenSerialOrderBreaksNameTiesBySerialNumber) {
    std::vector<RunningApplicationDescriptor> list = {
        descriptor("Mail", "com.mail", 5, Serial{2, 1}),
        descriptor("Mail", "com.mail", 6, Serial{1, 9}),
        descriptor("Mail", "com.mail", 7, Serial{1, 3}),
        descriptor("Calendar", "com.cal", 8, Serial{9, 9}),
    };
    stableSortBy(list, precedesInNameThenSerialOrder);
    EXPECT_THAT(pids(list), ElementsAre(8, 7, 6, 5));
}

TEST_F(RunningApplicationOrderings, SerialComparison) {
    struct Case {
        std::optional<Serial> a;
        std::int32_t pidA;
        std::optional<Serial> b;
        std::int32_t pidB;
        bool aFirst;
        bool bFirst;
    };
    const std::vector<Case> cases = {
        {Serial{1, 1}, 5, Serial{1, 1}, 6, true, false},          // equal serials: by process
        {std::nullopt, 9, std::nullopt, 4, false, true},          // both missing: by process
        {Serial{3, 2}, 1, Serial{3, 8}, 0, true, false},          // same high half: by low half
        {Serial{2, 9}, 1, Serial{3, 0}, 0, true, false},          // by high half
        {std::nullopt, 1, Serial{3, 1}, 0, true, false},          // missing counts as high half 0
        {std::nullopt, 1, Serial{0, 7}, 2, false, false},         // high half 0 on one side only: unordered
        {Serial{0xFFFFFFFF, 0}, 1, Serial{1, 0}, 2, false, true}, // high halves compare unsigned
    };
    for (const Case& test : cases) {
        const RunningApplicationIdentity a{"x", test.pidA, test.a, std::nullopt};
        const RunningApplicationIdentity b{"x", test.pidB, test.b, std::nullopt};
        EXPECT_EQ(precedesInSerialComparison(a, b), test.aFirst) << test.pidA << " vs " << test.pidB;
        EXPECT_EQ(precedesInSerialComparison(b, a), test.bFirst) << test.pidB << " vs " << test.pidA;
    }
}

TEST_F(RunningApplicationOrderings, SerialOrderKeepsUnorderedElementsInInputOrder) {
    auto reconciled = [](std::int32_t pid, std::optional<Serial> serial) {
        return ReconciledApplication{{"x", pid, serial, std::nullopt}, std::nullopt, std::nullopt};
    };
    std::vector<ReconciledApplication> list = {reconciled(5, std::nullopt), reconciled(2, Serial{0, 7}),
                                               reconciled(3, Serial{3, 1}), reconciled(1, std::nullopt)};
    stableSortBy(list, precedesInSerialOrder);
    std::vector<std::int32_t> order;
    for (const auto& item : list) {
        order.push_back(item.identity.processIdentifier);
    }
    // 5 and 2 are not ordered either way and stay as given; 1 sorts before 5 by process.
    EXPECT_THAT(order, ElementsAre(1, 5, 2, 3));
}

TEST_F(RunningApplicationOrderings, StableSortHandlesEveryLengthAndKeepsTies) {
    for (std::size_t length = 0; length < 12; ++length) {
        std::vector<std::pair<int, std::size_t>> values;
        for (std::size_t index = 0; index < length; ++index) {
            values.emplace_back(static_cast<int>((length - index) % 3), index);
        }
        stableSortBy(values, [](const auto& a, const auto& b) { return a.first < b.first; });
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << length;
    }
}

TEST_F(RunningApplicationOrderings, LaunchDateOrderPutsMissingDatesLast) {
    auto metadata = [](std::int32_t pid, std::optional<double> seconds) {
        ApplicationMetadata made;
        made.processIdentifier = pid;
        if (seconds) {
            made.launchDate = dateFromSecondsSinceReferenceDate(*seconds);
        }
        return made;
    };
    std::vector<ApplicationMetadata> list = {metadata(4, std::nullopt), metadata(9, 20), metadata(2, std::nullopt),
                                             metadata(7, 10), metadata(3, 20)};
    stableSortBy(list, precedesInLaunchDateOrder);
    std::vector<std::int32_t> order;
    for (const auto& item : list) {
        order.push_back(item.processIdentifier);
    }
    EXPECT_THAT(order, ElementsAre(7, 3, 9, 2, 4));
}

} // namespace
} // namespace zelmar
