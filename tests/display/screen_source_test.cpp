/*
 * Checks how screen descriptions from the platform turn into display snapshots, and how resolution
 * keys are written and read back. Hand-built descriptions go straight through snapshotOf, so
 * identity and density are tested without a desktop. The live test instead attaches displays to a
 * simulated world and reads them through the host. The resolution key tests need neither, since
 * they work on numbers and text alone.
 */
#include "display/screen_source.h"

#include "model/placement/resolution_key.h"

#include "support/sim/sim_world_fixture.h"

#include "platform/sim/windows/world_displays.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

platform::ScreenInfo screen(std::uint32_t vendor, std::uint32_t model, std::uint32_t serial,
                            std::optional<std::string> uuid = std::nullopt) {
    platform::ScreenInfo info;
    // With number 3 in each description, an expected id of "3" below means that neither the UUID
    // nor the hardware numbers could be used.
    info.displayID = 3;
    info.uuidText = std::move(uuid);
    info.vendor = vendor;
    info.model = model;
    info.serial = serial;
    info.localizedName = "Studio";
    info.frame = Rect(0, 0, 1920, 1080);
    info.visibleFrame = Rect(0, 0, 1920, 1056);
    info.backingScale = 2;
    return info;
}

struct IdentityCase {
    const char* label;
    platform::ScreenInfo screen;
    std::string id;
    std::optional<std::string> vendorID;
    std::optional<std::string> productID;
    std::optional<std::string> serialNumber;
};

// The sources of the id are tried in order: a usable UUID, then vendor, model and serial together,
// then the display number. One unknown hardware number rules out the second, yet the known ones
// are still reported: serial 0 gives id "3" with vendor 4268 and product 41009.
TEST(ScreenSourceTest, IdentifiersAndUnknownHardwareNumbers) {
    const std::vector<IdentityCase> cases = {
        {"usable UUID", screen(4268, 41009, 12345, "37D8832A-2D66-02CA-B9F7-8F30A301B230"),
         "uuid:37D8832A-2D66-02CA-B9F7-8F30A301B230", "4268", "41009", "12345"},
        {"all-F UUID falls to serial", screen(4268, 41009, 12345, "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"),
         "sid:4268:41009:12345", "4268", "41009", "12345"},
        {"empty UUID falls to serial", screen(4268, 41009, 12345, ""), "sid:4268:41009:12345", "4268", "41009",
         "12345"},
        {"serial 0 gives the display number", screen(4268, 41009, 0), "3", "4268", "41009", std::nullopt},
        {"unkn vendor", screen(0x756E6B6E, 41009, 12345), "3", std::nullopt, "41009", "12345"},
        {"generic product", screen(4268, 1815, 12345), "3", "4268", std::nullopt, "12345"},
        {"all ones", screen(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF), "3", std::nullopt, std::nullopt, std::nullopt},
        {"1815 is a valid serial", screen(4268, 41009, 1815), "sid:4268:41009:1815", "4268", "41009", "1815"},
    };
    for (const IdentityCase& test : cases) {
        const std::optional<DisplaySnapshot> snapshot = snapshotOf(test.screen);
        ASSERT_TRUE(snapshot.has_value()) << test.label;
        EXPECT_EQ(snapshot->identity.id, test.id) << test.label;
        EXPECT_EQ(snapshot->identity.vendorID, test.vendorID) << test.label;
        EXPECT_EQ(snapshot->identity.productID, test.productID) << test.label;
        EXPECT_EQ(snapshot->identity.serialNumber, test.serialNumber) << test.label;
        EXPECT_EQ(snapshot->identity.name, "Studio");
        EXPECT_EQ(snapshot->scale, 2);
        EXPECT_EQ(snapshot->visibleFrame, Rect(0, 0, 1920, 1056));
    }
}

TEST(ScreenSourceTest, PhysicalDensityIsClampedOrDefaulted) {
    struct Case {
        double widthPoints;
        double widthMM;
        double expected;
    };
    // Density is the width in points over the width in centimetres, held between 20 and 40: 1512
    // over 30.2 is about 50 and becomes 40, 400 over 50 is 8 and becomes 20. With either width
    // zero there is no ratio to take, and 28.35 is used.
    for (const Case& test : {Case{1512, 302, 40}, Case{1920, 697, 1920 / 69.7}, Case{1920, 0, 28.35},
                             Case{0, 300, 28.35}, Case{400, 500, 20}}) {
        platform::ScreenInfo info = screen(1, 2, 3);
        info.frame.size.width = test.widthPoints;
        info.physicalWidthMM = test.widthMM;
        EXPECT_DOUBLE_EQ(snapshotOf(info)->pointsPerCentimeter, test.expected)
            << test.widthPoints << "/" << test.widthMM;
    }
}

using LiveSnapshotsTest = platform::sim::SimWorldTest;

TEST_F(LiveSnapshotsTest, ScreensWithoutANumberAreLeftOutAndTheOrderKept) {
    platform::sim::SimDisplay second;
    second.id = 2;
    second.name = "Second";
    second.frame = Rect(1440, 0, 1920, 1080);
    platform::sim::SimDisplay third = second;
    third.id = 3;
    third.name = "Third";
    third.frame = Rect(3360, 0, 1920, 1080);
    world->displays().attach(second);
    world->displays().attach(third);
    // Of displays 1, 2 and 3, the first of which comes with the fixture's world, the middle one
    // loses its number, so 1 and 3 must close up in that order.
    world->displays().withholdNumber(2);

    const std::vector<DisplaySnapshot> snapshots = liveSnapshots(*host.screens);
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_EQ(snapshots[0].directDisplayID, 1u);
    EXPECT_EQ(snapshots[1].directDisplayID, 3u);
    EXPECT_EQ(snapshots[1].identity.id, "3");
    EXPECT_EQ(ScreenSource::live(*host.screens).snapshots(), snapshots);
}

TEST(ResolutionKeyTest, PointSizeReadsBackWhatTheKeyWrote) {
    EXPECT_EQ(ResolutionKey(1920, 1080, 2).rawValue(), "1920x1080@2x");
    EXPECT_EQ(ResolutionKey(1366.5, 768, 1).rawValue(), "1366.5x768@1x");
    for (const auto& [width, height, scale] :
         {std::tuple{1920.0, 1080.0, 2.0}, std::tuple{1512.0, 982.0, 2.0}, std::tuple{1366.5, 768.0, 1.0}}) {
        EXPECT_EQ(ResolutionKey(width, height, scale).pointSize(), (Size{width, height}));
    }
}

TEST(ResolutionKeyTest, PointSizeOfOtherForms) {
    const std::vector<std::pair<std::string, std::optional<Size>>> cases = {
        {"1920x1080@2x", Size{1920, 1080}}, {"1920x1080", std::nullopt},       {"@2x", std::nullopt},
        {"1920x1080x3@2x", std::nullopt},   {"1920x1080@", std::nullopt},      {"x1920xx1080@@2x", Size{1920, 1080}},
        {"widexhigh@2x", std::nullopt},     {"1920x1080@2x@3x", std::nullopt},
    };
    for (const auto& [text, size] : cases) {
        // Making a key does not check the form: "widexhigh@2x" is accepted and kept word for word,
        // and only reading its size fails.
        const std::optional<ResolutionKey> key = ResolutionKey::make(text);
        ASSERT_TRUE(key.has_value()) << text;
        EXPECT_EQ(key->rawValue(), text);
        // Empty pieces between separators are skipped, so "x1920xx1080@@2x" still reads as 1920 by
        // 1080. What remains must be one size and one scale: "1920x1080@" leaves no scale and
        // "1920x1080@2x@3x" leaves two.
        EXPECT_EQ(key->pointSize(), size) << text;
    }
    EXPECT_FALSE(ResolutionKey::make("").has_value());
}

} // namespace
} // namespace zelmar
