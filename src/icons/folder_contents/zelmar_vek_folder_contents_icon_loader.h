#pragma once

// ZelmarVekFolderContentsIconLoader: draws the icons of folder-contents rows through its fallback's
// folder-aware load. An entry that is not a folder is asked as `ordinary`. A folder's configuration
// (its look, folder_contents_folder_appearance.h, and the label its iCloud tags give it through the
// Finder tag registry) is read on the work queue under access to the request's access URL; a
// configuration that cannot be read (logged "Could not read folder contents icon configuration for
// %{public}s: %{public}s" unless the error log says otherwise) hands the hints on instead.
//
// - `neverShowFullFolder`: folders without a custom icon are drawn by `forcedRenderer` as empty
//   folders, with no fallback (a render that cannot start or yields nothing is logged and answers
//   none); what cannot be read answers none.
// - Without it, a folder with a custom icon or with no label, symbol, emoji or tag label goes to the
//   fallback `prepared` with its look; any other folder is drawn by `bitmapLoader` with its tag
//   label, and goes to the prepared fallback when that cannot start ("Could not start native folder
//   contents artwork for %{public}s") or brings nothing ("IconServices returned no native folder
//   contents artwork for %{public}s").
// - The loader follows the tag registry while it lives (made again at the next hand-out when it
//   could not be made) and calls `didChange` once per change of its copy of the tag colours.
// - `loaderSource` hands the folder-contents icon cache the same loader every time, re-armed with a
//   fresh fallback, so the registry is followed across the cache's invalidations.
// Main thread only; a load takes the colours, setting and fallback when it starts, and a cancelled
// load answers none without a log line (a configuration read not yet started does not run).

#include "icons/folder_contents/folder_contents_folder_appearance.h"
#include "icons/folder_contents/folder_contents_icon_loading.h"
#include "icons/sources/folders/metadata/folder_icon_metadata.h"
#include "icons/sources/folders/rendering/folder_icon_rendering.h"
#include "icons/sources/folders/rendering/zelmar_vek_icon_services_folder_icon_loader.h"
#include "icons/sources/tags/finder_tag_registry.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class ZelmarVekFolderContentsIconLoader final : public FolderContentsIconLoading,
                                                public std::enable_shared_from_this<ZelmarVekFolderContentsIconLoader> {
public:
    struct Configuration {
        FolderContentsFolderAppearance appearance;
        // The label number the folder's iCloud tags give it, 0 included; absent without tags.
        std::optional<std::int64_t> finderLabelNumber;
        bool operator==(const Configuration&) const = default;
    };
    // Runs on the work queue; sees only the values taken when the load started.
    using ConfigurationReader = std::function<Expected<Configuration, FolderIconMetadataError>(
        const Url& folder, const std::optional<FinderTagColors>& colors, const FolderContentsAppearanceHints& hints,
        bool requiresCustomIconCheck)>;

    struct Services {
        std::function<std::shared_ptr<ZelmarVekFinderTagRegistryReading>()> makeRegistry;
        ConfigurationReader readConfiguration;
        SecurityScopedResourceAccess resourceAccess;
        // Draws the empty folders; none: such rows answer none (logged).
        std::shared_ptr<FolderIconRendering> forcedRenderer;
        // Draws the contents artwork of labelled, symbolled and tagged folders; none: they go to the
        // prepared fallback (logged).
        std::shared_ptr<ZelmarVekFolderBitmapLoading> bitmapLoader;
        // Both outlive every load.
        Executor* workQueue = nullptr;
        Executor* main = nullptr;
    };

    // Keeps the loader between the cache's hand-outs.
    struct Holder {
        std::shared_ptr<ZelmarVekFolderContentsIconLoader> loader;
    };

    static std::shared_ptr<ZelmarVekFolderContentsIconLoader> create(std::shared_ptr<NativeIconLoading> fallback,
                                                                     Services services);
    static std::shared_ptr<NativeIconLoading>
    loaderSource(const std::function<std::shared_ptr<NativeIconLoading>()>& makeFallback, Holder& holder,
                 const Services& services);
    // The default reader: iCloud tags through `isICloudItem` and the attributes, then the look.
    static ConfigurationReader readConfigurationWith(std::shared_ptr<const FolderIconMetadataReader> metadata,
                                                     std::shared_ptr<const platform::ExtendedAttributes> attributes,
                                                     std::function<bool(const Url&)> isICloudItem);
    ~ZelmarVekFolderContentsIconLoader() override;
    ZelmarVekFolderContentsIconLoader(const ZelmarVekFolderContentsIconLoader&) = delete;
    ZelmarVekFolderContentsIconLoader& operator=(const ZelmarVekFolderContentsIconLoader&) = delete;

    using NativeIconLoading::loadIcon;
    Task<std::optional<NativeIconResult>> loadIcon(NativeIconRequest request, std::int64_t pixelDimension,
                                                   bool prefersLargestRepresentation) override;
    Task<std::optional<NativeIconResult>> loadFolderContentsIcon(NativeIconRequest request, bool isFolder,
                                                                 FolderContentsAppearanceHints hints,
                                                                 std::int64_t pixelDimension) override;
    void setNeverShowFullFolder(bool neverShowFullFolder) override { neverShowFullFolder_ = neverShowFullFolder; }
    bool neverShowFullFolder() const { return neverShowFullFolder_; }
    const std::shared_ptr<NativeIconLoading>& fallback() const { return fallback_; }
    const std::optional<FinderTagColors>& colorsByName() const { return colorsByName_; }

private:
    ZelmarVekFolderContentsIconLoader(std::shared_ptr<NativeIconLoading> fallback, Services services)
        : fallback_(std::move(fallback)), services_(std::move(services)) {}
    void followRegistry();
    void checkColors();
    static Task<std::optional<Configuration>> configuration(Url folder, std::optional<Url> accessURL,
                                                            std::optional<FinderTagColors> colors,
                                                            FolderContentsAppearanceHints hints,
                                                            bool requiresCustomIconCheck, Services services);
    static Task<std::optional<NativeIconResult>> emptyFolderArtwork(Url folder, std::optional<Url> accessURL,
                                                                    Configuration configuration,
                                                                    std::int64_t pixelDimension, Services services);
    static Task<std::optional<Image>> nativeContentsArtwork(Url folder, std::optional<Url> accessURL,
                                                            std::optional<std::int64_t> finderLabelNumber,
                                                            std::int64_t pixelDimension, Services services);

    std::shared_ptr<NativeIconLoading> fallback_;
    Services services_;
    std::shared_ptr<ZelmarVekFinderTagRegistryReading> registry_;
    std::optional<FinderTagColors> colorsByName_;
    bool neverShowFullFolder_ = false;
};

} // namespace zelmar
