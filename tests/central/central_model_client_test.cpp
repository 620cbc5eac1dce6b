// What the central model is answered without a client, and when it asks the client it has.

#include "central/central_model_client.h"

#include "support/central/central_model_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace zelmar {
namespace {

using test_support::uuidNumber;

PaletteConfiguration newPaletteShowingMinimizedWindows() {
    PaletteConfiguration made = PaletteConfiguration::makeNew("New", uuidNumber(50));
    made.showsMinimizedWindows = true;
    made.minimizedWindowAnimation = MinimizedWindowAnimation::scale;
    return made;
}

struct AbsentAnswer {
    const char* question;
    std::function<bool(CentralModelClient&)> isNeutral;
};

TEST(AbsentCentralModelClient, NoEditorIsOpenAndANewPaletteKeepsTheSettingsItWasMadeWith) {
    const std::vector<AbsentAnswer> answers = {
        {"an open editor", [](CentralModelClient& c) { return !c.isPalettesEditorOpen(uuidNumber(1)); }},
        {"an animation for a new Dock palette",
         [](CentralModelClient& c) { return !c.minimizedWindowAnimationForNewPalette().has_value(); }},
        {"a prepared new palette",
         [](CentralModelClient& c) {
             const PaletteConfiguration made = newPaletteShowingMinimizedWindows();
             return c.prepareMinimizedWindowsForNewPalette(made) == made;
         }},
    };
    AbsentCentralModelClient absent;
    for (const AbsentAnswer& answer : answers) {
        EXPECT_TRUE(answer.isNeutral(absent)) << answer.question;
    }
}

// Counts every ask and answers unlike the absent client, so that a test can tell which answered.
class CountingClient final : public CentralModelClient {
public:
    bool isPalettesEditorOpen(const Uuid&) const override {
        ++asks;
        return true;
    }
    std::optional<MinimizedWindowAnimation> minimizedWindowAnimationForNewPalette() override {
        ++asks;
        return MinimizedWindowAnimation::noEffect;
    }
    PaletteConfiguration prepareMinimizedWindowsForNewPalette(PaletteConfiguration configuration) override {
        ++asks;
        configuration.showsMinimizedWindows = !configuration.showsMinimizedWindows;
        return configuration;
    }
    mutable int asks = 0;
};

TEST(CentralModelClientHold, AnswersWithTheClientWhileItLivesAndWithTheAbsentOneBeforeAndAfter) {
    CentralModelClientHold hold;
    EXPECT_FALSE(hold.get()->isPalettesEditorOpen(uuidNumber(1))) << "before a client is set";
    auto client = std::make_shared<CountingClient>();
    hold.set(client);
    EXPECT_TRUE(hold.get()->isPalettesEditorOpen(uuidNumber(1)));
    EXPECT_EQ(client->asks, 1);
    client.reset();
    EXPECT_FALSE(hold.get()->isPalettesEditorOpen(uuidNumber(1))) << "once it is gone";
}

using CentralModelClientTest = test_support::CentralModelTest;

// The program binds the client's targets after the model is made: the model asks nothing while it
// follows the store, the displays and the running applications, only when a palette is made.
TEST_F(CentralModelClientTest, TheModelAsksItsClientOnlyWhenAPaletteIsMade) {
    const auto counting = std::make_shared<CountingClient>();
    client = counting;
    store->setPalettes({palette(1, "Apps", recordOf(1))});
    makeModel();
    settle();
    attach({studio()});
    settle();
    EXPECT_EQ(counting->asks, 0);

    const PaletteConfiguration made = model->makeNewPalette("New", recordOf(2), PalettePreset::empty());
    EXPECT_EQ(counting->asks, 1);
    model->setClient({});
    const PaletteConfiguration unprepared = model->makeNewPalette("Unprepared", recordOf(2), PalettePreset::empty());
    ASSERT_TRUE(store->palette(made.id));
    EXPECT_NE(store->palette(made.id)->showsMinimizedWindows, unprepared.showsMinimizedWindows)
        << "as the client prepared it";
}

} // namespace
} // namespace zelmar
