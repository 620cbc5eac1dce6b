#pragma once

// WallpaperSampler: per display a small sampling copy of the wallpaper, and the average luminance
// of the wallpaper behind a screen rectangle, which decides the shade of palettes' item names. The
// palettes' views also draw over the sampling copies: their materials blur them.
//
// - Captures come from the capture operation (by default one desktop picture object per capture,
//   asked for the picture at the sampling size) and are reduced off the main thread to at most 1024
//   pixels on the longer side (wallpaper_sampling.h).
// - One capture per display at a time: callers asking for the same source join the request under
//   way. A request for a different source of the display cancels the older one, which then gives
//   nothing and leaves no image; a request whose source is gone when it ends gives nothing too. A
//   request is not a child of its callers: cancelling one does not end its wait, and the request
//   runs until it ends or the sampler cancels it.
// - A sampling image is reused while it is younger than 60 seconds (measured on the clock's
//   continuous timeline; a clock that went back makes it stale) and made for the very source asked
//   for. A failed capture is not kept.
// - `refreshSources` drops every image and request whose display changed (frame, scale or desktop
//   picture) or went, and answers whether it dropped any, so the caller can redraw.
// - Two displays with one identifier (the system never lists such): the first one counts, and
//   `refreshSources` logs the other.
// - The sources are read once and kept while the sources' stamp stays the same (views sample on
//   every paint); without a stamp, or when it cannot tell, they are read on every use. The poll
//   (`refreshSources`) always reads them afresh.
// - `sample` is what views draw: synchronous, never capturing in place. It answers the last sampling
//   image of the display that holds `frame`'s centre (else the nearest one), as long as that image
//   was made for the display's present frame and scale, and starts a new capture when the image is
//   missing, stale or of another source (at most once a minute for the same source, so a failing
//   capture is not retried on every paint). Reading it is observed: `revision` changes whenever an
//   image is stored or dropped. A sample carries the luminance memo of its image, so that what lies
//   behind the same rectangle is averaged once per image (backdrop_luminance.h).
// - `refreshSources` is polled by its owner; `holdsSamples` and the first-sample handler let the
//   owner poll only while there is something to refresh, so an idle program is never woken. The
//   owner may look at the stamp off the main thread (`stampReader`, with the stamp the sources were
//   last listed at) and call the poll only when it changed.
// Main thread only, but the stamp reader; destroying the sampler cancels its requests.

#include "palette/wallpaper/desktop_picture/desktop_picture_environment.h"
#include "palette/wallpaper/wallpaper_capture_source.h"
#include "palette/wallpaper/wallpaper_luminance_memo.h"

#include "display/display_identity.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/geometry.h"
#include "foundation/image/image.h"
#include "foundation/observation/observed.h"
#include "foundation/uuid.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar {

struct WallpaperSample {
    std::shared_ptr<const Image> image;
    // The display's frame, screen coordinates (y up); the image covers it.
    Rect screenFrame;
    // The averages taken over this very image so far; one per image.
    std::shared_ptr<WallpaperLuminanceMemo> luminance;

    bool operator==(const WallpaperSample&) const = default;
};

class WallpaperSampler : public std::enable_shared_from_this<WallpaperSampler> {
public:
    using Sources = std::function<std::vector<WallpaperCaptureSource>()>;
    using SourcesStamp = std::function<std::optional<WallpaperSourcesStamp>()>;
    using Capture = std::function<Task<std::optional<ImageRepresentation>>(WallpaperCaptureSource source)>;

    static constexpr Duration kMaximumImageAge = std::chrono::seconds(60);

    struct Services {
        Executor* main = nullptr;
        // Where captures are reduced and measured, off the main thread.
        Executor* imageWork = nullptr;
        Clock* clock = nullptr;
        Sources sources;
        // Optional: when it answers the stamp it answered when the sources were last read, they
        // are the same.
        SourcesStamp sourcesStamp;
        Capture capture;
    };

    static std::shared_ptr<WallpaperSampler> create(Services services);
    ~WallpaperSampler();
    WallpaperSampler(const WallpaperSampler&) = delete;
    WallpaperSampler& operator=(const WallpaperSampler&) = delete;

    // The displays as the screens list them now, with the workspace's desktop pictures.
    static Sources currentSources(std::shared_ptr<platform::Screens> screens,
                                  std::shared_ptr<platform::Workspace> workspace);
    // The revisions of both, when both can tell.
    static SourcesStamp currentSourcesStamp(std::shared_ptr<platform::Screens> screens,
                                            std::shared_ptr<platform::Workspace> workspace);
    // A new desktop picture object per capture, asked for the picture at the sampling size.
    static Capture captureWallpaper(std::shared_ptr<const DesktopPictureEnvironment> environment);

    bool refreshSources();
    // What tells the sources' stamp; empty without one. Callable from any thread, as the screens'
    // and the workspace's revisions are.
    const SourcesStamp& stampReader() const { return services_.sourcesStamp; }
    // The stamp the sources were last listed at; none before a listing with one.
    std::optional<WallpaperSourcesStamp> listedStamp() const {
        return keptSources_ ? std::optional(keptSources_->stamp) : std::nullopt;
    }
    Task<std::optional<double>> luminance(Rect behind, DisplaySnapshot on);
    Task<std::optional<WallpaperSamplingImage>> samplingImage(WallpaperCaptureSource source);

    std::optional<WallpaperSample> sample(const Rect& frame);
    std::uint64_t revision() const { return revision_.get(); }

    // True while the sampler holds an image or a capture of any display: only then is there
    // anything for a poll of the sources to refresh.
    bool holdsSamples() const { return !images_.empty() || !requests_.empty() || !shown_.empty(); }
    // Called when the sampler starts a capture while it holds nothing, so that the poll runs only
    // while something was sampled.
    void setOnFirstSample(std::function<void()> handler) { onFirstSample_ = std::move(handler); }

private:
    struct CachedImage {
        WallpaperCaptureSource source;
        WallpaperSamplingImage image;
        ContinuousInstant date;
    };
    struct CaptureRequest {
        Uuid id;
        WallpaperCaptureSource source;
        TaskHandle<std::optional<WallpaperSamplingImage>> task;
    };
    struct ShownImage {
        WallpaperCaptureSource source;
        // One pointer per image, so views see when it is replaced.
        std::shared_ptr<const Image> image;
        std::shared_ptr<WallpaperLuminanceMemo> luminance;
    };
    struct ViewCapture {
        WallpaperCaptureSource source;
        ContinuousInstant started;
        TaskHandle<std::optional<WallpaperSamplingImage>> task;
    };

    explicit WallpaperSampler(Services services) : services_(std::move(services)) {}

    using SourceDictionary = std::map<platform::DisplayID, WallpaperCaptureSource>;
    struct KeptSources {
        WallpaperSourcesStamp stamp;
        SourceDictionary byDisplay;
    };

    // The sources by display, the first of each identifier: the kept ones while the stamp is the
    // same. A relisting logs a later one of an identifier when asked.
    const SourceDictionary& sourceDictionary();
    const SourceDictionary& listSources(std::optional<WallpaperSourcesStamp> stamp, bool logsDuplicates);
    std::optional<WallpaperSourcesStamp> sourcesStamp() const;
    std::optional<WallpaperCaptureSource> firstSource(platform::DisplayID display);
    bool isListed(const WallpaperCaptureSource& source);
    bool isFresh(const CachedImage& cached, const WallpaperCaptureSource& source) const;
    void startViewCapture(const WallpaperCaptureSource& source);
    void noteImagesChanged() { revision_.set(revision_.get() + 1); }

    static Task<std::optional<WallpaperSamplingImage>> sampling(std::weak_ptr<WallpaperSampler> weak,
                                                                WallpaperCaptureSource source);
    static Task<std::optional<WallpaperSamplingImage>> request(Capture capture, Executor* imageWork,
                                                               WallpaperCaptureSource source);
    static Task<std::optional<double>> measure(std::weak_ptr<WallpaperSampler> weak, Rect behind, DisplaySnapshot on);

    Services services_;
    std::optional<KeptSources> keptSources_;
    // What a use without a stamp reads.
    SourceDictionary listedSources_;
    std::map<platform::DisplayID, CachedImage> images_;
    std::map<platform::DisplayID, CaptureRequest> requests_;
    // What views draw: the last image stored per display, kept past its age.
    std::map<platform::DisplayID, ShownImage> shown_;
    std::map<platform::DisplayID, ViewCapture> viewCaptures_;
    Observed<std::uint64_t> revision_{0};
    std::function<void()> onFirstSample_;
};

} // namespace zelmar
