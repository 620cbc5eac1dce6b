/*
 * Drives PublicFolderIconProvider through lookups of made-up paths and checks its answers, its
 * artwork cache, its folder observations and its log lines. The fixture replaces the provider's
 * services with lambdas that read and write the fixture's own members, so a test sets up a path in
 * the metadata map, calls lookup and then inspects what was recorded. The metadata can be changed
 * between lookups to act out a relabelled or vanished folder. Volume loads and change callbacks
 * are kept rather than run, and a test fires them by hand when it wants the event to happen.
 */
#include "icons/sources/folders/public/public_folder_icon_provider.h"

#include "icons/sources/drawing/icon_drawing.h"
#include "icons/sources/folders/folder_label_colors.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <map>

namespace zelmar {
namespace {

constexpr const char* kDownloads = "/Users/user/Downloads";
// Channels run from 0 to 1, so these fractions are the 8-bit values 54, 149 and 255. It is the
// symbol colour expected for a folder without a label.
const Color kBlue{54.0 / 255.0, 149.0 / 255.0, 1.0, 1.0};

// One opaque representation whose point size equals its pixel size. At four bytes a pixel, 512 by
// 512 comes to exactly 1 MiB, which the cache limits below rely on.
Image square(int pixels, std::uint8_t red) {
    return Image({double(pixels), double(pixels)}, {*ImageRepresentation::filled(pixels, pixels, {red, 0, 0, 255})});
}

// Label 0 leaves labelColor unset. In the tests, label 2 comes out as green and label 6 as red.
FolderIconMetadata folder(std::int64_t label = 0, std::optional<std::string> symbol = std::nullopt) {
    FolderIconMetadata metadata;
    metadata.isDirectory = true;
    metadata.labelNumber = label;
    // The reader gives a labelled folder the workspace's colour of its label.
    if (const std::optional<FolderLabelColor> color = folderLabelForFinderNumber(label)) {
        metadata.labelColor = finderLabelColor(*color);
    }
    metadata.symbolName = std::move(symbol);
    return metadata;
}

// All observations add to the one counter of the fixture, held by reference, so the fixture has to
// outlive them. The total says how many cancellations happened, not which folder they belonged to.
struct CountingObservation final : FolderIconObservation {
    explicit CountingObservation(int& cancels) : cancels_(cancels) {}
    void cancel() override { ++cancels_; }
    int& cancels_;
};

class PublicFolderIconProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        PublicFolderIconProvider::Services services;
        services.metadataProvider = [this](const Url& url) -> Expected<FolderIconMetadata, FolderIconMetadataError> {
            const auto found = metadata.find(url.path());
            if (found == metadata.end()) {
                // Any path without an entry fails to read, whether it is listed as unreadable or
                // not known at all. The isDirectoryAt service is what tells the two apart.
                return unexpected(FolderIconMetadataError{Error::posix(EIO), true});
            }
            return found->second;
        };
        services.isDirectoryAt = [this](const std::string& path) -> std::optional<bool> {
            // No value means that nothing exists at the path. An unreadable path exists without
            // metadata and is reported as a directory below, where the short circuit also keeps
            // at() from throwing for it.
            if (!metadata.contains(path) && !unreadable.contains(path)) {
                return std::nullopt;
            }
            return !metadata.contains(path) || metadata.at(path).isDirectory;
        };
        services.folderArtworkProvider = [this](FolderIconType type) {
            // The record grows by one for each artwork made, so its size shows whether a lookup
            // was served from the cache. The pixel size is read at call time, which lets a test
            // change it between lookups.
            artworkTypes.push_back(type);
            return square(artworkPixels, type == FolderIconType::generic ? 10 : 20);
        };
        services.recolor = [this](const Image& image, const Color& color) -> std::optional<Image> {
            // The tint is noted before the refusal, so a refused attempt is recorded too. A
            // successful one hands back the image unchanged.
            tints.push_back(color);
            if (refusesRecolor) {
                return std::nullopt;
            }
            return image;
        };
        services.composeSymbol = [this](const Image& image, const std::string& name,
                                        const Color& color) -> std::optional<Image> {
            symbols.emplace_back(name, color);
            // The name "unknown" is the one that fails to compose, and the attempt is still
            // recorded.
            return name == "unknown" ? std::nullopt : std::optional(image);
        };
        services.folderIconTypeResolver = FolderIconTypeResolver({{kDownloads, FolderIconType::downloads}});
        services.volumeIconProvider = std::make_shared<VolumeIconProvider>(
            [this](const Url&, std::function<void(VolumeIconProvider::Result)> completion) {
                // The load stays pending until a test calls the stored completion, which makes the
                // state before the volume's icon arrives observable.
                volumeLoads.push_back(std::move(completion));
                return std::make_shared<VolumeIconLoad>();
            });
        services.makeObservation = [this](const Url& url, std::function<void()> onChange) {
            // Keyed by path, so watching a path again replaces its earlier callback.
            observed[url.path()] = std::move(onChange);
            return std::make_shared<CountingObservation>(cancels);
        };
        provider = PublicFolderIconProvider::create(std::move(services));
        // Both callbacks write to one list with a prefix, so a test can check their order against
        // each other as well as their paths.
        provider->iconDidChange = [this](const std::string& path) { reports.push_back("icon " + path); };
        provider->directoryDidChange = [this](const std::string& path) { reports.push_back("directory " + path); };
    }

    std::optional<FolderIconLookup> lookup(const std::string& path,
                                           std::optional<FolderLabelColor> label = std::nullopt) {
        // The URL is marked as a directory even for a plain file, so the difference has to come
        // from the fake services.
        return provider->iconForFolder(Url::fileURL(path, DirectoryHint::isDirectory), label, nullptr);
    }
    // A missing answer fails here whichever flag is expected, so "no answer" and "standard icon"
    // cannot be confused.
    static bool isStandard(const std::optional<FolderIconLookup>& answer, bool unavailable) {
        return answer && answer->isStandard() && answer->metadataUnavailable() == unavailable;
    }
    // Volume answers are ruled out first because they can carry an icon of their own.
    static bool isArtwork(const std::optional<FolderIconLookup>& answer) {
        return answer && !answer->isVolume() && answer->icon();
    }

    std::map<std::string, FolderIconMetadata> metadata;
    std::set<std::string> unreadable;
    int artworkPixels = 512;
    bool refusesRecolor = false;
    std::vector<FolderIconType> artworkTypes;
    std::vector<Color> tints;
    std::vector<std::pair<std::string, Color>> symbols;
    std::vector<std::function<void(VolumeIconProvider::Result)>> volumeLoads;
    std::map<std::string, std::function<void()>> observed;
    int cancels = 0;
    std::vector<std::string> reports;
    std::shared_ptr<PublicFolderIconProvider> provider;
    LogCapture logs;
};

// What the provider answers for each kind of item.
TEST_F(PublicFolderIconProviderTest, EachKindOfItemGetsItsAnswer) {
    FolderIconMetadata file;
    // The application has a label and is also looked up with a custom one, so neither kind may
    // lead to drawn artwork.
    FolderIconMetadata application = folder(2);
    application.isApplication = true;
    FolderIconMetadata emoji = folder();
    emoji.emoji = "\xF0\x9F\x9A\x80";
    FolderIconMetadata pasted = folder(3);
    pasted.hasCustomIcon = true;
    metadata = {{"/file", file},     {"/App.app", application}, {"/Emoji", emoji},
                {"/Pasted", pasted}, {"/Plain", folder()},      {"/Labelled", folder(4)}};
    unreadable = {"/Unreadable"};
    EXPECT_FALSE(lookup("/file"));
    EXPECT_FALSE(lookup("/App.app", FolderLabelColor::red)) << "a custom label does not make an application drawn";
    EXPECT_FALSE(lookup("/Plain")) << "the system's own folder colour";
    // In neither container, so isDirectoryAt gives no value. The lookup stays without an answer
    // and, as the log check below shows, without a message.
    EXPECT_FALSE(lookup("/Gone"));
    EXPECT_TRUE(isStandard(lookup("/Emoji"), false));
    EXPECT_TRUE(isStandard(lookup("/Pasted"), false));
    EXPECT_TRUE(isStandard(lookup("/Unreadable"), true));
    EXPECT_TRUE(isArtwork(lookup("/Labelled")));
    // Set equality also proves who is left out: the pasted icon, the labelled folder, the
    // application and the unreadable folder. The emoji folder counts although its answer was the
    // standard icon, since it has no label of its own.
    EXPECT_EQ(provider->invalidateSystemColorFolders(), (std::set<std::string>{"/Emoji", "/Plain"}));
    // Built from the same error as the fake service returns, so the expected text follows the
    // error's own description.
    const std::string unreadableError = FolderIconMetadataError{Error::posix(EIO), true}.description();
    EXPECT_EQ(logs.messages("items"),
              std::vector<std::string>{"Could not read folder icon metadata for /Unreadable: " + unreadableError});
    EXPECT_TRUE(observed.contains("/Unreadable")) << "a folder that cannot be read is still watched";
    EXPECT_FALSE(observed.contains("/file"));
}

TEST_F(PublicFolderIconProviderTest, LabelledSpecialFoldersAreTintedAndSymbolFoldersUseTheGenericArtwork) {
    metadata = {{kDownloads, folder(2)}, {"/Starred", folder(0, "star")}};
    ASSERT_TRUE(isArtwork(lookup(kDownloads)));
    EXPECT_EQ(artworkTypes, std::vector<FolderIconType>{FolderIconType::downloads});
    EXPECT_EQ(tints, std::vector<Color>{finderLabelColor(FolderLabelColor::green)});

    ASSERT_TRUE(isArtwork(lookup("/Starred")));
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0], std::make_pair(std::string("star"), kBlue)) << "the label table's blue without a label";
    ASSERT_TRUE(isArtwork(lookup("/Starred")));
    EXPECT_EQ(artworkTypes.size(), 2u) << "the same identity is served from the cache";

    // The provider is not told of this change. The next lookup has to notice the new symbol from
    // the metadata it reads.
    metadata[kDownloads] = folder(2, "star");
    ASSERT_TRUE(isArtwork(lookup(kDownloads)));
    EXPECT_EQ(artworkTypes.back(), FolderIconType::generic) << "a symbol folder always uses the generic artwork";
    metadata["/Starred"] = folder(6, "star");
    ASSERT_TRUE(isArtwork(lookup("/Starred")));
    EXPECT_EQ(artworkTypes.size(), 4u) << "a new label is a new identity";
    EXPECT_EQ(symbols.back().second, finderLabelColor(FolderLabelColor::red));
    // Four artworks were made for two folders, yet two remain: a folder's new identity replaces
    // its old entry instead of joining it.
    EXPECT_EQ(provider->artworkCount(), 2u);
}

TEST_F(PublicFolderIconProviderTest, FailedTintsAndSymbolsAreLoggedAndLeaveNothingCached) {
    metadata = {{"/Tinted", folder(5)}, {"/Marked", folder(0, "unknown")}};
    // Stays on for both lookups. The folder with the symbol has no label, and its log line below
    // speaks of the symbol alone.
    refusesRecolor = true;
    EXPECT_TRUE(isStandard(lookup("/Tinted"), false));
    const std::optional<FolderIconLookup> marked = lookup("/Marked");
    EXPECT_TRUE(isArtwork(marked)) << "the artwork as it was before the symbol";
    // The second folder did get artwork, but without its symbol, so it must not be kept as the
    // finished picture.
    EXPECT_EQ(provider->artworkCount(), 0u);
    EXPECT_EQ(logs.messages("items"), (std::vector<std::string>{
                                          "Could not recolor public.folder folder artwork for /Tinted",
                                          "Could not apply Finder folder symbol unknown to /Marked",
                                      }));
}

// Custom labels are part of the request; a vanished folder drops its artwork.
TEST_F(PublicFolderIconProviderTest, RequestsDifferByLabelAndAVanishedFolderDropsItsArtwork) {
    // The folder has no label itself. Without the custom label of the request it would get no
    // answer, like the plain folder in the first test.
    metadata = {{"/Projects", folder()}};
    ASSERT_TRUE(isArtwork(lookup("/Projects", FolderLabelColor::blue)));
    ASSERT_TRUE(isArtwork(lookup("/Projects", FolderLabelColor::gray)));
    EXPECT_EQ(provider->artworkCount(), 2u);
    EXPECT_GT(provider->artworkByteCost(), 0);
    // An empty map makes isDirectoryAt answer with no value, which is how the folder vanishes.
    metadata.clear();
    EXPECT_FALSE(lookup("/Projects", FolderLabelColor::blue));
    // The lookup drops the entry of the blue request. The gray one belongs to a different request
    // and stays.
    EXPECT_EQ(provider->artworkCount(), 1u);
}

// The cache keeps 32 entries and 16 MiB, the least recently used leaving first.
TEST_F(PublicFolderIconProviderTest, TheCacheIsBoundedByCountAndBytesAndNeverHoldsLargeImages) {
    struct Case {
        int pixels;
        int folders;
        std::size_t kept;
    };
    // 64-pixel artwork fills the count first; 512-pixel artwork (1 MiB each) the bytes.
    for (const Case& bound : {Case{64, 33, 32}, Case{512, 17, 16}}) {
        SCOPED_TRACE(bound.pixels);
        provider->removeAllIcons();
        artworkTypes.clear();
        artworkPixels = bound.pixels;
        for (int number = 0; number < bound.folders; ++number) {
            const std::string path = "/F" + std::to_string(number);
            metadata[path] = folder(1);
            // Just before the last insertion. With 33 folders this happens at number 32: /F0 is
            // touched, then adding /F32 pushes out /F1.
            if (number + 1 == bound.folders) {
                ASSERT_TRUE(isArtwork(lookup("/F0"))) << "a hit refreshes /F0, so /F1 is the oldest";
            }
            ASSERT_TRUE(isArtwork(lookup(path)));
        }
        EXPECT_EQ(provider->artworkCount(), bound.kept);
        EXPECT_LE(provider->artworkByteCost(), PublicFolderIconProvider::kArtworkByteLimit);
        // A hit leaves this number as it is, and a rebuild raises it by one.
        const std::size_t made = artworkTypes.size();
        ASSERT_TRUE(isArtwork(lookup("/F0")));
        EXPECT_EQ(artworkTypes.size(), made) << "/F0 stayed";
        ASSERT_TRUE(isArtwork(lookup("/F1")));
        EXPECT_EQ(artworkTypes.size(), made + 1) << "/F1 was evicted";
    }

    provider->removeAllIcons();
    EXPECT_EQ(provider->artworkByteCost(), 0);
    // At 4 MiB the image would fit the total limit, so the empty cache afterwards shows a separate
    // limit for a single image.
    artworkPixels = 1024;
    metadata["/Large"] = folder(1);
    ASSERT_TRUE(isArtwork(lookup("/Large")));
    EXPECT_EQ(provider->artworkCount(), 0u);
    EXPECT_FALSE(isCacheableFolderArtwork(square(1024, 0)));
    EXPECT_TRUE(isCacheableFolderArtwork(square(512, 0)));
    // The 16-pixel source does not matter: 300 points count as 600 pixels a side, which is over
    // the limit, while 256 points count as 512, which was just accepted.
    EXPECT_FALSE(isCacheableFolderArtwork(scaledIconDrawing(square(16, 0), 300, 1)))
        << "a drawing counts at twice its point size";
    EXPECT_TRUE(isCacheableFolderArtwork(scaledIconDrawing(square(16, 0), 256, 1)));
}

// A watched folder's change invalidates it and is reported; its observation ends with it.
TEST_F(PublicFolderIconProviderTest, AWatchedFolderChangeInvalidatesAndReportsIt) {
    metadata = {{"/Projects", folder(4)}, {"/Other", folder(4)}};
    ASSERT_TRUE(isArtwork(lookup("/Projects")));
    ASSERT_TRUE(isArtwork(lookup("/Other")));
    ASSERT_TRUE(observed.contains("/Projects"));
    // Plays the file system's part by calling the callback that the provider registered during the
    // lookup.
    observed.at("/Projects")();
    EXPECT_EQ(reports, (std::vector<std::string>{"icon /Projects", "directory /Projects"}));
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(provider->artworkCount(), 1u);
    EXPECT_EQ(provider->observationCount(), 1u);

    // /Projects is already gone from the cache, so keeping it saves nothing. /Other is not in the
    // kept list and loses both its artwork and its observation, the second cancellation.
    provider->retainIcons({FolderIconRequest::forFolder("/Projects", std::nullopt, FolderIconStyle::automatic)});
    EXPECT_EQ(provider->artworkCount(), 0u);
    EXPECT_EQ(provider->observationCount(), 0u);
    EXPECT_EQ(cancels, 2);
}

TEST_F(PublicFolderIconProviderTest, VolumesAnswerTheirOwnIcon) {
    // The label would give an ordinary folder tinted artwork. Being a volume takes precedence, as
    // the empty artworkTypes at the end confirms.
    FolderIconMetadata volume = folder(3);
    volume.isVolume = true;
    metadata = {{"/Volumes/Disk", volume}};
    const std::optional<FolderIconLookup> first = lookup("/Volumes/Disk");
    ASSERT_TRUE(first && first->isVolume());
    // The load is still held, so the answer already says "volume" but has no picture yet, and the
    // request counts as unsettled.
    EXPECT_FALSE(first->icon());
    EXPECT_FALSE(provider->isIconSettledForRequest(
        FolderIconRequest::forFolder("/Volumes/Disk", std::nullopt, FolderIconStyle::automatic), nullptr));
    ASSERT_EQ(volumeLoads.size(), 1u);
    // Finishing the load reports an icon change and no directory change. The next lookup then has
    // the picture.
    volumeLoads.front()(std::optional(square(64, 1)));
    EXPECT_EQ(reports, std::vector<std::string>{"icon /Volumes/Disk"});
    const std::optional<FolderIconLookup> loaded = lookup("/Volumes/Disk");
    ASSERT_TRUE(loaded && loaded->isVolume() && loaded->icon());
    EXPECT_TRUE(artworkTypes.empty());
}

} // namespace
} // namespace zelmar
