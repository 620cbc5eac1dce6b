/*
 * Checks the path of a log line from a Logger through the level test and the formatting to the
 * installed sink. A LogCapture installs its own sink for as long as it lives and then puts the
 * previous one back, which lets each test read what its calls produced. The sink is shared by the
 * whole process, so captures have to nest, and lines from several threads meet in one of them. The
 * rest covers the level of the stderr sink and the table of loggers.
 */
#include "foundation/logging/logger.h"

#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/logging/loggers.h"

namespace zelmar {
namespace {

using ::testing::ElementsAre;

// Counts how often a line's arguments are turned into text.
struct CountingDescription {
    // Points at a counter in the test, so that copies of the argument add to the same count and
    // the const description() can still change it.
    int* calls;
    std::string description() const {
        ++*calls;
        return "counted";
    }
};

TEST(Logger, CapturesLevelSubsystemCategoryAndMessageInOrder) {
    LogCapture capture;
    Loggers::storage.error("Could not decode %{public}s at %{public}s: %{public}@", "palettes", "/tmp/p.plist",
                           Error::cocoa(CocoaError::coderReadCorrupt, "Corrupt."));
    // log() without a level writes at notice, as the second expected entry shows.
    Loggers::dockTile.log("Tile ready after %{public}ld ms", 12L);
    Loggers::iconSizing.info("arrival=%{public}f %{public}s", 0.5, "editor");
    Loggers::tamberlinMaterial.debug("debug line");
    Loggers::app.fault("broken invariant %{public}d", 3);
    Loggers::windows.notice("notice line");

    // Entries from different loggers share one list in call order; the last two checks read the
    // same capture by category and as complete lines.
    EXPECT_THAT(
        capture.entries(),
        ElementsAre(LogEntry{LogLevel::error, "co.orvento.Zelmar", "storage",
                             "Could not decode palettes at /tmp/p.plist: Error Domain=NSCocoaErrorDomain Code=4864 "
                             "\"Corrupt.\" UserInfo={}"},
                    LogEntry{LogLevel::notice, "co.orvento.ZelmarVek.ZelmarDockTileService", "DockTile",
                             "Tile ready after 12 ms"},
                    LogEntry{LogLevel::info, "co.orvento.Zelmar", "icon-sizing", "arrival=0.500000 editor"},
                    LogEntry{LogLevel::debug, "Tamberlin", "Material", "debug line"},
                    LogEntry{LogLevel::fault, "co.orvento.Zelmar", "app", "broken invariant 3"},
                    LogEntry{LogLevel::notice, "co.orvento.Zelmar", "windows", "notice line"}));
    EXPECT_THAT(capture.messages("app"), ElementsAre("broken invariant 3"));
    EXPECT_EQ(capture.lines().back(), "notice [co.orvento.Zelmar:windows] notice line");
}

TEST(Logger, FiltersBelowTheMinimumLevelWithoutFormatting) {
    // The sink starts at notice, so debug and info lines are below it.
    LogCapture capture(LogLevel::notice);
    int descriptions = 0;
    const CountingDescription argument{&descriptions};
    Loggers::items.debug("%{public}@", argument);
    Loggers::items.info("%{public}@", argument);
    // A dropped line must not cost the conversion of its arguments, which matters for log calls on
    // busy paths.
    EXPECT_EQ(descriptions, 0);
    EXPECT_FALSE(Loggers::items.isEnabled(LogLevel::info));
    EXPECT_TRUE(Loggers::items.isEnabled(LogLevel::notice));

    Loggers::items.error("%{public}@", argument);
    EXPECT_EQ(descriptions, 1);
    // Lowering the level takes effect on the next call, with no need to install the sink again.
    capture.sink().setMinimumLevel(LogLevel::debug);
    Loggers::items.debug("now %{public}s", "kept");
    EXPECT_THAT(capture.messages(), ElementsAre("counted", "now kept"));
}

// Loggers tell a dropped line by the installed sink's level alone: the level of a sink set aside
// counts again, as changed meanwhile, when it is put back.
TEST(Logger, EnablementFollowsTheInstalledSinksLevel) {
    LogCapture outer(LogLevel::error);
    {
        LogCapture inner(LogLevel::debug);
        EXPECT_TRUE(Loggers::items.isEnabled(LogLevel::debug));
        // The outer sink is set aside at this point, so its new level must not affect the loggers
        // until the inner capture ends.
        outer.sink().setMinimumLevel(LogLevel::info);
        EXPECT_TRUE(Loggers::items.isEnabled(LogLevel::debug));
        // Raising the level of the installed sink shuts out even errors, whatever the outer sink
        // would accept.
        inner.sink().setMinimumLevel(LogLevel::fault);
        EXPECT_FALSE(Loggers::items.isEnabled(LogLevel::error));
        Loggers::items.error("dropped");
        EXPECT_TRUE(inner.messages().empty());
    }
    // With the outer sink back, its level is the info set while it was away, not the error it was
    // created with.
    EXPECT_FALSE(Loggers::items.isEnabled(LogLevel::debug));
    EXPECT_TRUE(Loggers::items.isEnabled(LogLevel::info));
    Loggers::items.info("kept");
    EXPECT_THAT(outer.messages(), ElementsAre("kept"));
}

TEST(Logger, RuntimeFormatsAndPreparedMessagesReachTheSink) {
    LogCapture capture;
    Loggers::dock.log(LogLevel::error, RuntimeLogFormat("%{public}d of %{public}d"), 1);
    // The message is already finished text, so the percent sign is kept as it is and not read as a
    // specifier.
    Loggers::dock.writeMessage(LogLevel::info, "100% prepared");
    EXPECT_THAT(capture.messages(), ElementsAre("1 of <bad format>", "100% prepared"));
}

TEST(Logger, CaptureRestoresThePreviousSink) {
    const std::shared_ptr<LogSink> original = logSink();
    {
        LogCapture outer;
        {
            LogCapture inner;
            Loggers::display.error("inner");
            EXPECT_THAT(inner.messages(), ElementsAre("inner"));
        }
        Loggers::display.error("outer");
        EXPECT_THAT(outer.messages(), ElementsAre("outer"));
    }
    // Compares the pointers: the very same sink object has to return, not an equal one.
    EXPECT_EQ(logSink(), original);
}

TEST(Logger, ConcurrentWritersLoseNoLine) {
    // Installed before the writers start and destroyed after they are joined, so all their lines
    // go to this capture.
    LogCapture capture;
    constexpr int threads = 4;
    constexpr int linesPerThread = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value, since the loop goes on changing t while the
        // writers run.
        writers.emplace_back([t] {
            for (int i = 0; i < linesPerThread; ++i) {
                Loggers::coordination.error("writer %{public}d line %{public}d", t, i);
            }
        });
    }
    // All writers have to finish before the messages are read, or the count could be taken too
    // early.
    for (auto& writer : writers) {
        writer.join();
    }
    const std::vector<std::string> messages = capture.messages();
    EXPECT_EQ(messages.size(), static_cast<std::size_t>(threads * linesPerThread));
    // Each pair of writer and line number gives a different text, so 800 distinct messages show
    // that none was repeated or mixed up in place of another.
    EXPECT_EQ(std::set<std::string>(messages.begin(), messages.end()).size(), messages.size());
}

TEST(LogSink, StderrLevelComesFromTheEnvironment) {
    ::setenv("ZELMAR_LOG_LEVEL", "debug", 1);
    // A new sink is built for each check, so that each one reflects the value the variable has
    // just been given.
    EXPECT_EQ(StderrLogSink().minimumLevel(), LogLevel::debug);
    ::setenv("ZELMAR_LOG_LEVEL", "loud", 1);
    // An unknown level name falls back to info, the same level as with the variable unset.
    EXPECT_EQ(StderrLogSink().minimumLevel(), LogLevel::info);
    ::unsetenv("ZELMAR_LOG_LEVEL");
    EXPECT_EQ(StderrLogSink().minimumLevel(), LogLevel::info);
    EXPECT_FALSE(StderrLogSink().accepts(LogLevel::debug));
}

TEST(Loggers, TableNamesEachSubsystemAndCategoryOnce) {
    std::set<std::pair<std::string_view, std::string_view>> pairs;
    for (const Logger& logger : Loggers::all) {
        pairs.emplace(logger.subsystem(), logger.category());
    }
    // The set merges equal pairs, so a duplicate in the table would make it smaller than the
    // table.
    EXPECT_EQ(pairs.size(), Loggers::all.size());
    EXPECT_EQ(Loggers::iconSizing.category(), "icon-sizing");
    EXPECT_EQ(Loggers::dockTile.subsystem(), "co.orvento.ZelmarVek.ZelmarDockTileService");
    EXPECT_EQ(Loggers::dockTile.category(), "DockTile");
    EXPECT_EQ(Loggers::solvaneCapture.subsystem(), "com.tormel.Solvane");
    EXPECT_EQ(Loggers::tamberlinRefraction.subsystem(), "Tamberlin");
    EXPECT_EQ(Loggers::tamberlinRefraction.category(), "Refraction");
    EXPECT_EQ(Loggers::coordination.subsystem(), "co.orvento.Zelmar");
}

} // namespace
} // namespace zelmar
