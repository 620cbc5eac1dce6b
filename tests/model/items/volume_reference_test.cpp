/*
 * Checks when a saved volume reference counts as the same volume as another one, and how
 * references are written to and read from property lists. A parameterized table covers the
 * identity rule, with the saved reference as the one whose fields choose the test to apply. The
 * remaining tests cover key order, round trips and the rejection of malformed input.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/items/volume_reference.h"

namespace zelmar {
namespace {

using ::testing::ElementsAre;

VolumeReference volume(std::optional<std::string> uuid, std::optional<std::string> remount, std::string name = "Disk") {
    return VolumeReference{std::move(name), std::move(uuid), std::move(remount)};
}

// The two sides are not interchangeable: identifiesSameVolume is called on saved with other as its
// argument.
struct SameVolumeCase {
    const char* name;
    VolumeReference saved;
    VolumeReference other;
    bool same;
};

class VolumeIdentity : public ::testing::TestWithParam<SameVolumeCase> {};

TEST_P(VolumeIdentity, FollowsTheSavedReferencesRule) {
    EXPECT_EQ(GetParam().saved.identifiesSameVolume(GetParam().other), GetParam().same);
}

// A usable remount URL in the saved reference settles the matter, so U1 against U1 is still false
// when the other side has no URL. Without one the UUIDs are compared, and names never make a
// match. The case names become test names, so they must be unique and hold just letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, VolumeIdentity,
    ::testing::Values(
        SameVolumeCase{"remountUrlDecidesEvenWithEqualUuids", volume("U1", "smb://host/share"), volume("U1", {}),
                       false},
        SameVolumeCase{"equalRemountUrls", volume("U1", "smb://host/share"), volume("U2", "smb://host/share"), true},
        SameVolumeCase{"differentRemountUrls", volume("U1", "smb://host/a"), volume("U1", "smb://host/b"), false},
        SameVolumeCase{"uuidMatchesWhateverTheOthersUrlAndName", volume("U1", {}, "A"), volume("U1", "afp://x/y", "B"),
                       true},
        SameVolumeCase{"differentUuids", volume("U1", {}), volume("U2", {}), false},
        SameVolumeCase{"equalNamesWithoutIdentityNeverMatch", volume({}, {}), volume({}, {}), false},
        SameVolumeCase{"unparseableRemountUrlFallsBackToUuid", volume("U1", "not a url"), volume("U1", {}), true},
        SameVolumeCase{"otherRemountUrlUnparseable", volume("U1", "smb://host/share"), volume("U1", "bad url"), false}),
    [](const ::testing::TestParamInfo<SameVolumeCase>& info) { return std::string(info.param.name); });

TEST(VolumeReference, NameAloneRoundTripsToTheNameKey) {
    const PlistValue stored = PlistValue::dictionary({{"name", "Backup"}});
    const auto reference = decodePlist<VolumeReference>(stored);

    EXPECT_EQ(reference, VolumeReference{"Backup"});
    EXPECT_EQ(encodePlist(reference), stored);
}

// Distinct bytes in the two data fields make a swap of them show up in the round trip.
TEST(VolumeReference, WritesPresentKeysInFieldOrder) {
    const VolumeReference reference{"Backup", "U1", "smb://h/s", Bytes{1}, Bytes{2}, true};
    const PlistValue encoded = encodePlist(reference);

    EXPECT_THAT(encoded.asDictionary()->keys(),
                ElementsAre("name", "uuid", "remountURLString", "mountBookmark", "iconData", "isStartupDisk"));
    EXPECT_EQ(decodePlist<VolumeReference>(encoded), reference);
}

// The name is required, and an optional key that is present with the wrong type is an error
// instead of being dropped.
TEST(VolumeReference, IsReadStrictly) {
    EXPECT_THROW(decodePlist<VolumeReference>(PlistValue::dictionary({{"uuid", "U1"}})), DecodingError);
    EXPECT_THROW(decodePlist<VolumeReference>(PlistValue::dictionary({{"name", "B"}, {"isStartupDisk", "yes"}})),
                 DecodingError);
    EXPECT_THROW(decodePlist<VolumeReference>(PlistValue::dictionary({{"name", "B"}, {"uuid", 4}})), DecodingError);
}

} // namespace
} // namespace zelmar
