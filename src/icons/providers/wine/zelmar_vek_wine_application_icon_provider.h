#pragma once

// ZelmarVekWineApplicationIconProvider: the icon of a Windows program run under Wine, read from the
// executable its process mapped, one process launch at a time (keyed by process identifier and
// launch ordinal; requests without both get nothing and count as settled).
//
// - The first request for a launch starts one load: the loader runs on the load queue (the shared
//   concurrent executor), never on the main thread, and its result comes back to the main thread,
//   where a load id drops results of loads that were discarded meanwhile.
// - A loaded icon is decoded and, when asked, fitted into the body of an application icon
//   (wine_icon_shape.h); it is served under the `process` identity of its launch. Every other end
//   (a failure, which is logged, not a Wine process, no icon, an icon that does not decode) marks
//   the launch failed: it is not tried again until it is discarded or forgotten. Either way
//   `iconDidChange` fires once with the launch's identity.
// - At most 256 completed launches are remembered, the oldest forgotten first.
// - Discarding cancels a running load; nothing discarded fires `iconDidChange`.
// Main thread only. Loads hold the provider weakly; destroying it cancels them.

#include "icons/providers/application_icon_providing.h"
#include "icons/providers/wine/wine_icon_loader.h"

#include "platform/system/image_codec.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/uuid.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace zelmar {

class ZelmarVekWineApplicationIconProvider final : public ApplicationIconProviding {
public:
    // Any thread: the load result of one process.
    using Loader = std::function<ZelmarVekWineIconLoadResult(std::int32_t processIdentifier)>;

    struct ProcessLaunchKey {
        std::int32_t processIdentifier = 0;
        std::uint64_t launchOrdinal = 0;
        bool operator==(const ProcessLaunchKey&) const = default;
    };
    struct ProcessLaunchKeyHash {
        std::size_t operator()(const ProcessLaunchKey& key) const noexcept;
    };
    struct CachedIcon {
        Bytes data;
        Url executableURL;
        Image image;
    };
    struct Loading {
        Uuid id;
        TaskHandle<void> task;
    };
    struct Environment {
        // Where loads run; outlives the provider.
        Executor* loadQueue = nullptr;
        MainExecutor* main = nullptr;
        // Decodes the ICO bytes.
        std::shared_ptr<const platform::ImageCodec> imageCodec;
    };

    static constexpr std::size_t kCompletedLaunchLimit = 256;

    ZelmarVekWineApplicationIconProvider(Loader loader, bool shouldScaleExtractedIconToFitMacOSIconShape,
                                         Environment environment);
    ~ZelmarVekWineApplicationIconProvider() override;

    // The loader of this system: `loadWineIcon` over the facilities.
    static Loader standardLoader(WineIconLoaderFacilities facilities);

    std::optional<ProvidedApplicationIcon> icon(const ApplicationIconRequest& request) override;
    bool isIconSettled(const ApplicationIconRequest& request) override;
    void discardIcon(const ApplicationIconRequest& request) override;
    void discardAllIcons() override;

private:
    static std::optional<ProcessLaunchKey> keyOf(const ApplicationIconRequest& request);
    static Task<void> load(Loader loader, ProcessLaunchKey key, Uuid loadID,
                           std::weak_ptr<ZelmarVekWineApplicationIconProvider*> provider, MainExecutor* main);

    void startLoading(const ProcessLaunchKey& key);
    void finishLoading(ZelmarVekWineIconLoadResult result, const ProcessLaunchKey& key, const Uuid& loadID);
    void recordCompletion(const ProcessLaunchKey& key);

    const Loader loader_;
    const bool shouldScaleExtractedIconToFitMacOSIconShape_;
    const Environment environment_;
    std::unordered_map<ProcessLaunchKey, CachedIcon, ProcessLaunchKeyHash> icons_;
    std::unordered_map<ProcessLaunchKey, Loading, ProcessLaunchKeyHash> loadings_;
    std::unordered_set<ProcessLaunchKey, ProcessLaunchKeyHash> failedProcessLaunches_;
    // Oldest first, each completed launch once.
    std::deque<ProcessLaunchKey> completedProcessLaunchOrder_;
    // What the loads hold weakly in place of the provider.
    std::shared_ptr<ZelmarVekWineApplicationIconProvider*> self_;
};

} // namespace zelmar
