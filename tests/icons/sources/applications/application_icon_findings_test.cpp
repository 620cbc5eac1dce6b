/*
 * Checks how an application's own icon is found, analysed, cached and loaded again. The base
 * fixture builds small bundles in a temporary folder and runs the static search over the real
 * Linux file system; the analysis checks use bitmaps computed from functions of the position. The
 * candidate fixture joins the two: its services search those bundles but take pictures from a map,
 * since the files written hold just the text "icon". Call order matters in the cache checks,
 * because one inspector carries its findings from call to call.
 */
#include "icons/sources/applications/application_icon_findings.h"

#include "foundation/plist/property_list.h"
#include "model/items/errors/cancellation_error.h"
#include "platform/linux/linux_file_metadata.h"
#include "platform/linux/linux_file_system.h"

#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

namespace zelmar {
namespace {

namespace fs = std::filesystem;
using Inspector = ApplicationIconInspector;

class ApplicationIconInspectorTest : public ::testing::Test {
protected:
    // A bundle "<name>.app" with this information dictionary and these files (paths from Contents).
    fs::path bundle(const std::string& name, PlistValue info, const std::vector<std::string>& files) {
        const fs::path root = folder / (name + ".app");
        fs::create_directories(root / "Contents");
        const Bytes plist = *writePlist(info, PlistFormat::xml);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a search reads the dictionary.
        std::ofstream(root / "Contents/Info.plist", std::ios::binary)
            .write(reinterpret_cast<const char*>(plist.data()), static_cast<std::streamsize>(plist.size()));
        for (const std::string& file : files) {
            fs::create_directories((root / "Contents" / file).parent_path());
            std::ofstream(root / "Contents" / file) << "icon";
        }
        return root;
    }

    // Gives the icon as a path from Contents, so expectations need not know the temporary folder's
    // name. A failed search is reported as a test failure and then gives the same nullopt as a
    // search that found nothing.
    std::optional<std::string> found(const fs::path& root) {
        Expected<std::optional<Url>, Error> url =
            Inspector::findOriginalIconURL(Url::fileURL(root.string(), DirectoryHint::isDirectory), *files, bundles);
        EXPECT_TRUE(url.has_value());
        if (!url || !*url) {
            return std::nullopt;
        }
        return fs::relative((*url)->path(), root / "Contents").string();
    }

    test_support::TemporaryFolder folder;
    std::shared_ptr<platform::linux_host::LinuxFileSystem> files =
        std::make_shared<platform::linux_host::LinuxFileSystem>();
    // Declared after `files`, because members are initialised in declaration order and this one
    // takes that pointer.
    platform::linux_host::LinuxBundles bundles{files};
};

TEST_F(ApplicationIconInspectorTest, TheOwnIconFileIsFoundByTheBundlesRulesAndNeverOutsideIt) {
    // Gives Tool.icns to a document type. In the row that uses it the executable is also named
    // Tool, so Tool.icns is passed over and the one other icns file is taken.
    const PlistValue documentIcon =
        PlistValue::array({PlistValue::dictionary({{"CFBundleTypeIconFile", "Tool.icns"}})});
    // A file next to the bundles. From Contents/Resources, three steps up lead through Contents
    // and the bundle to the temporary folder, so the climbing name in the table spells this file's
    // path.
    fs::create_directories(folder / "elsewhere");
    std::ofstream(folder / "elsewhere/Stolen.icns") << "icon";
    struct Case {
        const char* name;
        PlistValue info;
        std::vector<std::string> files;
        std::optional<std::string> icon;
    };
    // A row's position matters: bundles are numbered from 0, and the row for the bundle's own name
    // expects Case6.icns because it is the seventh. A row added above it would rename that bundle
    // and leave two icns files with no match.
    const Case cases[] = {
        {"an asset catalogue name falls through to the icon file, icns before png",
         PlistValue::dictionary({{"CFBundleIconName", "AppIcon"}, {"CFBundleIconFile", "Own"}}),
         {"Resources/Own.png", "Resources/Own.icns", "Resources/Assets.car"},
         "Resources/Own.icns"},
        {"a TIFF icon file is not looked up",
         PlistValue::dictionary({{"CFBundleIconFile", "Picture.tiff"}}),
         {"Resources/Picture.tiff", "Resources/ApplicationIcon.png"},
         "Resources/ApplicationIcon.png"},
        {"a localized icon file",
         PlistValue::dictionary({{"CFBundleIconFile", "Loc.icns"}}),
         {"Resources/en.lproj/Loc.icns"},
         "Resources/en.lproj/Loc.icns"},
        {"a name that climbs out of the bundle",
         PlistValue::dictionary({{"CFBundleIconFile", "../../../elsewhere/Stolen.icns"}}),
         {},
         std::nullopt},
        {"a fallback name that a document type uses is skipped",
         PlistValue::dictionary({{"CFBundleExecutable", "Tool"}, {"CFBundleDocumentTypes", documentIcon}}),
         {"Resources/Tool.icns", "Resources/Other.icns"},
         "Resources/Other.icns"},
        {"two unnamed icns files",
         PlistValue::dictionary({}),
         {"Resources/One.icns", "Resources/Two.icns"},
         std::nullopt},
        {"the bundle's own name",
         PlistValue::dictionary({}),
         {"Resources/Case6.icns", "Resources/Two.icns"},
         "Resources/Case6.icns"},
        {"no resources folder", PlistValue::dictionary({{"CFBundleIconFile", "Own"}}), {}, std::nullopt},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path root = bundle("Case" + std::to_string(number++), c.info, c.files);
        EXPECT_EQ(found(root), c.icon) << c.name;
    }

    // A named icon file that is a link to a file outside the bundle.
    const fs::path linked = bundle("Linked", PlistValue::dictionary({{"CFBundleIconFile", "Own.icns"}}), {});
    // The bundle was made without files, so Resources must exist before the link can be put in it.
    // The name is plain and the link's target exists, so it is where the link leads that rules the
    // icon out.
    fs::create_directories(linked / "Contents/Resources");
    fs::create_symlink(folder / "elsewhere/Stolen.icns", linked / "Contents/Resources/Own.icns");
    EXPECT_EQ(found(linked), std::nullopt);
}

// A 128-pixel bitmap from a function of the position giving (gray value, alpha).
ImageRepresentation rendering(const std::function<std::pair<int, int>(int x, int y)>& at) {
    Bytes pixels(128 * 128 * 4);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const auto [value, alpha] = at(x, y);
            // Colour is stored multiplied by alpha: gray 213 at alpha 249 becomes 213 * 249 / 255
            // = 207, and at alpha 0 it becomes 0.
            const auto premultiplied = static_cast<std::uint8_t>(value * alpha / 255);
            const std::size_t offset = (static_cast<std::size_t>(y) * 128 + x) * 4;
            pixels[offset] = pixels[offset + 1] = pixels[offset + 2] = premultiplied;
            pixels[offset + 3] = static_cast<std::uint8_t>(alpha);
        }
    }
    return *ImageRepresentation::make(128, 128, {128, 128}, std::move(pixels));
}

// The system's light plate: opaque, lighter at the top.
std::pair<int, int> plate(int, int y) {
    // Integer division gives 220 in row 0, 220 - 7 = 213 in row 16 and 160 in row 127.
    return {220 - y * 60 / 127, 255};
}

// Artwork of another shape: an opaque disc.
std::pair<int, int> disc(int x, int y) {
    // The centre lies between pixels 63 and 64, so the disc is symmetric. On the middle rows it
    // covers columns 24 to 103: column 103 is 39.5 away, column 104 is 40.5.
    return {90, std::hypot(x - 63.5, y - 63.5) < 40 ? 255 : 0};
}

TEST(ApplicationIconAnalysisTest, ThePlateIsRecognisedOnlyWithinItsBounds) {
    struct Case {
        const char* name;
        std::function<std::pair<int, int>(int, int)> at;
        bool plated;
    };
    const Case cases[] = {
        {"the plate", plate, true},
        {"a disc", disc, false},
        {"a sample of alpha 249",
         [](int x, int y) {
             // Row 16 alone differs from the plate, so the detector has to look at that row and
             // refuse even this slight transparency.
             return std::pair{plate(x, y).first, y == 16 ? 249 : 255};
         },
         false},
        {"evenly gray",
         [](int, int) {
             return std::pair{200, 255};
         },
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Inspector::detectGrayBackground(rendering(c.at)), c.plated) << c.name;
    }
    // Colour bytes 170, 170 and 177: a spread of 7.
    ImageRepresentation tinted = rendering(plate);
    Bytes pixels = tinted.pixels();
    // Pixel (44, 16) starts at byte (16 * 128 + 44) * 4 = 8368. Its own gray was 213; the other
    // pixels stay those of the accepted plate.
    const std::size_t offset = (static_cast<std::size_t>(16) * 128 + 44) * 4;
    pixels[offset] = 170;
    pixels[offset + 1] = 170;
    pixels[offset + 2] = 177;
    EXPECT_FALSE(Inspector::detectGrayBackground(*ImageRepresentation::make(128, 128, {128, 128}, pixels)));
    EXPECT_FALSE(Inspector::detectGrayBackground(*ImageRepresentation::filled(64, 64, {200, 200, 200, 255})));

    const std::vector<bool> square = *Inspector::makeSilhouette(rendering(plate));
    const std::vector<bool> round = *Inspector::makeSilhouette(rendering(disc));
    EXPECT_TRUE(Inspector::silhouettesDiffer(round, square));
    EXPECT_FALSE(Inspector::silhouettesDiffer(square, square));
    // As long as a real silhouette but with no cell set. Two of these cover nothing, which has to
    // count as not differing.
    const std::vector<bool> empty(square.size(), false);
    EXPECT_FALSE(Inspector::silhouettesDiffer(empty, empty)) << "no union";
}

class ApplicationIconCandidateTest : public ApplicationIconInspectorTest {
protected:
    // The callbacks capture the fixture and read its members when called, so a test can change
    // `customIcon` after building its inspector. An inspector must not outlive the fixture; in
    // these tests it is a local of the test body.
    Inspector::Services services() {
        Inspector::Services services;
        services.files = files;
        services.bundles = std::make_shared<platform::linux_host::LinuxBundles>(files);
        services.loadImage = [this](const std::string& path) -> std::optional<Image> {
            // The path must exist even though the picture comes from the map, so a missing icon
            // file fails to load here too.
            if (!fs::exists(path)) {
                return std::nullopt;
            }
            const auto found = images.find(fs::path(path).filename().string());
            return found == images.end() ? std::nullopt : std::optional(found->second);
        };
        services.hasCustomIcon = [this](const Url&) -> Expected<bool, Error> { return customIcon; };
        return services;
    }
    static Image image(std::pair<int, int> (*at)(int, int)) { return Image({128, 128}, {rendering(at)}); }
    static Url url(const fs::path& path) { return Url::fileURL(path.string(), DirectoryHint::isDirectory); }

    // Keyed by file name without its folder: a bundle chooses its artwork by the name of the icon
    // file it contains.
    std::map<std::string, Image> images{{"Round.icns", image(disc)}, {"Plated.icns", image(plate)}};
    bool customIcon = false;
};

TEST_F(ApplicationIconCandidateTest, OnlyAPlatedIconOfOtherArtworkIsACandidate) {
    Inspector inspector(services());
    const fs::path round =
        bundle("Round", PlistValue::dictionary({{"CFBundleIconFile", "Round"}}), {"Resources/Round.icns"});
    const fs::path plated =
        bundle("Plated", PlistValue::dictionary({{"CFBundleIconFile", "Plated"}}), {"Resources/Plated.icns"});
    const Image shown = image(plate);
    const std::optional<SquircleJailbreakCandidate> candidate = inspector.squircleJailbreakCandidate(url(round), shown);
    ASSERT_TRUE(candidate.has_value());
    EXPECT_EQ(candidate->iconURL.path(), (round / "Contents/Resources/Round.icns").string());
    EXPECT_FALSE(inspector.squircleJailbreakCandidate(url(round), image(disc))) << "shown without the plate";
    EXPECT_FALSE(inspector.squircleJailbreakCandidate(url(plated), shown)) << "its own artwork is plated";

    // The flag overrides the candidate found earlier for this bundle and image, and the refusal is
    // remembered. Clearing the flag therefore changes nothing until the bundle is invalidated.
    customIcon = true;
    EXPECT_FALSE(inspector.squircleJailbreakCandidate(url(round), shown)) << "a custom icon of its own";
    customIcon = false;
    EXPECT_FALSE(inspector.squircleJailbreakCandidate(url(round), shown)) << "cached as none until invalidated";
    inspector.invalidate({url(round).standardized().path()});
    EXPECT_TRUE(inspector.squircleJailbreakCandidate(url(round), shown));
}

TEST_F(ApplicationIconCandidateTest, AnalysesAreKeptLeastRecentlyUsedAndNotAcrossAnInvalidation) {
    Inspector::Services counted = services();
    std::map<std::string, int> searches;
    // The search callback has to exist before the inspector does, so it reaches the inspector
    // through this pointer, which is set before the first look.
    Inspector* self = nullptr;
    bool invalidateDuringSearch = false;
    counted.findIcon = [&](const Url& bundleURL) -> Expected<std::optional<Url>, Error> {
        ++searches[bundleURL.lastPathComponent()];
        if (invalidateDuringSearch) {
            self->invalidateAll();
        }
        return std::optional<Url>();
    };
    Inspector inspector(std::move(counted));
    self = &inspector;
    const Image shown = image(plate);
    const auto look = [&](int number) {
        (void)inspector.squircleJailbreakCandidate(url(folder / ("App" + std::to_string(number) + ".app")), shown);
    };
    // Fills the cache's 128 places with App0 to App127. Looking at App0 again makes App1 the
    // oldest, so App128 pushes out App1, and the later look at App1 needs a second search.
    for (int number = 0; number < 128; ++number) {
        look(number);
    }
    look(0); // refreshes the first
    look(128);
    EXPECT_EQ(inspector.sourceCount(), 128u);
    look(0);
    look(1);
    EXPECT_EQ(searches["App0.app"], 1) << "kept: it was used lately";
    EXPECT_EQ(searches["App1.app"], 2) << "evicted as the least recently used";

    // Emptied first, so the count afterwards shows whether App5 was stored. The callback
    // invalidates in the middle of that look, when the search has begun and its result is not yet
    // kept.
    inspector.invalidateAll();
    invalidateDuringSearch = true;
    look(5);
    EXPECT_EQ(inspector.sourceCount(), 0u) << "an analysis begun before an invalidation is not stored";
}

TEST_F(ApplicationIconCandidateTest, LoadingTheOwnIconTellsACustomIconFromACancellation) {
    Inspector inspector(services());
    const fs::path round =
        bundle("Round", PlistValue::dictionary({{"CFBundleIconFile", "Round"}}), {"Resources/Round.icns"});
    // Names an icon file that does not exist in a bundle that has another. Loading falls back to a
    // new search of the bundle, which leads to Round.icns.
    const SquircleJailbreakCandidate candidate{url(round),
                                               Url::fileURL((round / "Contents/Resources/Gone.icns").string())};
    Expected<Image, Error> loaded = inspector.loadOriginalIcon(candidate);
    ASSERT_TRUE(loaded.has_value()) << "a deleted icon file is searched for again";
    EXPECT_TRUE(loaded->isSameImage(images.at("Round.icns")));

    customIcon = true;
    loaded = inspector.loadOriginalIcon(candidate);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_FALSE(isCancellationError(loaded.error()));
    EXPECT_EQ(squircleJailbreakError(loaded.error()), SquircleJailbreakError::customIconPresent);

    customIcon = false;
    // Neither this bundle nor the icon file it names exists, so there is nothing to load and
    // nothing to find.
    const SquircleJailbreakCandidate gone{url(folder / "Gone.app"), candidate.iconURL};
    EXPECT_EQ(squircleJailbreakError(inspector.loadOriginalIcon(gone).error()), SquircleJailbreakError::iconNotFound);
}

} // namespace
} // namespace zelmar
