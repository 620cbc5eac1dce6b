/*
 * Checks that ShortcutState's setters wake observers of the matching getter only when the assigned
 * value differs from the held one. ChangeCount tracks one getter and counts its changes.
 */
#include "central/shortcut_state.h"

#include "foundation/observation/observation_tracking.h"

#include "support/uuids.h"

#include <gtest/gtest.h>

#include <functional>

namespace zelmar {
namespace {

using test_support::uuidNumber;

// Counts the changes of what `read` reads, re-arming after each one.
struct ChangeCount {
    // The callback captures this, so an armed counter has to stay at one address.
    explicit ChangeCount(std::function<void()> read) : read(std::move(read)) { arm(); }
    void arm() {
        handle = withObservationTracking(read, [this] {
            ++count;
            arm();
        });
    }
    std::function<void()> read;
    ObservationHandle handle;
    int count = 0;
};

TEST(ShortcutStateTest, EqualAssignmentsAreSilentAndNothingDiffersFromEmpty) {
    ShortcutState state;
    ChangeCount library([&] { state.shortcutLibrary(); });
    state.setShortcutLibrary(std::vector<ShortcutReference>{});
    state.setShortcutLibrary(std::vector<ShortcutReference>{});
    // From no library to an empty one is change 1, the repeat is silent, and back to none is
    // change 2.
    state.setShortcutLibrary(std::nullopt);
    EXPECT_EQ(library.count, 2);

    ChangeCount picker([&] { state.shortcutPickerRequest(); });
    const ShortcutPickerRequest request{uuidNumber(1), {uuidNumber(2), uuidNumber(3)}, std::nullopt};
    state.setShortcutPickerRequest(request);
    state.setShortcutPickerRequest(request);
    EXPECT_EQ(picker.count, 1);

    ChangeCount running([&] { state.runningShortcutIDs(); });
    state.setRunningShortcutIDs({"a"});
    state.setRunningShortcutIDs({"a"});
    // Clearing counts like any other change: {} to {"a"} to {} gives 2.
    state.setRunningShortcutIDs({});
    EXPECT_EQ(running.count, 2);
}

} // namespace
} // namespace zelmar
