#pragma once

// NativeIconProviding: the icon cache's source of native icons, and NativeIconProvider, the one
// over a native icon loader. Main thread only; nothing waits.
//
// - `iconState` answers at once: `ready` with the cached result (starting a better lookup in the
//   background when it is smaller than the pixel size or prepared with the other preference),
//   `unavailable` for a request whose last lookup found nothing, else `loading` while one lookup per
//   request runs; later wishes (a larger size, the other preference) fold into the lookup under way.
// - A lookup that finishes stores its result and calls `iconDidChange` with its request; a failed
//   first lookup makes the request unavailable and calls it too; a failed upgrade keeps the older
//   image, logs that it does, and calls nothing.
// - File and application images are kept within a count and a byte limit, least recently used
//   first out, never the one just stored nor a retained one; generic images are kept apart.
// - `retain` keeps only the given file and application requests; `invalidate` forgets the requests
//   that refer to one of the paths (their URLs or the bundle their result came from);
//   `removeAll` forgets everything but the retained set; `applicationsDidChange` releases the
//   unavailable requests of those applications, forgets their cached images and marks their lookups
//   under way for one retry, answering whether it released, forgot or marked anything. Forgetting
//   cancels the lookups concerned; their answers are dropped.
// - Destroying the provider cancels its lookups.

#include "icons/cache/native/native_icon_loading.h"
#include "icons/cache/native/native_icon_request.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/uuid.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace zelmar {

class NativeIconProviding {
public:
    virtual ~NativeIconProviding() = default;

    std::function<void(const std::optional<NativeIconRequest>&)> iconDidChange;

    virtual NativeIconState iconState(const NativeIconRequest& request, std::int64_t pixelDimension,
                                      bool prefersLargestRepresentation) = 0;
    virtual void removeAll() = 0;
    virtual void invalidate(const std::set<std::string>& paths) = 0;
    virtual void retain(const std::unordered_set<NativeIconRequest>& requests) = 0;
    virtual bool applicationsDidChange(const std::set<std::string>& bundleIdentifiers) = 0;
};

class NativeIconProvider final : public NativeIconProviding, public std::enable_shared_from_this<NativeIconProvider> {
public:
    // Limits below 1 count as 1.
    static std::shared_ptr<NativeIconProvider> create(std::shared_ptr<NativeIconLoading> loader, MainExecutor& main,
                                                      std::int64_t imageLimit, std::int64_t imageByteLimit);
    ~NativeIconProvider() override;

    NativeIconState iconState(const NativeIconRequest& request, std::int64_t pixelDimension,
                              bool prefersLargestRepresentation) override;
    void removeAll() override;
    void invalidate(const std::set<std::string>& paths) override;
    void retain(const std::unordered_set<NativeIconRequest>& requests) override;
    bool applicationsDidChange(const std::set<std::string>& bundleIdentifiers) override;

    std::size_t cachedImageCount() const { return images_.size(); }
    std::int64_t cachedByteCount() const;
    std::size_t pendingLookupCount() const { return pending_.size(); }

private:
    struct CachedImage {
        NativeIconResult result;
        std::int64_t pixelDimension = 0;
        bool prefersLargestRepresentation = false;
        std::int64_t byteCost = 0;
        std::int64_t failedUpgradePixelDimension = 0;
        std::optional<bool> failedUpgradePrefersLargestRepresentation;
    };
    struct PendingLookup {
        Uuid id;
        TaskHandle<void> task;
        std::int64_t pixelDimension = 0;
        bool prefersLargestRepresentation = false;
    };

    NativeIconProvider(std::shared_ptr<NativeIconLoading> loader, MainExecutor& main, std::int64_t imageLimit,
                       std::int64_t imageByteLimit);

    CachedImage* cached(const NativeIconRequest& request);
    void upgradeIfNeeded(const NativeIconRequest& request, const CachedImage& image, std::int64_t n,
                         bool prefersLargest);
    void ensureLookup(const NativeIconRequest& request, std::int64_t n, bool prefersLargest);
    void startLookup(const NativeIconRequest& request, std::int64_t n, bool prefersLargest);
    static Task<void> runLookup(std::weak_ptr<NativeIconProvider> weak, std::shared_ptr<NativeIconLoading> loader,
                                NativeIconRequest request, std::int64_t n, bool prefersLargest, Uuid id);
    void completeLookup(const NativeIconRequest& request, std::int64_t n, bool prefersLargest, const Uuid& id,
                        std::optional<NativeIconResult> result);
    void touch(const NativeIconRequest& request);
    void evict();
    void forget(const NativeIconRequest& request);
    // Every request with a cached image, an unavailable answer or a lookup under way.
    void forEachKnownRequest(const std::function<void(const NativeIconRequest&)>& body) const;
    void notify(const NativeIconRequest& request);

    std::shared_ptr<NativeIconLoading> loader_;
    MainExecutor& main_;
    std::int64_t imageLimit_;
    std::int64_t imageByteLimit_;
    std::unordered_map<NativeIconRequest, CachedImage> images_;
    std::unordered_map<NativeGenericIconKind, CachedImage> genericImages_;
    std::list<NativeIconRequest> imageOrder_;
    std::unordered_set<NativeIconRequest> retainedRequests_;
    std::unordered_set<NativeIconRequest> unavailable_;
    std::unordered_map<NativeIconRequest, PendingLookup> pending_;
    std::unordered_set<NativeIconRequest> applicationRetries_;
};

// The bytes an image's bitmaps hold (a drawing holds none).
std::int64_t imageByteCost(const Image& image);

} // namespace zelmar
