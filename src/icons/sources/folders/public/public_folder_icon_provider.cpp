/*
 * Answers folder icon lookups synchronously from metadata read on the spot, drawing label colours
 * and symbols onto folder artwork and passing volumes to a separate volume icon provider. A lookup
 * classifies the folder, makes sure it is watched, then returns cached artwork or draws and stores
 * it. Artwork is kept per request, while observations and the set of folders with the system's own
 * colour are kept per standardized path. A change seen by an observation clears what is held for
 * that path and ends the observation, so the folder is watched again only after another lookup or
 * `observeFolder` call.
 */
#include "icons/sources/folders/public/public_folder_icon_provider.h"

#include "icons/sources/standardized_path.h"

#include "foundation/logging/loggers.h"

#include <algorithm>
#include <cmath>

namespace zelmar {

namespace {

// The blue of the label table, for symbols on folders without a label.
constexpr Color kUnlabelledSymbolColor{54.0 / 255.0, 149.0 / 255.0, 1.0, 1.0};

bool fitsCachedSide(int pixels, double points) {
    const double side = pixels >= 1 ? pixels : std::ceil(points * 2);
    return side <= PublicFolderIconProvider::kArtworkPixels;
}

} // namespace

// Every representation must fit in both width and height, so one oversized representation keeps
// the whole image out of the cache. An image without representations passes here; `storeArtwork`
// checks the byte cost separately.
bool isCacheableFolderArtwork(const Image& image) {
    return std::all_of(image.representations().begin(), image.representations().end(),
                       [&](const ImageRepresentation& representation) {
                           return fitsCachedSide(representation.pixelsWide(), image.size().width) &&
                                  fitsCachedSide(representation.pixelsHigh(), image.size().height);
                       });
}

// The volume callback holds the provider weakly, since the provider itself owns a reference to the
// volume provider and a strong capture would form a cycle. `iconDidChange` is looked up when the
// callback fires, so it can be set after creation.
std::shared_ptr<PublicFolderIconProvider> PublicFolderIconProvider::create(Services services) {
    std::shared_ptr<PublicFolderIconProvider> provider(new PublicFolderIconProvider(std::move(services)));
    const std::weak_ptr<PublicFolderIconProvider> weak = provider;
    provider->services_.volumeIconProvider->iconDidChange = [weak](const std::string& path) {
        const std::shared_ptr<PublicFolderIconProvider> self = weak.lock();
        if (self && self->iconDidChange) {
            self->iconDidChange(path);
        }
    };
    return provider;
}

PublicFolderIconProvider::~PublicFolderIconProvider() {
    // The volume provider is held through a pointer and may outlive this object, so the callback
    // installed by `create` is removed.
    services_.volumeIconProvider->iconDidChange = nullptr;
    for (auto& [path, observation] : observations_) {
        observation->cancel();
    }
}

std::optional<FolderIconLookup> PublicFolderIconProvider::iconForRequest(const FolderIconRequest& request,
                                                                         const FolderIconLease& access) {
    if (request.isGeneric) {
        return std::nullopt;
    }
    return iconForFolder(request.folderURL, request.customLabel, access);
}

std::optional<FolderIconLookup> PublicFolderIconProvider::iconForFolder(const Url& folderURL,
                                                                        std::optional<FolderLabelColor> customLabel,
                                                                        const FolderIconLease& access) {
    // The key is built afresh with the automatic style and a standardized path, so requests that
    // differ only in style share one cache entry. The custom label stays part of the key.
    FolderIconRequest request{folderURL, customLabel, FolderIconStyle::automatic, false, standardizedPath(folderURL)};
    const std::optional<bool> isDirectory =
        services_.isDirectoryAt ? services_.isDirectoryAt(request.path) : std::optional<bool>();
    // No answer about the path, or no `isDirectoryAt` service at all, ends the lookup before
    // metadata is read.
    if (!isDirectory) {
        dropArtwork(request);
        return std::nullopt;
    }
    Expected<FolderIconMetadata, FolderIconMetadataError> read = services_.metadataProvider(folderURL);
    if (!read) {
        if (read.error().shouldLog) {
            Loggers::items.error("Could not read folder icon metadata for %{public}s: %{public}s", folderURL.path(),
                                 read.error().description());
        }
        if (*isDirectory) {
            ensureObservation(request, access);
        }
        return FolderIconLookup::Standard{true};
    }
    const FolderIconMetadata metadata = read->applyingCustomLabel(customLabel);
    const bool notDrawn = !metadata.isDirectory || metadata.isApplication;
    // A custom label hides the folder's own label, so this branch leaves `systemColorFolderPaths_`
    // alone; only a lookup without one may decide whether the path belongs there.
    if (customLabel) {
        if (notDrawn) {
            dropArtwork(request);
            return std::nullopt;
        }
    } else if (metadata.isVolume || notDrawn || metadata.hasCustomIcon || metadata.labelNumber != 0) {
        systemColorFolderPaths_.erase(request.path);
        if (notDrawn) {
            dropArtwork(request);
            return std::nullopt;
        }
    } else {
        // Reached only by a plain directory with no label and no custom icon. It may still have a
        // symbol, and therefore cached artwork that `invalidateSystemColorFolders` has to drop.
        systemColorFolderPaths_.insert(request.path);
    }
    ensureObservation(request, access);
    // An empty volume answer still says that the path is a volume, unlike the plain empty result
    // given for files and applications.
    if (metadata.isVolume) {
        dropArtwork(request);
        std::optional<Image> icon = services_.volumeIconProvider->iconForVolume(folderURL, access);
        return FolderIconLookup::Volume{icon ? std::optional(ProvidedFolderIcon{std::move(*icon), false})
                                             : std::nullopt};
    }
    return drawnArtwork(request, metadata);
}

// Turns metadata into a lookup in order of precedence: nothing to add, then emoji or custom icon,
// then cached artwork, then a new drawing. The first two also drop artwork left from an earlier
// state of the folder.
std::optional<FolderIconLookup> PublicFolderIconProvider::drawnArtwork(const FolderIconRequest& request,
                                                                       const FolderIconMetadata& metadata) {
    const bool labelled = metadata.labelNumber != 0;
    if (!labelled && !metadata.symbolName && !metadata.emoji) {
        dropArtwork(request);
        return std::nullopt;
    }
    if (metadata.emoji || metadata.hasCustomIcon) {
        dropArtwork(request);
        // The false flag tells this apart from a failed read: the metadata is known, and the
        // standard icon is the answer.
        return FolderIconLookup::Standard{false};
    }
    // The type is resolved only for a labelled folder without a symbol; a symbol always goes on
    // the generic folder.
    const FolderIconType type =
        labelled && !metadata.symbolName ? services_.folderIconTypeResolver.resolve(request) : FolderIconType::generic;
    const std::optional<Color> tint = metadata.effectiveLabelColor();
    const Color symbolColor = tint.value_or(kUnlabelledSymbolColor);
    // Holds what the drawing depends on, so a changed label, tint or symbol misses the cache. An
    // unlabelled folder with a symbol, for example, has label number 0 and takes the fallback blue
    // when there is no tint.
    const ArtworkIdentity identity{type, metadata.symbolName, metadata.labelNumber, tint,
                                   metadata.symbolName ? std::optional(symbolColor) : std::nullopt};
    if (std::optional<Image> cached = lookUpArtwork(request, identity)) {
        return FolderIconLookup::Artwork{ProvidedFolderIcon{std::move(*cached), false}};
    }
    Image image = services_.folderArtworkProvider(type);
    if (labelled) {
        // A label without a tint counts as a failed recolour. Nothing is stored on this path, so
        // the next lookup tries again.
        std::optional<Image> recolored = tint ? services_.recolor(image, *tint) : std::nullopt;
        if (!recolored) {
            Loggers::items.error("Could not recolor %{public}s folder artwork for %{public}s",
                                 std::string(rawValue(type)), request.folderURL.path());
            return FolderIconLookup::Standard{false};
        }
        image = std::move(*recolored);
    }
    if (metadata.symbolName) {
        std::optional<Image> composed = services_.composeSymbol(image, *metadata.symbolName, symbolColor);
        if (!composed) {
            Loggers::items.error("Could not apply Finder folder symbol %{public}s to %{public}s", *metadata.symbolName,
                                 request.folderURL.path());
            // The folder is returned without its symbol but not stored; otherwise the incomplete
            // image would be served for as long as the identity matched.
            return FolderIconLookup::Artwork{ProvidedFolderIcon{std::move(image), false}};
        }
        image = std::move(*composed);
    }
    // Storing has to come before the return, which moves the image away.
    storeArtwork(image, request, identity);
    return FolderIconLookup::Artwork{ProvidedFolderIcon{std::move(image), false}};
}

std::optional<Image> PublicFolderIconProvider::lookUpArtwork(const FolderIconRequest& request,
                                                             const ArtworkIdentity& identity) {
    const auto found = artwork_.find(request);
    if (found == artwork_.end()) {
        return std::nullopt;
    }
    // The entry was drawn for an earlier state of the folder, so it is removed together with its
    // share of the byte total.
    if (found->second.identity != identity) {
        artworkByteCost_ -= found->second.byteCost;
        artwork_.erase(found);
        return std::nullopt;
    }
    // The rising counter marks this entry as the most recently used, which is what eviction in
    // `storeArtwork` compares.
    found->second.access = ++artworkAccess_;
    return found->second.image;
}

void PublicFolderIconProvider::storeArtwork(const Image& image, const FolderIconRequest& request,
                                            const ArtworkIdentity& identity) {
    const auto cost = static_cast<std::int64_t>(image.byteCost());
    if (!isCacheableFolderArtwork(image) || cost < 1 || cost > services_.artworkByteLimit) {
        return;
    }
    // The request's old entry goes first, so its bytes are not counted against the replacement and
    // do not push out other folders.
    dropArtwork(request);
    // Evicts the least recently used entries until both limits hold. With a limit of 100 bytes, 90
    // held and a cost of 20, dropping an oldest entry of 30 leaves 60, and the new total is 80.
    // The cost was checked against the limit above, so an empty cache always has room.
    while (!artwork_.empty() && (static_cast<std::int64_t>(artwork_.size()) >= services_.artworkCountLimit ||
                                 artworkByteCost_ + cost > services_.artworkByteLimit)) {
        const auto oldest = std::min_element(artwork_.begin(), artwork_.end(), [](const auto& a, const auto& b) {
            return a.second.access < b.second.access;
        });
        artworkByteCost_ -= oldest->second.byteCost;
        artwork_.erase(oldest);
    }
    artwork_.insert_or_assign(request, CachedArtwork{identity, image, cost, ++artworkAccess_});
    artworkByteCost_ += cost;
}

void PublicFolderIconProvider::dropArtwork(const FolderIconRequest& request) {
    if (const auto found = artwork_.find(request); found != artwork_.end()) {
        artworkByteCost_ -= found->second.byteCost;
        artwork_.erase(found);
    }
}

// Keeps `artworkByteCost_` in step with the removed entries, so bulk removals should go through
// here.
void PublicFolderIconProvider::removeArtworkWhere(const std::function<bool(const FolderIconRequest&)>& matches) {
    std::erase_if(artwork_, [&](const auto& entry) {
        if (!matches(entry.first)) {
            return false;
        }
        artworkByteCost_ -= entry.second.byteCost;
        return true;
    });
}

// Keeps at most one observation per path, made with the access of the first caller. If the service
// returns none, nothing is recorded and the next call tries again.
void PublicFolderIconProvider::ensureObservation(const FolderIconRequest& request, const FolderIconLease& access) {
    if (observations_.contains(request.path) || !services_.makeObservation) {
        return;
    }
    const std::weak_ptr<PublicFolderIconProvider> weak = weak_from_this();
    std::shared_ptr<FolderIconObservation> observation =
        services_.makeObservation(request.folderURL, [weak, path = request.path] {
            if (const std::shared_ptr<PublicFolderIconProvider> self = weak.lock()) {
                self->handleObservedChange(path);
            }
        });
    if (observation) {
        observations_.emplace(request.path,
                              std::make_shared<AccessRetainingObservation>(std::move(observation), access));
    }
}

void PublicFolderIconProvider::handleObservedChange(const std::string& path) {
    // Invalidation comes before the callbacks, so a listener that looks the icon up at once does
    // not get the old artwork.
    invalidateFolder(path);
    if (iconDidChange) {
        iconDidChange(path);
    }
    if (directoryDidChange) {
        directoryDidChange(path);
    }
}

// The lookup is run for its side effects, since for a volume it asks the volume provider for the
// icon; its result is discarded and the volume provider then decides.
bool PublicFolderIconProvider::isIconSettledForRequest(const FolderIconRequest& request,
                                                       const FolderIconLease& access) {
    if (request.isGeneric) {
        return true;
    }
    (void)iconForFolder(request.folderURL, request.customLabel, access);
    return services_.volumeIconProvider->isIconSettledForVolume(request.folderURL);
}

void PublicFolderIconProvider::observeFolder(const Url& folderURL, const FolderIconLease& access) {
    ensureObservation(
        FolderIconRequest{folderURL, std::nullopt, FolderIconStyle::automatic, false, standardizedPath(folderURL)},
        access);
}

// Artwork with a custom label stays, because its colour does not come from the system. The set
// itself is kept and returned, including paths that had no cached artwork.
std::set<std::string> PublicFolderIconProvider::invalidateSystemColorFolders() {
    removeArtworkWhere([&](const FolderIconRequest& request) {
        return !request.customLabel && systemColorFolderPaths_.contains(request.path);
    });
    return systemColorFolderPaths_;
}

void PublicFolderIconProvider::invalidateFolder(const std::string& path) {
    // Stored keys are standardized, so the given path must be too before it is compared.
    const std::string normalized = standardizedPath(path);
    removeArtworkWhere([&](const FolderIconRequest& request) { return request.path == normalized; });
    systemColorFolderPaths_.erase(normalized);
    services_.volumeIconProvider->invalidateVolume(normalized);
    if (const auto found = observations_.find(normalized); found != observations_.end()) {
        const std::shared_ptr<FolderIconObservation> observation = std::move(found->second);
        // The entry leaves the map before `cancel` runs, while the local pointer keeps the
        // observation alive.
        observations_.erase(found);
        observation->cancel();
    }
}

// Artwork is retained per request but observations per path: if only the custom-labelled request
// for a folder is kept, its unlabelled artwork goes while the folder stays watched. Cancelling
// waits until all the state has been updated.
void PublicFolderIconProvider::retainIcons(const std::unordered_set<FolderIconRequest>& requests) {
    std::set<std::string> kept;
    for (const FolderIconRequest& request : requests) {
        kept.insert(request.path);
    }
    removeArtworkWhere([&](const FolderIconRequest& request) { return !requests.contains(request); });
    std::vector<std::shared_ptr<FolderIconObservation>> dropped;
    std::erase_if(observations_, [&](auto& entry) {
        if (kept.contains(entry.first)) {
            return false;
        }
        dropped.push_back(std::move(entry.second));
        return true;
    });
    std::erase_if(systemColorFolderPaths_, [&](const std::string& path) { return !kept.contains(path); });
    services_.volumeIconProvider->retainVolumes(kept);
    for (const std::shared_ptr<FolderIconObservation>& observation : dropped) {
        observation->cancel();
    }
}

void PublicFolderIconProvider::removeAllIcons() {
    systemColorFolderPaths_.clear();
    artwork_.clear();
    artworkByteCost_ = 0;
    // The observations are moved to a local map, so `observations_` is already empty while they
    // are being cancelled.
    std::map<std::string, std::shared_ptr<FolderIconObservation>> dropped = std::move(observations_);
    observations_.clear();
    services_.volumeIconProvider->removeAllVolumes();
    for (auto& [path, observation] : dropped) {
        observation->cancel();
    }
}

} // namespace zelmar
