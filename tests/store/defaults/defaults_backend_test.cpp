/*
 * Checks the layers between the store and its saved settings: nested key paths on top of a
 * backend, plist coding of plain values, batches, and the backend that keeps its keys in a
 * preference file. NestedDefaults holds no data itself; it reads a top-level object from the
 * backend, walks or rebuilds the dictionaries below it and writes that object back under its first
 * key. The in-memory backends serve the path tests, while the last test goes through a temporary
 * folder and reads the file independently.
 */
#include "store/defaults/defaults_backend.h"
#include "store/defaults/nested_defaults.h"
#include "store/defaults/user_defaults_backend.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "platform/linux/preferences/file_preferences.h"
#include "platform/linux/preferences/preference_file.h"
#include "support/store/recording_defaults_backend.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

// A step that is missing, or that meets something other than a dictionary, answers nullopt and
// doesn't throw. The empty path names no value and gets the same answer.
TEST(NestedDefaults, ReadsThroughDictionariesAndAnswersNothingForOtherShapes) {
    TransientDefaultsBackend backend;
    backend.set("palettes", PlistValue(PlistDictionary{{"A", PlistDictionary{{"items", PlistArray{1, 2}}}}}));
    backend.set("displays", PlistValue("not a dictionary"));
    const NestedDefaults defaults(backend);

    EXPECT_EQ(defaults.value({"palettes", "A", "items"}), PlistValue(PlistArray{1, 2}));
    EXPECT_EQ(defaults.value({"palettes", "B"}), std::nullopt);
    EXPECT_EQ(defaults.value({"displays", "A"}), std::nullopt);
    EXPECT_EQ(defaults.value({}), std::nullopt);
}

TEST(NestedDefaults, DeepWritesRebuildTheTopLevelDictionaryAndKeepEmptiedOnes) {
    TransientDefaultsBackend backend;
    // A holds text where a later path needs a dictionary, and B holds a single key whose removal
    // will leave it empty.
    backend.set("palettes", PlistValue(PlistDictionary{{"A", "text"}, {"B", PlistDictionary{{"x", 1}}}}));
    const NestedDefaults defaults(backend);

    // Writing below A replaces its text with a dictionary, so the old value is lost.
    defaults.setValue(PlistValue(true), {"palettes", "A", "flag"});
    // Only x goes away; B stays behind as an empty dictionary.
    defaults.setValue(std::nullopt, {"palettes", "B", "x"});
    defaults.setValue(PlistValue(3), {"fresh", "inner", "value"});

    EXPECT_EQ(backend.object("palettes"),
              PlistValue(PlistDictionary{{"A", PlistDictionary{{"flag", true}}}, {"B", PlistDictionary{}}}));
    EXPECT_EQ(backend.object("fresh"), PlistValue(PlistDictionary{{"inner", PlistDictionary{{"value", 3}}}}));

    // A path of one component removes the top-level key itself, in contrast to the nested removal
    // above.
    defaults.setValue(std::nullopt, {"fresh"});
    EXPECT_EQ(backend.object("fresh"), std::nullopt);
}

// Each case starts from what is stored under A, applies one setValue and compares the resulting
// object. An empty stored value means the key is absent beforehand, and an empty value asks for a
// removal.
TEST(NestedDefaults, EachPathShapeReadsAndWritesWhatTheLayoutPromises) {
    using Write = testing::RecordingDefaultsBackend::Write;
    const PlistDictionary emptiedParent{{"K", PlistDictionary{{"items", 1}}}};
    const struct {
        const char* name;
        std::optional<PlistValue> stored;
        std::optional<PlistValue> value;
        KeyPath path;
        std::optional<PlistValue> expected;
    } cases[] = {
        {"a string at the first key becomes a dictionary",
         PlistValue("text"),
         PlistValue(1),
         {"A", "B", "C"},
         PlistValue(PlistDictionary{{"B", PlistDictionary{{"C", 1}}}})},
        {"removing the last nested key leaves its dictionary",
         PlistValue(emptiedParent),
         std::nullopt,
         {"A", "K", "items"},
         PlistValue(PlistDictionary{{"K", PlistDictionary{}}})},
        {"removing below missing parents stores them empty",
         std::nullopt,
         std::nullopt,
         {"A", "B", "C"},
         PlistValue(PlistDictionary{{"B", PlistDictionary{}}})},
        {"removing one component deletes the key", PlistValue(emptiedParent), std::nullopt, {"A"}, std::nullopt},
    };
    for (const auto& [name, stored, value, path, expected] : cases) {
        SCOPED_TRACE(name);
        testing::RecordingDefaultsBackend backend;
        if (stored) {
            // Preset contents don't show up in the recorded writes, so the list checked below
            // holds just the write made by setValue.
            backend.preset("A", *stored);
        }
        const NestedDefaults defaults(backend);

        defaults.setValue(value, path);

        EXPECT_EQ(backend.object("A"), expected);
        // However deep the path, there is one write and it goes to the top-level key, because the
        // backend knows nothing of nested keys.
        EXPECT_EQ(backend.writes, (std::vector<Write>{{"A", 0}}));
    }

    testing::RecordingDefaultsBackend backend;
    // The array contains a dictionary with the key K, yet the lookup finds nothing: paths step
    // through dictionaries and don't search array elements.
    backend.preset("palettes", PlistValue(PlistArray{PlistDictionary{{"K", PlistDictionary{}}}}));
    const NestedDefaults defaults(backend);
    EXPECT_EQ(defaults.value({"palettes", "K", "items"}), std::nullopt);
    EXPECT_EQ(defaults.value({"displays"}), std::nullopt);
}

// Coders normally build keyed dictionaries; a single value such as a bool must come out as the
// bare plist value and read back from it.
TEST(PlistCoding, APlainBooleanEncodesAsABooleanNotADictionary) {
    EXPECT_EQ(encodePlist(true), PlistValue(true));
    EXPECT_EQ(decodePlist<bool>(PlistValue(false)), false);
}

// The counter guards against a batch that repeats its block, and the 42 shows that the block's
// return value reaches the caller.
TEST(DefaultsBackend, BatchesRunTheBlockOnceAndPassItsResultOn) {
    TransientDefaultsBackend backend;
    int runs = 0;
    const int result = backend.performBatch([&] {
        ++runs;
        backend.set("firstLaunch", PlistValue(false));
        return 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(backend.object("firstLaunch"), PlistValue(false));
    EXPECT_TRUE(backend.synchronize());
}

class UserDefaultsBackendTest : public ::testing::Test {
protected:
    test_support::TemporaryFolder folder_;
    ManualExecutor main_;
};

TEST_F(UserDefaultsBackendTest, WritesItsKeysIntoTheDomainFileAndLeavesOtherKeysAlone) {
    const platform::linux_host::PreferenceFile file(folder_.path(), "co.orvento.Zelmar");
    // Written past the backend, to stand for a domain that already holds a key the backend is
    // never asked to touch.
    ASSERT_TRUE(file.store(PlistDictionary{{"SUEnableAutomaticChecks", true}, {"palettes", PlistDictionary{}}}));

    platform::linux_host::FilePreferences preferences(folder_.path(), main_);
    UserDefaultsBackend backend(preferences.domain("co.orvento.Zelmar"));
    EXPECT_EQ(backend.object("palettes"), PlistValue(PlistDictionary{}));

    backend.set("palettes", PlistValue(PlistDictionary{{"A", 1}}));
    // Neither key exists in the file. Removing an absent key and setting nullopt must both leave
    // no trace, such as an empty entry.
    backend.removeObject("formatVersion");
    backend.set("global", std::nullopt);
    // Comes before the load because the check reads the file itself and not the backend's view of
    // it.
    EXPECT_TRUE(backend.synchronize());

    const auto stored = file.load();
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, (PlistDictionary{{"SUEnableAutomaticChecks", true}, {"palettes", PlistDictionary{{"A", 1}}}}));
}

} // namespace
} // namespace zelmar
