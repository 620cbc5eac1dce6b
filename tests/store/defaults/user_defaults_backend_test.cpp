/*
 * Runs the store and its backend against real preference files in temporary folders. One test
 * loads a file with many kinds of damage, edits and saves it, and checks which entries were
 * repaired, skipped or carried over. The other forks a writer, kills it after a random delay and
 * checks that the file still loads as one complete version. Store writes are driven by a manual
 * clock and executor, so they happen only when the test advances the clock and then drains the
 * queue.
 */
#include "store/defaults/user_defaults_backend.h"
#include "store/zelmar_store.h"
#include "support/store/store_fixture.h"
#include "support/temporary_folder.h"

#include "foundation/logging/log_sink.h"
#include "platform/linux/preferences/file_preferences.h"
#include "platform/linux/preferences/preference_file.h"
#include "platform/system/system_info.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelmar::testing {
namespace {

using platform::linux_host::FilePreferences;
using platform::linux_host::PreferenceFile;
using test_support::TemporaryFolder;

const std::string kDomain(platform::kReleaseBundleIdentifier);

class UserDefaultsStoreTest : public ::testing::Test {
protected:
    // Each call builds a separate store over the same domain, but all of them share main_ and
    // clock_. Passing a fresh FilePreferences lets a test load again as a new process would.
    std::unique_ptr<ZelmarStore> loadStore(FilePreferences& preferences) {
        ZelmarStore::Configuration configuration;
        configuration.backend = std::make_shared<UserDefaultsBackend>(preferences.domain(kDomain));
        configuration.writeScheduler = ZelmarStore::defaultWriteScheduler(main_, clock_);
        return ZelmarStore::load(std::move(configuration));
    }

    // Reads the file directly, bypassing the store and its preferences. A failed load is reported
    // and gives an empty dictionary, so the caller's checks go on.
    PlistDictionary storedFile() const {
        auto stored = PreferenceFile(folder_.path(), kDomain).load();
        EXPECT_TRUE(stored) << stored.error().debugDescription();
        return stored ? *stored : PlistDictionary{};
    }

    TemporaryFolder folder_;
    ManualExecutor main_;
    ManualClock clock_;
};

// A missing key and a value that is no dictionary both give an empty dictionary, so callers can
// chain lookups without null checks.
PlistDictionary entry(const PlistDictionary& file, std::string_view key) {
    const PlistValue* value = file.find(key);
    return value && value->asDictionary() ? *value->asDictionary() : PlistDictionary{};
}

TEST_F(UserDefaultsStoreTest, ADamagedDefaultsFileLoadsWhatItCanAndTheNextWriteLosesNothing) {
    PaletteConfiguration good = makePalette(1, "Good");
    // The name is 90 letters followed by an accented letter and a joined emoji. Loading cuts it to
    // 80 characters, which leaves only x.
    PlistDictionary nanPalette =
        *encodePlist(makePalette(2, std::string(90, 'x') + "e\u0301👩‍👩‍👧")).asDictionary();
    // NaN and 1e300 don't fit the fields they are put in, yet the palette must still load: bad
    // numbers don't cost the whole entry, unlike the missing name below.
    nanPalette.set("autoHideDelayMilliseconds", std::numeric_limits<double>::quiet_NaN());
    nanPalette.set("runningApplicationSection", 1e300);
    PlistDictionary unnamed = *encodePlist(makePalette(3)).asDictionary();
    unnamed.erase("name");
    AppearancePreset preset;
    preset.id = uuidNumber(4);
    // Two spaces, 79 letters, two flags and a space. The outer spaces are trimmed first, then the
    // limit of 80 leaves room for one flag. A flag is two code points but counts as one character,
    // so it mustn't be split.
    preset.name = "  " + std::string(79, 'p') + "🇸🇪🇸🇪 ";
    // The target names two kinds at once, which makes the customization unreadable.
    const PlistDictionary badCustomization{{"id", uuidNumber(5).uuidString()},
                                           {"target", PlistDictionary{{"paletteItem", 1}, {"application", 2}}}};
    const PlistDictionary original{
        {"SUEnableAutomaticChecks", true},
        {"formatVersion", 2},
        {"global", PlistDictionary{{"openAtLogin", "yes"}, {"dockPollingIntervalSeconds", 1e300}}},
        {"displays", "damaged"},
        {"palettes",
         PlistDictionary{
             {"lower-case-key", encodePlist(good)}, {"NAN", nanPalette}, {"UNNAMED", unnamed}, {"WRONG", 7}}},
        {"appearancePresets", PlistDictionary{{"P", encodePlist(preset)}}},
        {"itemCustomizations", PlistDictionary{{"BAD", badCustomization}}}};
    ASSERT_TRUE(PreferenceFile(folder_.path(), kDomain).store(original));

    FilePreferences preferences(folder_.path(), main_);
    LogCapture capture;
    auto store = loadStore(preferences);

    // Good and the palette with the bad numbers load; UNNAMED and WRONG don't.
    ASSERT_EQ(store->palettes().size(), 2u);
    EXPECT_EQ(store->palettes()[0].id, uuidNumber(1));
    EXPECT_EQ(store->palettes()[1].id, uuidNumber(2));
    EXPECT_EQ(store->palettes()[1].name, std::string(80, 'x'));
    EXPECT_EQ(store->appearancePresets()[0].name, std::string(79, 'p') + "🇸🇪");
    EXPECT_TRUE(store->displayRecords().empty());
    EXPECT_TRUE(store->itemCustomizations().empty());

    std::vector<std::string> skipped;
    for (const std::string& message : capture.messages("storage")) {
        if (message.starts_with("Skipping")) {
            // Keeps the text up to and including the first colon that a space follows, which cuts
            // off the error detail and leaves the type and key path to compare.
            skipped.push_back(message.substr(0, message.find(": ") + 1));
        }
    }
    EXPECT_EQ(skipped, (std::vector<std::string>{"Skipping unreadable PaletteConfiguration at palettes.UNNAMED:",
                                                 "Skipping unreadable PaletteConfiguration at palettes.WRONG:",
                                                 "Skipping unreadable ItemCustomization at itemCustomizations.BAD:"}));

    // Dropping a loaded palette on purpose shows the difference between an entry the user removed,
    // which must go from the file, and an unreadable one, which must stay.
    store->setPalettes({store->palettes()[0]});
    // Marks every domain so that the next write covers all of them, including those that the edit
    // didn't touch.
    store->markDirty({ZelmarStore::allDomains.begin(), ZelmarStore::allDomains.end()});
    // The order matters: the delayed write falls due when the clock moves, and draining the
    // executor then runs it.
    clock_.advance(ZelmarStore::defaultWriteCoalescingDelay);
    main_.runUntilIdle();

    const PlistDictionary written = storedFile();
    EXPECT_EQ(*written.find("SUEnableAutomaticChecks"), PlistValue(true));
    // The store's write takes the old formatVersion out, while the key it doesn't know, checked
    // above, is kept.
    EXPECT_FALSE(written.contains("formatVersion"));
    // The good palette moves from its odd key to its id, the NAN entry is gone with the removed
    // palette, and the two unreadable entries follow unchanged.
    EXPECT_EQ(entry(written, "palettes").keys(),
              (std::vector<std::string>{uuidNumber(1).uuidString(), "UNNAMED", "WRONG"}));
    EXPECT_EQ(*entry(written, "palettes").find("UNNAMED"), PlistValue(unnamed));
    EXPECT_EQ(*entry(written, "palettes").find("WRONG"), PlistValue(7));
    EXPECT_EQ(entry(written, "itemCustomizations"), (PlistDictionary{{"BAD", badCustomization}}));
    // Unreadable entries are kept only inside a dictionary. The text that stood in place of the
    // whole displays dictionary is replaced by an empty one.
    EXPECT_EQ(*written.find("displays"), PlistValue(PlistDictionary{}));

    FilePreferences reopened(folder_.path(), main_);
    const auto reloaded = loadStore(reopened);
    EXPECT_EQ(reloaded->palettes(), store->palettes());
    EXPECT_EQ(reloaded->appearancePresets(), store->appearancePresets());
}

// A process killed at any point of a write leaves the old or the new file, never a damaged one.
TEST_F(UserDefaultsStoreTest, AWriterKilledAtRandomPointsNeverLeavesADamagedFile) {
    const TemporaryFolder folder(TemporaryFolder::memoryBackedBase());
    std::vector<PlistValue> versions;
    // The versions hold the same four palette ids and differ in the names, so a file mixing two
    // versions would equal none of them.
    for (int version = 0; version < 3; ++version) {
        PlistDictionary palettes;
        for (int number = 0; number < 4; ++number) {
            const PaletteConfiguration palette = makePalette(number, "Version " + std::to_string(version));
            palettes.set(palette.id.uuidString(), encodePlist(palette));
        }
        versions.emplace_back(std::move(palettes));
    }
    ASSERT_TRUE(
        PreferenceFile(folder.path(), kDomain).store(PlistDictionary{{"other", "kept"}, {"palettes", versions[0]}}));

    // Kills land anywhere from before the first write to a few writes in, whatever a write costs
    // in this build.
    const auto writeStart = std::chrono::steady_clock::now();
    {
        // The scope ends before the time is taken, so the measured cost includes tearing down the
        // preferences as well as the set.
        FilePreferences preferences(folder.path(), main_);
        UserDefaultsBackend(preferences.domain(kDomain)).set("palettes", versions[0]);
    }
    const auto writeDuration = std::chrono::steady_clock::now() - writeStart;
    // A fixed seed repeats the same random sequence, though the delays still scale with the
    // measured write time.
    std::mt19937 random(20261217);
    // From zero to twice one write: a write of 3 ms gives delays between 0 and 6 ms.
    std::uniform_int_distribution<std::int64_t> delay(0, 2 * writeDuration.count());

    int changedByRun = 0;
    PlistValue before = versions[0];
    for (int run = 0; run < 200; ++run) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        // The child inherits the test process but never leaves its endless loop, so it can't
        // return into the test framework and report results of its own.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ManualExecutor childMain;
            FilePreferences preferences(folder.path(), childMain);
            UserDefaultsBackend backend(preferences.domain(kDomain));
            const char go = 1;
            (void)!::write(ready[1], &go, 1);
            // Starts at 1, so the child writes versions[2], then versions[1], and so on.
            // Neighbouring writes always differ, and versions[0] is never written again.
            for (std::size_t write = 1;; ++write) {
                backend.set("palettes", versions[1 + write % 2]);
            }
        }
        char go = 0;
        // Blocks until the child has opened its preferences, so the delay counts from the start of
        // its writes and isn't used up by the fork and the setup.
        ASSERT_EQ(::read(ready[0], &go, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        const auto until = std::chrono::steady_clock::now() + std::chrono::steady_clock::duration(delay(random));
        // Spins instead of sleeping, because a sleep may overrun the short delays and move the
        // kills to later points.
        while (std::chrono::steady_clock::now() < until) {
        }
        ::kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so that nothing can still change the file while it
        // is loaded and the next run starts alone.
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        const auto stored = PreferenceFile(folder.path(), kDomain).load();
        ASSERT_TRUE(stored) << "run " << run << ": " << stored.error().debugDescription();
        const PlistValue* other = stored->find("other");
        const PlistValue* palettes = stored->find("palettes");
        ASSERT_TRUE(other && palettes) << "run " << run;
        // A key outside the rewritten one has to survive each kill as well, since it shares the
        // file.
        ASSERT_EQ(*other, PlistValue("kept")) << "run " << run;
        // versions[0] remains a valid answer for as long as no run has completed a write.
        ASSERT_TRUE(*palettes == versions[0] || *palettes == versions[1] || *palettes == versions[2]) << "run " << run;
        // Counts a run only if it left another version than the run before. A run that ends on the
        // same version isn't counted, so the total may be lower than the number of runs that
        // wrote.
        changedByRun += *palettes != before;
        before = *palettes;
    }
    // Some kills came after a complete write, so the kills did reach the writes.
    EXPECT_GT(changedByRun, 0);
}

} // namespace
} // namespace zelmar::testing
