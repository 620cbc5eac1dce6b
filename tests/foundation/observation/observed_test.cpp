/*
 * Checks when an Observed value notifies, what it stores and when its revision moves, for each way
 * of assigning to it. Most tests arm a one-off tracking on a property, make one assignment and
 * compare the number of notifications with the expected one. Assigning and notifying are separate
 * matters here: an equal value is stored without a notification, and a handler runs before the new
 * value is in place. That order matters to handlers that read the property or store into it
 * themselves.
 */
#include "foundation/observation/observation_tracking.h"
#include "foundation/observation/observed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Counts how often a tracking armed on `property` fires for one assignment.
template <class T, class Assign> int notificationsFor(Observed<T>& property, Assign&& assign) {
    int fired = 0;
    // The handle is local, so the tracking ends with this call. Repeated calls on one property
    // therefore count separately, while the value assigned by one call is the starting value of
    // the next.
    ObservationHandle handle = withObservationTracking([&] { property.get(); }, [&] { ++fired; });
    assign(property);
    return fired;
}

// One assignment over a stored value, and whether it should notify; the name labels a failure.
struct DoubleCase {
    const char* name;
    double stored;
    double assigned;
    bool notifies;
};

TEST(Observed, SetNotifiesOnlyWhenTheDoubleDiffers) {
    const DoubleCase cases[] = {
        {"equal", 1.5, 1.5, false},
        {"different", 1.5, 2.5, true},
        {"signed zeros are equal", 0.0, -0.0, false},
        {"NaN replaced by NaN", nan, nan, true},
        {"number replaced by NaN", 1.0, nan, true},
        {"NaN replaced by number", nan, 1.0, true},
    };
    for (const DoubleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Observed<double> property{c.stored};
        EXPECT_EQ(notificationsFor(property, [&](auto& p) { p.set(c.assigned); }), c.notifies ? 1 : 0);
        // The value is stored even when nothing is notified: 0.0 and -0.0 compare equal, yet the
        // sign bit must be set after assigning -0.0.
        EXPECT_EQ(std::signbit(property.get()), std::signbit(c.assigned));
    }
}

struct Insets {
    double top = 0;
    double left = 0;
    // Compares member by member, so a NaN in either field makes two otherwise identical values
    // unequal.
    bool operator==(const Insets&) const = default;
};

TEST(Observed, NaNInsideAggregatesAndContainersAlwaysDiffers) {
    Observed<Insets> insets{Insets{nan, 1}};
    EXPECT_EQ(notificationsFor(insets, [](auto& p) { p.set(Insets{nan, 1}); }), 1);

    Observed<std::optional<double>> optional{nan};
    EXPECT_EQ(notificationsFor(optional, [](auto& p) { p.set(nan); }), 1);
    // The optional still holds NaN here, so emptying it is a change. The next call assigns nullopt
    // over nullopt, which is equal and stays silent.
    EXPECT_EQ(notificationsFor(optional, [](auto& p) { p.set(std::nullopt); }), 1);
    EXPECT_EQ(notificationsFor(optional, [](auto& p) { p.set(std::nullopt); }), 0);

    Observed<std::vector<double>> list{std::vector<double>{1, nan}};
    EXPECT_EQ(notificationsFor(list, [](auto& p) { p.set({1, nan}); }), 1);
    // Replaces the NaN by 2. From then on the list equals itself, and assigning {1, 2} again gives
    // no notification.
    EXPECT_EQ(notificationsFor(list, [](auto& p) { p.set({1, 2}); }), 1);
    EXPECT_EQ(notificationsFor(list, [](auto& p) { p.set({1, 2}); }), 0);
}

// Equality that ignores `revision`: an assignment equal by this rule is stored without notifying.
struct Labelled {
    std::string label;
    int revision = 0;
    bool operator==(const Labelled& other) const { return label == other.label; }
};

TEST(Observed, UsesTheTypesOwnEqualityAndStoresEqualValuesSilently) {
    Observed<Labelled> property{Labelled{"a", 1}};
    EXPECT_EQ(notificationsFor(property, [](auto& p) { p.set(Labelled{"a", 2}); }), 0);
    // The labels match, so nothing was notified, but the new revision 2 has replaced the 1.
    EXPECT_EQ(property.get().revision, 2);
    EXPECT_EQ(notificationsFor(property, [](auto& p) { p.set(Labelled{"b", 2}); }), 1);
    EXPECT_EQ(property.get().label, "b");
}

TEST(Observed, PointersCompareByIdentity) {
    auto first = std::make_shared<int>(7);
    auto twin = std::make_shared<int>(7);
    Observed<std::shared_ptr<int>> property{first};
    EXPECT_EQ(notificationsFor(property, [&](auto& p) { p.set(first); }), 0);
    // Both pointers lead to a 7, but to different objects, so the contents do not make them equal.
    EXPECT_EQ(notificationsFor(property, [&](auto& p) { p.set(twin); }), 1);
}

TEST(Observed, AlwaysNotifyAndSilentAssignments) {
    Observed<int> counter{3};
    EXPECT_EQ(notificationsFor(counter, [](auto& p) { p.setAlwaysNotify(3); }), 1);
    EXPECT_EQ(notificationsFor(counter, [](auto& p) { p.setSilently(4); }), 0);
    EXPECT_EQ(counter.get(), 4);
}

TEST(Observed, ModifyNotifiesOnlyWhenTheEditChangesTheValue) {
    Observed<std::vector<int>> list{std::vector<int>{1, 2}};
    // Writes the 1 that is already there. The result of the edit counts, not the fact that the
    // value was touched.
    EXPECT_EQ(notificationsFor(list, [](auto& p) { p.modify([](std::vector<int>& v) { v[0] = 1; }); }), 0);
    std::vector<int> seenByHandler;
    ObservationHandle handle = withObservationTracking([&] { list.get(); }, [&] { seenByHandler = list.get(); });
    list.modify([](std::vector<int>& v) { v.push_back(3); });
    // The handler ran before the edited list was stored, so it read two elements and not three.
    EXPECT_EQ(seenByHandler, (std::vector<int>{1, 2}));
    EXPECT_EQ(list.get(), (std::vector<int>{1, 2, 3}));
}

TEST(Observed, AnEditInPlaceNotifiesFirstAndAppliesToWhatAHandlerStored) {
    Observed<std::vector<int>> list{std::vector<int>{1, 2}};
    // Remembers the address of the elements. The edit below overwrites one element without
    // changing the size, so the address can change only if the vector itself is replaced.
    const int* stored = list.get().data();
    std::vector<int> seenByHandler;
    ObservationHandle handle = withObservationTracking([&] { list.get(); }, [&] { seenByHandler = list.get(); });
    list.editInPlace([](std::vector<int>& v) { v[1] = 5; });
    EXPECT_EQ(seenByHandler, (std::vector<int>{1, 2})) << "the handler reads the old value";
    EXPECT_EQ(list.get(), (std::vector<int>{1, 5}));
    EXPECT_EQ(list.get().data(), stored) << "edited where it is stored, not copied";
    // An empty edit still notifies: the notification goes out before the edit runs, when it is not
    // yet known whether anything will change.
    EXPECT_EQ(notificationsFor(list, [](auto& p) { p.editInPlace([](std::vector<int>&) {}); }), 1);

    ObservationHandle storing = withObservationTracking([&] { list.get(); },
                                                        [&] {
                                                            // Stores from inside the notification. The edit that
                                                            // follows must work on this list, giving {7, 8, 9,
                                                            // 10}, and not on the {1, 5} that was there when
                                                            // editInPlace was called.
                                                            list.setSilently(std::vector<int>{7, 8, 9});
                                                        });
    list.editInPlace([](std::vector<int>& v) { v.push_back(10); });
    EXPECT_EQ(list.get(), (std::vector<int>{7, 8, 9, 10}));
}

TEST(Observed, TheRevisionCountsEveryValueStoredAndNothingElse) {
    Observed<int> property{1};
    // Returns how far the revision moved during one operation, so the cases do not depend on the
    // count that earlier ones left behind.
    const auto stores = [&](auto assign) {
        const std::uint64_t before = property.revision();
        assign(property);
        return property.revision() - before;
    };
    EXPECT_EQ(stores([](auto& p) { static_cast<void>(p.get()); }), 0u);
    EXPECT_EQ(stores([](auto& p) { p.set(1); }), 1u); // an equal value is stored too
    EXPECT_EQ(stores([](auto& p) { p.set(2); }), 1u);
    EXPECT_EQ(stores([](auto& p) { p.setAlwaysNotify(2); }), 1u);
    // Silent towards observers, but still counted, so the revision shows stores that no
    // notification announces.
    EXPECT_EQ(stores([](auto& p) { p.setSilently(3); }), 1u);
    EXPECT_EQ(stores([](auto& p) { p.modify([](int& value) { ++value; }); }), 1u);
    EXPECT_EQ(stores([](auto& p) { p.editInPlace([](int& value) { ++value; }); }), 1u);
}

TEST(Observed, HoldsMoveOnlyValues) {
    Observed<std::unique_ptr<int>> property;
    auto value = std::make_unique<int>(5);
    int* raw = value.get();
    EXPECT_EQ(notificationsFor(property, [&](auto& p) { p.set(std::move(value)); }), 1);
    // The same address shows that the object itself was moved in, through both the helper and the
    // comparison with the empty pointer stored before.
    EXPECT_EQ(property.get().get(), raw);
}

} // namespace
} // namespace zelmar
