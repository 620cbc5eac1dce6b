/*
 * Checks one-shot change tracking of Observed properties. withObservationTracking runs its first
 * function at once, records which properties it reads, and arms the second function to run at the
 * first change of any of them. The returned handle owns the tracking, so cancelling, replacing or
 * destroying it disarms the handler. Scopes nest through shared state: what an inner scope reads
 * also counts for the outer ones. The later tests let handlers set, re-arm, cancel and destroy
 * things in the middle of an assignment.
 */
#include "foundation/observation/observation_tracking.h"
#include "foundation/observation/observed.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelmar {
namespace {

// The properties and the list are fixture members, so they outlive the handles that tests hold as
// locals, and the handlers can write to the list as long as they are armed.
class ObservationTrackingTest : public ::testing::Test {
protected:
    // Arms a tracking that reads `properties` and appends `name` to `fired` when it fires.
    ObservationHandle track(const std::string& name, std::vector<Observed<int>*> properties) {
        // The pointers are only followed while the reads are recorded, which happens before this
        // returns, so a property may be destroyed afterwards.
        return withObservationTracking(
            [properties] {
                for (Observed<int>* property : properties)
                    property->get();
            },
            [this, name] { fired.push_back(name); });
    }

    Observed<int> a{0};
    Observed<int> b{0};
    Observed<int> c{0};
    // Holds the names in firing order, so one comparison checks both which handlers ran and in
    // what order.
    std::vector<std::string> fired;
};

TEST_F(ObservationTrackingTest, FiresOnceForTheFirstChangeOfAPropertyItRead) {
    // Reading a twice must not register it twice or make the handler run twice.
    ObservationHandle handle = track("ab", {&a, &b, &a});
    c.set(1);
    EXPECT_TRUE(fired.empty());
    // Assigning the value already held is no change, so the tracking stays armed.
    a.set(0);
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(handle.isActive());

    b.set(1);
    EXPECT_EQ(fired, std::vector<std::string>{"ab"});
    EXPECT_FALSE(handle.isActive());
    // The change of b used the tracking up for all its properties, so a no longer fires it either.
    a.set(2);
    b.set(2);
    EXPECT_EQ(fired.size(), 1u);

    // Hearing about further changes takes a new tracking, which may be stored in the same handle.
    handle = track("ab", {&a, &b});
    a.set(3);
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(ObservationTrackingTest, HandlerSeesTheOldValue) {
    std::vector<int> seen;
    // The handler runs before the new value is stored: during a.set(5) it reads 0, and 5 is
    // visible only once set() returns.
    ObservationHandle handle = withObservationTracking([&] { a.get(); }, [&] { seen.push_back(a.get()); });
    a.set(5);
    EXPECT_EQ(seen, std::vector<int>{0});
    EXPECT_EQ(a.get(), 5);
}

TEST_F(ObservationTrackingTest, ReturnsTheResultOfApply) {
    a.set(4);
    // When the first function returns a value, it comes back paired with the handle. The handle
    // has to be kept too, or the tracking would end at once.
    auto [value, handle] = withObservationTracking([&] { return a.get() * 10; }, [&] { fired.push_back("x"); });
    EXPECT_EQ(value, 40);
    a.set(5);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(ObservationTrackingTest, NothingReadMeansNothingArmed) {
    ObservationHandle handle = withObservationTracking([] {}, [&] { fired.push_back("x"); });
    // With no property to wait for, the tracking could never fire, so the handle is inactive from
    // the start.
    EXPECT_FALSE(handle.isActive());
}

TEST_F(ObservationTrackingTest, CancelledOrDroppedTrackingNeverFires) {
    ObservationHandle cancelled = track("cancelled", {&a});
    cancelled.cancel();
    { ObservationHandle dropped = track("dropped", {&a}); }
    ObservationHandle replaced = track("replaced", {&a});
    // Assigning over a handle disarms the tracking it held, so the change of a finds none of the
    // four armed; only the replacement on b fires.
    replaced = track("replacement", {&b});
    a.set(1);
    b.set(1);
    EXPECT_EQ(fired, std::vector<std::string>{"replacement"});
}

TEST_F(ObservationTrackingTest, TrackingsOnOnePropertyFireInArmingOrder) {
    ObservationHandle first = track("first", {&a});
    // Reads b before a, yet still fires second on a, because the order follows the arming and not
    // the position of the read.
    ObservationHandle second = track("second", {&b, &a});
    a.set(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "second"}));
}

TEST_F(ObservationTrackingTest, NestedReadsRegisterWithTheInnerAndTheOuterTracking) {
    struct Case {
        Observed<int>* changed;
        std::vector<std::string> expected;
    };
    // The inner scope reads only b, which therefore fires both; a belongs to the outer scope
    // alone, and c was not read at all.
    const Case cases[] = {
        {&a, {"outer"}},
        {&b, {"inner", "outer"}},
        {&c, {}},
    };
    for (const Case& testCase : cases) {
        fired.clear();
        ObservationHandle inner;
        ObservationHandle outer = withObservationTracking(
            [&] {
                a.get();
                inner = track("inner", {&b});
            },
            [&] { fired.push_back("outer"); });
        // Adding one makes sure the value really changes. The read happens outside any scope, so
        // it registers nothing. The inner tracking was armed first, when its own scope ended, and
        // so fires first.
        testCase.changed->set(testCase.changed->get() + 1);
        EXPECT_EQ(fired, testCase.expected);
    }
}

TEST_F(ObservationTrackingTest, ReadsAfterANestedScopeStillRecordOnce) {
    int outerFired = 0;
    ObservationHandle inner;
    ObservationHandle outer = withObservationTracking(
        [&] {
            // The outer scope meets a directly before and after the nested one and also through
            // it, and all these reads have to merge into one registration. The change of a then
            // fires it once, and the change of b finds it used up.
            a.get();
            inner = track("inner", {&a, &b});
            a.get();
            b.get();
        },
        [&] { ++outerFired; });
    a.set(1);
    b.set(1);
    EXPECT_EQ(outerFired, 1);
}

TEST_F(ObservationTrackingTest, ReadsFoldOutwardThroughEveryLevel) {
    ObservationHandle middle;
    ObservationHandle innermost;
    ObservationHandle outer = withObservationTracking(
        [&] {
            a.get();
            middle = withObservationTracking(
                [&] {
                    b.get();
                    // Only the innermost scope reads c, but the read passes outward level by
                    // level. Each scope arms as it ends, so the handlers run from the inside out.
                    innermost = track("innermost", {&c, &a});
                },
                [&] { fired.push_back("middle"); });
        },
        [&] { fired.push_back("outer"); });
    c.set(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"innermost", "middle", "outer"}));
}

TEST_F(ObservationTrackingTest, PropertyDestroyedInANestedScopeIsForgottenByAllOfThem) {
    auto doomed = std::make_unique<Observed<int>>(0);
    ObservationHandle inner;
    ObservationHandle outer = withObservationTracking(
        [&] {
            doomed->get();
            inner = withObservationTracking(
                [&] {
                    doomed->get();
                    b.get();
                    // Both scopes are still open and have recorded this property. Each must forget
                    // it before arming, or it would register with a destroyed object; the read of
                    // b remains and reaches both.
                    doomed.reset();
                },
                [&] { fired.push_back("inner"); });
        },
        [&] { fired.push_back("outer"); });
    b.set(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(ObservationTrackingTest, ThrowingApplyArmsNothingAndLeavesNoScopeBehind) {
    // The exception has to pass through to the caller, with the recorded read of a discarded.
    EXPECT_THROW(
        {
            ObservationHandle handle = withObservationTracking(
                [&] {
                    a.get();
                    throw std::runtime_error("apply failed");
                },
                [&] { fired.push_back("thrown"); });
        },
        std::runtime_error);
    // Had the failed scope stayed open, it could still be collecting these reads. The change of a
    // fires nothing, since only b is tracked now.
    ObservationHandle handle = track("after", {&b});
    a.set(1);
    b.set(1);
    EXPECT_EQ(fired, std::vector<std::string>{"after"});
}

TEST_F(ObservationTrackingTest, HandlerMaySetOtherTrackedProperties) {
    ObservationHandle onB = track("b", {&b});
    ObservationHandle onA = withObservationTracking([&] { a.get(); },
                                                    [&] {
                                                        fired.push_back("a");
                                                        b.set(7);
                                                        // This tracking was used up when its handler
                                                        // started, so assigning a again does not call the
                                                        // handler a second time.
                                                        a.set(100);
                                                    });
    // The order is: the handler for a runs, its b.set(7) fires the other tracking, its a.set(100)
    // stores 100, and only then does this assignment store 1.
    a.set(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(b.get(), 7);
    // The handler's own assignment ran inside the outer one, which stores last.
    EXPECT_EQ(a.get(), 1);
}

TEST_F(ObservationTrackingTest, HandlerReArmingInsideTheAssignmentWaitsForTheNextChange) {
    std::vector<int> seen;
    ObservationHandle handle;
    // A std::function lets the handler call the same function again by name. The variable has to
    // outlive the armed handler, which refers to it.
    std::function<void()> arm = [&] {
        handle = withObservationTracking([&] { a.get(); },
                                         [&] {
                                             seen.push_back(a.get());
                                             // Replaces the handle of the tracking that is firing,
                                             // while a.set() is still under way. The new tracking
                                             // must not fire for that same assignment, or the
                                             // handler would re-arm and run without end.
                                             arm();
                                         });
    };
    arm();
    a.set(1);
    EXPECT_EQ(seen, std::vector<int>{0});
    a.set(2);
    a.set(3);
    // Each handler sees the value before its assignment: 0 for set(1), 1 for set(2) and 2 for
    // set(3).
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(handle.isActive());
}

TEST_F(ObservationTrackingTest, HandlerMayDropItsOwnHandleAndOthers) {
    ObservationHandle self;
    ObservationHandle other;
    // The handler refers to both handles by reference, so the second one can be armed after it and
    // still be cancelled from inside.
    self = withObservationTracking([&] { a.get(); },
                                   [&] {
                                       self.cancel();
                                       // The other tracking is next in line for this same change,
                                       // so cancelling it now must still keep it from firing,
                                       // while the one armed after it goes on to fire.
                                       other.cancel();
                                       fired.push_back("self");
                                   });
    other = track("other", {&a});
    ObservationHandle later = track("later", {&a});
    a.set(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"self", "later"}));
    EXPECT_EQ(a.get(), 1);
}

TEST_F(ObservationTrackingTest, PropertyDestroyedWhileTrackedLeavesTheRestWorking) {
    auto doomed = std::make_unique<Observed<int>>(0);
    ObservationHandle handle = track("both", {doomed.get(), &a});
    doomed.reset();
    // The tracking remains armed through a, the property that is left.
    EXPECT_TRUE(handle.isActive());
    a.set(1);
    EXPECT_EQ(fired, std::vector<std::string>{"both"});

    auto survivor = std::make_unique<Observed<int>>(0);
    ObservationHandle cancelled = track("cancelled", {survivor.get()});
    // The opposite order: the tracking goes first, so the property must hold nothing of it when it
    // is set and then destroyed.
    cancelled.cancel();
    survivor->set(1);
    survivor.reset();
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(ObservationTrackingTest, PropertyDestroyedDuringApplyIsNotTracked) {
    ObservationHandle handle = withObservationTracking(
        [&] {
            // Destroyed before the first function returns, so nothing is left to arm and the
            // handle is inactive.
            Observed<int> temporary{1};
            temporary.get();
        },
        [&] { fired.push_back("never"); });
    EXPECT_FALSE(handle.isActive());
}

// Keeps two properties in one allocation, so that destroying the owner takes both away at once.
struct Owner {
    Observed<int> value{0};
    Observed<int> other{0};
};

TEST_F(ObservationTrackingTest, HandlerMayDestroyTheOwnerOfThePropertyBeingSet) {
    auto owner = std::make_unique<Owner>();
    ObservationHandle first = withObservationTracking([&] { owner->value.get(); },
                                                      [&] {
                                                          fired.push_back("first");
                                                          // Destroys the property whose set() is still
                                                          // running. After the handler returns, set() must not
                                                          // touch its own object, neither to store the value
                                                          // nor to go on to further trackings.
                                                          owner.reset();
                                                      });
    ObservationHandle second = withObservationTracking(
        [&] {
            // Tracks both properties of the owner, so destroying it leaves this tracking with
            // nothing that could fire it.
            owner->value.get();
            owner->other.get();
        },
        [&] { fired.push_back("second"); });
    owner->value.set(1);
    EXPECT_EQ(owner, nullptr);
    // The interrupted assignment ended there: the second tracking was not told about it.
    EXPECT_EQ(fired, std::vector<std::string>{"first"});
}

TEST_F(ObservationTrackingTest, ReadsWithoutTrackingAreNoDependencyEvenOfATrackingNestedInside) {
    ObservationHandle inner;
    ObservationHandle outer = withObservationTracking(
        [&] {
            a.get();
            const int read = withoutObservationTracking([&] {
                // The inner tracking works normally on c, but the untracked scope around it stops
                // that read from passing on to the outer one.
                inner = withObservationTracking([&] { c.get(); }, [&] { fired.push_back("inner"); });
                return b.get();
            });
            EXPECT_EQ(read, 0);
        },
        [&] { fired.push_back("outer"); });
    // Changing b fires nothing and changing c fires only the inner tracking. The outer one still
    // waits for a, which it read before the untracked part.
    b.set(1);
    c.set(1);
    EXPECT_EQ(fired, std::vector<std::string>{"inner"});
    a.set(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"inner", "outer"}));
}

} // namespace
} // namespace zelmar
