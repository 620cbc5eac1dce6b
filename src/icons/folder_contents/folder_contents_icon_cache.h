#pragma once

// FolderContentsIconCache: the icons of the folder-contents popup's rows, each a square bitmap of
// exactly the row's pixel size, kept in a budget of its own. Main thread only.
//
// - `icon` loads a request's icon once however many rows ask at the same time: they all wait for
//   the one load and get its image. A load that brings nothing is logged ("Could not load folder
//   contents icon for %{public}s at %{public}ld pixels") and not remembered, so the next ask loads
//   again. The request's dates and size are part of it, so an entry changed on disk loads afresh.
// - `placeholderIcon` answers the generic icon of a kind at once, made once per size.
// - `invalidate` cancels every load (their waiting rows get none), empties the cache, takes a new
//   loader and raises `generation`, which the rows watch to ask again. Hints captured before it
//   are not trusted: such entries are read again. It runs when folder colours or the icon
//   appearance change, when the loader says its icons changed, and when `neverShowFullFolder`
//   changes.
// - Tasks hold the cache weakly; a load that an invalidation overtook never stores its result.

#include "icons/folder_contents/folder_contents_icon_loading.h"
#include "icons/sources/budget/icon_memory_budget.h"
#include "icons/sources/folders/folder_icon_providing.h"

#include "foundation/async/spawn.h"
#include "foundation/observation/observed.h"
#include "model/items/folder_contents_icon_kind.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace zelmar {

class FolderContentsIconCache : public std::enable_shared_from_this<FolderContentsIconCache> {
public:
    struct Request {
        Url url = Url::fileURL("/");
        double dimension = 20;
        std::int64_t pixelDimension = 40;
        FolderContentsIconKind kind = FolderContentsIconKind::document;
        FolderContentsAppearanceHints appearanceHints;
        std::optional<std::chrono::system_clock::time_point> dateModified;
        std::optional<std::chrono::system_clock::time_point> dateAttributesModified;
        std::optional<std::chrono::system_clock::time_point> dateCreated;
        std::optional<std::int64_t> size;

        bool operator==(const Request&) const = default;
        // The request as a key of the cache's images.
        std::string key() const;
    };
    struct RequestHash {
        std::size_t operator()(const Request& request) const { return std::hash<std::string>{}(request.key()); }
    };

    static constexpr std::int64_t kByteLimit = 128 * 1024 * 1024;

    struct Services {
        std::int64_t byteLimit = kByteLimit;
        bool observesMemoryPressure = true;
        // The system's memory-pressure reports the budget follows; none: only what it is told.
        platform::MemoryPressure* memoryPressure = nullptr;
        // Makes the loader of new loads; called at creation and at every invalidation.
        std::function<std::shared_ptr<NativeIconLoading>()> makeLoader;
        // The generic icon of a kind at a pixel size; safe from any thread.
        std::function<std::optional<Image>(FolderContentsIconKind, int pixels)> genericIcon;
        // Calls its handler on every folder colour or icon appearance change; may be null.
        std::function<std::shared_ptr<FolderIconObservation>(std::function<void()>)> makeFolderColorObservation;
        MainExecutor* main = nullptr;
        Clock* clock = nullptr;
    };

    static std::shared_ptr<FolderContentsIconCache> create(Services services);
    ~FolderContentsIconCache();

    Task<std::optional<Image>> icon(Request request, std::optional<Url> accessURL);
    // The icon of a request already loaded, without loading it.
    std::optional<Image> cachedIcon(const Request& request) const;
    std::optional<Image> placeholderIcon(FolderContentsIconKind kind, double dimension, double scale);
    void invalidate();
    void setNeverShowFullFolder(bool neverShowFullFolder);

    Observed<std::uint64_t> generation{0};
    Observed<bool> neverShowFullFolder{false};

    IconMemoryBudget& budget() { return *budget_; }
    std::size_t pendingCount() const { return pending_.size(); }
    const std::shared_ptr<NativeIconLoading>& loader() const { return loader_; }

private:
    struct Lookup {
        std::optional<TaskHandle<void>> task;
        std::optional<Image> image;
    };

    explicit FolderContentsIconCache(Services services);
    void configureLoader();
    static Task<void> load(std::weak_ptr<FolderContentsIconCache> weak, Request request,
                           std::shared_ptr<NativeIconLoading> loader, std::optional<Url> accessURL,
                           std::optional<Instant> invalidatedAt, std::shared_ptr<Lookup> lookup);
    static Task<std::optional<Image>> loadImage(Request request, std::shared_ptr<NativeIconLoading> loader,
                                                std::optional<Url> accessURL, std::optional<Instant> invalidatedAt);

    Services services_;
    std::shared_ptr<IconMemoryBudget> budget_;
    IconMemoryCache<Image> images_;
    std::shared_ptr<NativeIconLoading> loader_;
    std::shared_ptr<FolderIconObservation> folderColorObservation_;
    std::optional<Instant> appearanceHintsInvalidatedAt_;
    std::unordered_map<Request, std::shared_ptr<Lookup>, RequestHash> pending_;
};

} // namespace zelmar
