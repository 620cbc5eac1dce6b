#pragma once

// ObservedFolderIconProvider: the folder icon provider of the item icon cache. For every folder
// path it is asked about it reads the folder's state off the main thread, watches the folder, and
// has its artwork drawn by the renderer at the largest pixel size announced, at most
// `maximumConcurrentRenders` renders at once. Main thread only; lookups never wait.
//
// - A lookup answers what is known: the finished artwork; the standard folder icon while the
//   artwork is pending (`metadataUnavailable` until the first read); nothing for a file or an
//   application; for a volume what the public provider answers (its own icon, VolumeIconProvider).
// - The public provider watches what `observeFolder` is given, and its changes and volume icon
//   changes are reported as an icon change, then a directory change.
// - Changes on disk (through the observation) gather per folder and are read in one go once the
//   read in flight ends; a read whose folder moved meanwhile is thrown away. Artwork whose state
//   changed is drawn again; a render that an invalidation overtook is dropped and drawn again.
// - A failed read keeps its changes pending and is tried again after a back-off that doubles from
//   kFirstReadRetry up to kLongestReadRetry, so a transient error cannot leave an icon stale; a
//   folder that is gone is reported through `directoryDidChange` instead and not retried.
// - `retainIcons` forgets folders and artwork outside the set, cancelling their observations,
//   reads and renders; cancelled renders still complete and free their slots.
// - A change of the workspace's file labels reads every folder's metadata again.
// - Every callback handed out holds the provider weakly; destroying it stops everything.

#include "icons/sources/folders/folder_icon_providing.h"
#include "icons/sources/folders/observation/folder_icon_state_reader.h"
#include "icons/sources/folders/public/public_folder_icon_provider.h"
#include "icons/sources/folders/rendering/folder_icon_rendering.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/spawn.h"
#include "foundation/uuid.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

namespace zelmar {

class ObservedFolderIconProvider final : public FolderIconProviding,
                                         public std::enable_shared_from_this<ObservedFolderIconProvider> {
public:
    using MakeObservation =
        std::function<std::shared_ptr<FolderIconObservation>(const Url&, std::function<void(FolderIconChange)>)>;

    static constexpr Duration kFirstReadRetry = std::chrono::seconds(1);
    static constexpr Duration kLongestReadRetry = std::chrono::seconds(60);

    struct Services {
        std::shared_ptr<FolderIconRendering> renderer;
        std::int64_t maximumConcurrentRenders = 4;
        FolderIconStateReadOperation read;
        MakeObservation makeObservation;
        // Answers volumes and watches what `observeFolder` is given.
        std::shared_ptr<PublicFolderIconProvider> volumes;
        // The observation of the workspace's file labels; none: label changes are not followed.
        std::function<std::shared_ptr<FolderIconObservation>(std::function<void()>)> makeFileLabelObservation;
        MainExecutor* main = nullptr;
        Clock* clock = nullptr;
    };

    static std::shared_ptr<ObservedFolderIconProvider> create(Services services);
    ~ObservedFolderIconProvider() override;

    std::optional<FolderIconLookup> iconForRequest(const FolderIconRequest& request,
                                                   const FolderIconLease& access) override;
    bool isIconSettledForRequest(const FolderIconRequest& request, const FolderIconLease& access) override;
    void preparePixelDimension(std::int64_t pixelDimension, const FolderIconRequest& request) override;
    void observeFolder(const Url& folderURL, const FolderIconLease& access) override;
    std::set<std::string> invalidateSystemColorFolders() override;
    void invalidateFolder(const std::string& path) override;
    void retainIcons(const std::unordered_set<FolderIconRequest>& requests) override;
    void removeAllIcons() override;

    // Whether the folder shows a Finder custom image; none before its first read.
    std::optional<bool> hasCustomFinderFolderIcon(const Url& url) const override;
    std::size_t renderCount() const { return jobs_.size(); }

private:
    struct Directory {
        Directory(Url url, FolderIconLease access) : url(std::move(url)), access(std::move(access)) {}

        Url url;
        FolderIconLease access;
        std::optional<FolderIconSnapshot> snapshot;
        std::shared_ptr<FolderIconObservation> observation;
        bool attemptedObservation = false;
        FolderIconChange pending{FolderIconChange::metadata | FolderIconChange::contents};
        bool isReading = false;
        std::shared_ptr<FolderIconStateRead> operation;
        bool observesContents = false;
        std::uint64_t locationRevision = 0;
        bool settled = false;
        Duration nextRetry = kFirstReadRetry;
        std::optional<TaskHandle<void>> retry;
    };
    struct Artwork {
        std::optional<ProvidedFolderIcon> icon;
        std::int64_t pixelDimension = 128;
        std::uint64_t revision = 0;
        bool needsRender = true;
        bool settled = false;
        std::optional<Uuid> job;
    };
    struct Job {
        std::shared_ptr<FolderIconRenderingRequest> token;
        FolderIconLease access;
    };

    explicit ObservedFolderIconProvider(Services services);

    std::shared_ptr<Directory> directoryForRequest(const FolderIconRequest& request, const FolderIconLease& access);
    std::shared_ptr<Artwork> artworkForRequest(const FolderIconRequest& request);
    void updateContentsDependency(const std::string& path, Directory& directory);
    void readIfNeeded(const std::string& path, const std::shared_ptr<Directory>& directory);
    void didRead(const std::string& path, const std::shared_ptr<Directory>& directory, std::uint64_t revision,
                 bool hadSnapshot, FolderIconChange changes, FolderIconStateResult result);
    void scheduleRetry(const std::string& path, const std::shared_ptr<Directory>& directory);
    static Task<void> retryRead(std::weak_ptr<ObservedFolderIconProvider> weak, std::weak_ptr<Directory> directory,
                                std::string path, Duration delay, Clock* clock);
    bool startObservationIfNeeded(const std::string& path, const std::shared_ptr<Directory>& directory);
    void handleChange(FolderIconChange changes, const std::string& path, const std::shared_ptr<Directory>& directory);
    void invalidateArtwork(const std::function<bool(const FolderIconRequest&)>& matches);
    void scheduleRenders();
    void didRender(const Uuid& id, const FolderIconRequest& request, const std::weak_ptr<Artwork>& artwork,
                   const std::weak_ptr<Directory>& directory, std::uint64_t revision, std::int64_t pixels,
                   std::optional<ProvidedFolderIcon> icon);
    void reportArtwork(const FolderIconRequest& request);
    void reportIconChange(const std::string& path);
    void reportDirectoryChange(const std::string& path);

    Services services_;
    std::shared_ptr<FolderIconObservation> fileLabels_;
    std::map<std::string, std::shared_ptr<Directory>> directories_;
    std::unordered_map<FolderIconRequest, std::shared_ptr<Artwork>> artwork_;
    std::map<Uuid, Job> jobs_;
    bool isScheduling_ = false;
};

} // namespace zelmar
