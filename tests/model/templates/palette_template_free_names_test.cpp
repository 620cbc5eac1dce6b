#include "model/templates/palette_template_free_names.h"

#include "model/templates/palette_template.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zelmar {
namespace {

// Hands out names as an import does: each name handed out is taken from then on. Counts the
// questions asked.
struct Handout {
    std::set<std::string> taken;
    std::size_t questions = 0;
    PaletteTemplateFreeNames names{[this](const std::string& key) {
        ++questions;
        return taken.contains(key);
    }};

    std::string take(std::string_view name) {
        std::string given = names.uniqueName(name);
        taken.insert(PaletteTemplate::nameKey(given));
        return given;
    }
};

TEST(PaletteTemplateFreeNames, NamesHandedOutInTurnAreNumberedPastEveryEarlierOne) {
    Handout handout;
    handout.taken = {PaletteTemplate::nameKey("Travel 2")};
    const std::vector<std::string> given = {handout.take("Travel"), handout.take(" travel "), handout.take("TRAVEL"),
                                            handout.take(""),       handout.take("Palette"),  handout.take("Fresh")};
    EXPECT_EQ(given, (std::vector<std::string>{"Travel", "travel 3", "TRAVEL 4", "Palette", "Palette 2", "Fresh"}));
}

// However many share a name, each is found in a few questions: the thousandth "Work" is not checked
// against every earlier number again.
TEST(PaletteTemplateFreeNames, QuestionsGrowLinearlyWithTheNamesHandedOut) {
    constexpr std::size_t kNames = 400;
    Handout handout;
    for (std::size_t index = 0; index < kNames; ++index) {
        handout.take("Work");
    }
    EXPECT_TRUE(handout.taken.contains(PaletteTemplate::nameKey("Work " + std::to_string(kNames))));
    EXPECT_LE(handout.questions, 3 * kNames);
}

} // namespace
} // namespace zelmar
