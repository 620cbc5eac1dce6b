#include "app/font_database_preload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>

namespace zelmar::app {
namespace {

// The work holds until the test lets it go, so that it is still running when the preload is
// finished (the start's end) or destroyed (a start that failed half-way): either must wait for it.
TEST(FontDatabasePreload, EndingItWaitsForTheWorkOnItsOwnThread) {
    enum class End { finish, destroy };
    for (const End end : {End::finish, End::destroy}) {
        SCOPED_TRACE(end == End::finish ? "finished" : "destroyed");
        std::promise<void> started;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<std::thread::id> ranOn;
        std::atomic<bool> done = false;
        std::optional<FontDatabasePreload> preload;
        preload.emplace([] {},
                        [&] {
                            started.set_value();
                            released.wait();
                            ranOn = std::this_thread::get_id();
                            done = true;
                        });
        started.get_future().wait();
        release.set_value();
        if (end == End::finish) {
            preload->finish();
        } else {
            preload.reset();
        }
        EXPECT_TRUE(done);
        EXPECT_NE(ranOn.load(), std::this_thread::get_id());
    }
}

// The fonts are chosen before the database is filled, and the main thread waits for the choice
// only: the fill goes on behind it.
TEST(FontDatabasePreload, WaitingForTheChoiceLeavesTheFillRunning) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> chosen = false;
    std::atomic<bool> chosenBeforeFill = false;
    std::atomic<bool> filled = false;
    FontDatabasePreload preload([&] { chosen = true; },
                                [&] {
                                    chosenBeforeFill = chosen.load();
                                    released.wait();
                                    filled = true;
                                });

    preload.waitUntilChosen();
    EXPECT_TRUE(chosen);
    EXPECT_FALSE(filled);
    release.set_value();
    preload.finish();
    EXPECT_TRUE(chosenBeforeFill);
    EXPECT_TRUE(filled);
    // Once the work is done, waiting returns at once.
    preload.waitUntilChosen();
}

// The choice is kept in the program's cache folder, where its simulated Macs are too; without a
// folder the environment names, it is not kept.
TEST(FontDatabasePreload, KeepsTheChoiceInTheProgramsCacheFolder) {
    struct Case {
        const char* cacheHome;
        const char* home;
        std::filesystem::path kept;
    };
    const Case cases[] = {
        {"/cache", "/home/user", "/cache/zelmarvek/drawn-fonts"},
        {"cache", "/home/user", "/home/user/.cache/zelmarvek/drawn-fonts"},
        {nullptr, "/home/user", "/home/user/.cache/zelmarvek/drawn-fonts"},
        {nullptr, "home", ""},
        {nullptr, nullptr, ""},
    };
    const auto value = [](const char* name) -> std::optional<std::string> {
        const char* found = std::getenv(name);
        return found ? std::optional<std::string>(found) : std::nullopt;
    };
    const auto set = [](const char* name, const std::optional<std::string>& to) {
        if (to) {
            ::setenv(name, to->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    };
    const std::optional<std::string> cacheHomeBefore = value("XDG_CACHE_HOME");
    const std::optional<std::string> homeBefore = value("HOME");
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.cacheHome ? test.cacheHome : "no cache home") + ", " +
                     (test.home ? test.home : "no home"));
        set("XDG_CACHE_HOME", test.cacheHome ? std::optional<std::string>(test.cacheHome) : std::nullopt);
        set("HOME", test.home ? std::optional<std::string>(test.home) : std::nullopt);
        EXPECT_EQ(FontDatabasePreload::keptChoiceFile(), test.kept);
    }
    set("XDG_CACHE_HOME", cacheHomeBefore);
    set("HOME", homeBefore);
}

} // namespace
} // namespace zelmar::app
