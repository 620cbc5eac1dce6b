// What the Dock reservation coordinator is answered once the palettes it reads are gone, and that
// its hold on them asks the live ones until then.

#include "dock/reservation/reservation_sources.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelmar {
namespace {

// Any ID will do: the absent sources have no displays for a palette, and BusySources does not read
// the ID.
const Uuid kPalette = Uuid::random();

// A question and the check that its answer must pass; the text names the failed check in the
// test's output.
struct Answer {
    std::string question;
    std::function<bool(ReservationSources&)> holds;
};

TEST(ReservationSources, AbsentSourcesAskForNothingWantNoProtectionAndWaitForNoLayout) {
    const std::vector<Answer> answers = {
        {"no candidates", [](ReservationSources& s) { return s.candidates().empty(); }},
        {"no mask displays", [](ReservationSources& s) { return s.maskDisplayIDs(kPalette).empty(); }},
        {"no displays", [](ReservationSources& s) { return s.snapshots().empty(); }},
        {"no screenshot demand", [](ReservationSources& s) { return s.screenshotDemand() == std::optional(false); }},
        {"a ready first layout", [](ReservationSources& s) { return s.initialLayoutIsReady(); }},
        {"no live sizing", [](ReservationSources& s) { return s.liveSizingInstanceIDs().empty(); }},
        {"no editing", [](ReservationSources& s) { return s.editingInstanceIDs().empty(); }},
    };
    // The answers are chosen so that a caller can go on without palettes: lists are empty, the
    // layout counts as ready so that nothing waits for it, and the screenshot demand is a definite
    // false, not an unknown nullopt.
    AbsentReservationSources absent;
    for (const Answer& answer : answers) {
        EXPECT_TRUE(answer.holds(absent)) << answer.question;
    }
}

// Live sources whose every answer differs from the absent ones.
class BusySources final : public ReservationSources {
public:
    // One default element is enough, since the tests look at sizes and emptiness and not at the
    // candidate itself.
    std::vector<ReservationCandidate> candidates() override { return {ReservationCandidate{}}; }
    std::vector<platform::DisplayID> maskDisplayIDs(const Uuid&) override { return {1}; }
    std::vector<DisplaySnapshot> snapshots() override { return {DisplaySnapshot{}}; }
    std::optional<bool> screenshotDemand() override { return true; }
    // False here because the absent sources answer true; with equal answers the test below could
    // not tell which of the two had been asked.
    bool initialLayoutIsReady() override { return false; }
    std::set<PaletteInstanceID> liveSizingInstanceIDs() override { return {PaletteInstanceID{}}; }
    std::set<PaletteInstanceID> editingInstanceIDs() override { return {PaletteInstanceID{}}; }
};

TEST(ReservationSources, TheHoldAsksTheLiveSourcesAndTheAbsentOnesOnceTheyAreGone) {
    auto live = std::make_shared<BusySources>();
    // Built once and used both before and after the live sources go, so the choice between live
    // and absent has to be made at each use and not at construction.
    const HeldReservationSources held(live);
    EXPECT_EQ(held->candidates().size(), 1u);
    EXPECT_EQ(held->maskDisplayIDs(kPalette), std::vector<platform::DisplayID>{1});
    EXPECT_EQ(held->screenshotDemand(), std::optional(true));
    EXPECT_FALSE(held->initialLayoutIsReady());

    // This drops the last owner: the hold does not keep the sources alive, which is why the absent
    // answers follow.
    live.reset();
    EXPECT_TRUE(held->candidates().empty());
    EXPECT_TRUE(held->maskDisplayIDs(kPalette).empty());
    EXPECT_EQ(held->screenshotDemand(), std::optional(false)) << "a release gives the protection up";
    EXPECT_TRUE(held->initialLayoutIsReady());
    EXPECT_TRUE(held->editingInstanceIDs().empty());
}

} // namespace
} // namespace zelmar
