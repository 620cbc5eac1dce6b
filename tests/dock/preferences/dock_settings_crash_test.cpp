#include "dock/preferences/dock_settings_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace zelmar {
namespace {

// Generated runs of the program over the simulated Dock: settings passes and changes of the
// user's own (also while the program hides the Dock), with the program killed after every step
// and started again. After the last start and a quit, the Dock's domain must hold what the user
// would have had without the program. Kills keep every write that reached the defaults, or, as
// a power loss, only what was flushed.
//
// The user's changes never take a value that the program itself writes (true for the two hiding
// keys, 0.2 or 0.4 for the delay): such a change cannot be told from the program's own value.
class DockSettingsCrashTest : public DockSettingsTest {
public:
    using Values = std::map<std::string, std::optional<PlistValue>>;

    static std::optional<PlistValue> pick(std::mt19937& random, const std::vector<std::optional<PlistValue>>& pool) {
        return pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)];
    }

    std::string describe(const Values& values) {
        std::ostringstream text;
        for (const auto& [key, value] : values) {
            text << key << "=" << (value ? describeStoredObject(*value) : "absent") << " ";
        }
        return text.str();
    }
};

TEST_F(DockSettingsCrashTest, TheUsersDockComesBackAfterAKillAtEveryStep) {
    const std::vector<std::string> keys{"autohide", "no-bouncing", "autohide-delay"};
    const std::map<std::string, std::vector<std::optional<PlistValue>>> originals{
        {"autohide", {std::nullopt, PlistValue(false), PlistValue(true)}},
        {"no-bouncing", {std::nullopt, PlistValue(false), PlistValue(true)}},
        {"autohide-delay", {std::nullopt, PlistValue(0.0), PlistValue(0.2), PlistValue(1.5)}},
    };
    const std::map<std::string, std::vector<std::optional<PlistValue>>> changes{
        {"autohide", {std::nullopt, PlistValue(false)}},
        {"no-bouncing", {std::nullopt, PlistValue(false)}},
        {"autohide-delay", {std::nullopt, PlistValue(0.7), PlistValue(3.0)}},
    };
    const std::vector<std::optional<double>> delays{std::nullopt, 0.2, 0.4};
    constexpr int kSequences = 200;
    std::mt19937 random(20261228);
    for (int sequence = 0; sequence < kSequences; ++sequence) {
        std::ostringstream steps;
        crash();
        defaults = std::make_shared<FlushedDefaults>();
        Values user;
        for (const std::string& key : keys) {
            user[key] = pick(random, originals.at(key));
            userSets(key, user[key]);
        }
        steps << "start " << describe(user);
        launch();
        const int count = std::uniform_int_distribution<int>(1, 8)(random);
        for (int step = 0; step < count; ++step) {
            if (std::bernoulli_distribution(0.35)(random)) {
                const std::string& key = keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(random)];
                user[key] = pick(random, changes.at(key));
                userSets(key, user[key]);
                steps << "| user " << key << "=" << (user[key] ? describeStoredObject(*user[key]) : "absent");
            } else {
                const bool hide = std::bernoulli_distribution(0.7)(random);
                const std::optional<double> delay =
                    delays[std::uniform_int_distribution<std::size_t>(0, delays.size() - 1)(random)];
                (void)apply(hide, delay);
                steps << "| apply hide=" << hide << " delay=" << delay.value_or(-1);
            }
            const bool powerLoss = std::bernoulli_distribution(0.5)(random);
            crash();
            if (powerLoss) {
                defaults->losePower();
            }
            steps << (powerLoss ? " | power loss" : " | kill");
            launch();
            clock.advance(std::chrono::seconds(1));
            executor.runUntilIdle();
        }
        EXPECT_TRUE(quit());
        Values dock;
        for (const std::string& key : keys) {
            dock[key] = dockValue(key);
        }
        ASSERT_EQ(describe(dock), describe(user)) << "sequence " << sequence << ": " << steps.str();
    }
}

} // namespace
} // namespace zelmar
