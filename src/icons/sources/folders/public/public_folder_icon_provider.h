#pragma once

// PublicFolderIconProvider: folder artwork from public facilities alone. Main thread only; nothing
// waits, and nothing is thrown to callers.
//
// - A lookup reads the folder's metadata and answers: absent for a path where nothing is, for a
//   file, an application and a plain folder without label, symbol or emoji (those are the system's
//   colour folders, which `invalidateSystemColorFolders` reports); the volume icon provider's answer
//   for a volume; `standard` for a folder with an emoji or a custom icon, or whose metadata cannot be
//   read ("Could not read folder icon metadata for %{public}s: %{public}s", unless the error log
//   already told); otherwise artwork: the generic or special-folder artwork (always generic with a
//   symbol) tinted with the label's fixed colour, with the symbol drawn on in the label's colour, or
//   the label table's blue without a label. A failed tint ("Could not recolor %{public}s folder
//   artwork for %{public}s") answers `standard`; a failed symbol ("Could not apply Finder folder
//   symbol %{public}s to %{public}s") answers the tinted artwork uncached.
// - Artwork is made at 512 pixels and cached per request (the label is part of the request) while
//   the identity its metadata gives stays the same: at most kArtworkCountLimit entries and
//   kArtworkByteLimit bytes, the least recently used evicted first; an image with a representation
//   larger than 512 pixels a side is never cached.
// - Every folder looked up or passed to `observeFolder` is watched (the observation keeps the
//   access lease alive) until it is invalidated, no longer retained or all icons are removed; a
//   change of its metadata or location invalidates it, then calls `iconDidChange` and
//   `directoryDidChange`. A volume icon change calls `iconDidChange`.

#include "icons/sources/folders/folder_icon_providing.h"
#include "icons/sources/folders/folder_icon_type.h"
#include "icons/sources/folders/metadata/folder_icon_metadata.h"
#include "icons/sources/volumes/volume_icon_provider.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

namespace zelmar {

class PublicFolderIconProvider final : public FolderIconProviding,
                                       public std::enable_shared_from_this<PublicFolderIconProvider> {
public:
    static constexpr std::int64_t kArtworkByteLimit = 16 * 1024 * 1024;
    static constexpr std::int64_t kArtworkCountLimit = 32;
    static constexpr std::int64_t kArtworkPixels = 512;

    // An observation of one folder that reports a change of its metadata or location.
    using MakeObservation =
        std::function<std::shared_ptr<FolderIconObservation>(const Url& folderURL, std::function<void()> onChange)>;

    struct Services {
        std::function<Expected<FolderIconMetadata, FolderIconMetadataError>(const Url&)> metadataProvider;
        // Whether something is at a path and whether it is a directory; none when nothing is.
        std::function<std::optional<bool>(const std::string& path)> isDirectoryAt;
        std::function<Image(FolderIconType)> folderArtworkProvider;
        std::function<std::optional<Image>(const Image&, const Color&)> recolor;
        std::function<std::optional<Image>(const Image&, const std::string& symbolName, const Color&)> composeSymbol;
        FolderIconTypeResolver folderIconTypeResolver;
        std::shared_ptr<VolumeIconProvider> volumeIconProvider;
        MakeObservation makeObservation;
        std::int64_t artworkByteLimit = kArtworkByteLimit;
        std::int64_t artworkCountLimit = kArtworkCountLimit;
    };

    static std::shared_ptr<PublicFolderIconProvider> create(Services services);
    ~PublicFolderIconProvider() override;

    std::optional<FolderIconLookup> iconForFolder(const Url& folderURL, std::optional<FolderLabelColor> customLabel,
                                                  const FolderIconLease& access);
    std::optional<FolderIconLookup> iconForRequest(const FolderIconRequest& request,
                                                   const FolderIconLease& access) override;
    bool isIconSettledForRequest(const FolderIconRequest& request, const FolderIconLease& access) override;
    void preparePixelDimension(std::int64_t, const FolderIconRequest&) override {}
    std::optional<bool> hasCustomFinderFolderIcon(const Url&) const override { return std::nullopt; }
    void observeFolder(const Url& folderURL, const FolderIconLease& access) override;
    std::set<std::string> invalidateSystemColorFolders() override;
    void invalidateFolder(const std::string& path) override;
    void retainIcons(const std::unordered_set<FolderIconRequest>& requests) override;
    void removeAllIcons() override;

    VolumeIconProvider& volumeIconProvider() { return *services_.volumeIconProvider; }
    std::size_t artworkCount() const { return artwork_.size(); }
    std::int64_t artworkByteCost() const { return artworkByteCost_; }
    std::size_t observationCount() const { return observations_.size(); }

private:
    struct ArtworkIdentity {
        FolderIconType folderType = FolderIconType::generic;
        std::optional<std::string> symbolName;
        std::int64_t labelNumber = 0;
        std::optional<Color> labelColor;
        std::optional<Color> symbolColor;
        bool operator==(const ArtworkIdentity&) const = default;
    };
    struct CachedArtwork {
        ArtworkIdentity identity;
        Image image;
        std::int64_t byteCost = 0;
        std::uint64_t access = 0;
    };
    // Keeps the access lease for as long as the folder is watched.
    class AccessRetainingObservation final : public FolderIconObservation {
    public:
        AccessRetainingObservation(std::shared_ptr<FolderIconObservation> observation, FolderIconLease access)
            : observation_(std::move(observation)), observationAccess_(std::move(access)) {}
        void cancel() override { observation_->cancel(); }

    private:
        std::shared_ptr<FolderIconObservation> observation_;
        FolderIconLease observationAccess_;
    };

    explicit PublicFolderIconProvider(Services services) : services_(std::move(services)) {}

    std::optional<FolderIconLookup> drawnArtwork(const FolderIconRequest& request, const FolderIconMetadata& metadata);
    std::optional<Image> lookUpArtwork(const FolderIconRequest& request, const ArtworkIdentity& identity);
    void storeArtwork(const Image& image, const FolderIconRequest& request, const ArtworkIdentity& identity);
    void dropArtwork(const FolderIconRequest& request);
    void removeArtworkWhere(const std::function<bool(const FolderIconRequest&)>& matches);
    void ensureObservation(const FolderIconRequest& request, const FolderIconLease& access);
    void handleObservedChange(const std::string& path);

    Services services_;
    std::map<std::string, std::shared_ptr<FolderIconObservation>> observations_;
    std::set<std::string> systemColorFolderPaths_;
    std::unordered_map<FolderIconRequest, CachedArtwork> artwork_;
    std::int64_t artworkByteCost_ = 0;
    std::uint64_t artworkAccess_ = 0;
};

// Whether every representation of the image is at most 512 pixels a side (a representation without
// pixels counts at twice the image's point size, rounded up).
bool isCacheableFolderArtwork(const Image& image);

} // namespace zelmar
