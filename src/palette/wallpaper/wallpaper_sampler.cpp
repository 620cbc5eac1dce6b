/*
 * Turns display sources into small wallpaper images and hands them to two kinds of users:
 * `luminance` waits for an image and measures it, while `sample` answers at once from the last
 * stored image and starts a capture on the side. Both end in `sampling`, which answers from
 * `images_`, joins or starts an entry of `requests_`, and on success stores into `images_` and
 * `shown_` and raises the revision. Bookkeeping stays on the main thread and pixel work hops to
 * the image executor. Waiting tasks hold the sampler weakly, so everything looked up before a wait
 * is looked up again after it.
 */
#include "palette/wallpaper/wallpaper_sampler.h"

#include "palette/wallpaper/desktop_picture/solvane.h"
#include "palette/wallpaper/wallpaper_sampling.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

#include <cmath>
#include <limits>

namespace zelmar {

namespace {

// Zero inside the display and on its edges. For a display spanning 0 to 1440 by 0 to 900, the
// point (1500, 950) gives 60 * 60 + 50 * 50 = 6100; the root is left out because distances are
// only compared.
double distanceSquared(const Rect& display, Point point) {
    const double dx = point.x < display.minX()   ? display.minX() - point.x
                      : point.x > display.maxX() ? point.x - display.maxX()
                                                 : 0;
    const double dy = point.y < display.minY()   ? display.minY() - point.y
                      : point.y > display.maxY() ? point.y - display.maxY()
                                                 : 0;
    return dx * dx + dy * dy;
}

// What was made `age` ago still serves; an age below zero (a clock that went back) is unknown.
bool isYoungEnough(Duration age) {
    // The upper bound is exclusive: at exactly 60 seconds the answer is no.
    return age >= Duration::zero() && age < WallpaperSampler::kMaximumImageAge;
}

// The image is taken by value so that the coroutine owns it after the hop to the other executor,
// when the caller's copy may be gone.
Task<std::optional<WallpaperSamplingImage>> reduceOn(Executor* work, ImageRepresentation image) {
    co_await resumeOn(*work);
    co_return makeSamplingImage(image);
}

Task<std::optional<double>> measureOn(Executor* work, WallpaperSamplingImage image, Rect region, Rect displayFrame) {
    co_await resumeOn(*work);
    co_return averageLuminance(image, region, displayFrame);
}

Task<std::optional<ImageRepresentation>> captureWith(std::shared_ptr<const DesktopPictureEnvironment> environment,
                                                     WallpaperCaptureSource source) {
    // The screen is looked up anew because a source is only a description, and its display may
    // have gone since it was listed. A screen without an identifier matches no source.
    std::optional<platform::ScreenInfo> screen;
    for (const platform::ScreenInfo& candidate : environment->screens->screens()) {
        if (candidate.displayID == source.displayID) {
            screen = candidate;
            break;
        }
    }
    if (!screen) {
        Loggers::windows.log("Could not find display %{public}u for wallpaper capture", source.displayID);
        co_return std::nullopt;
    }
    const std::shared_ptr<Solvane> solvane = Solvane::create(*screen, environment);
    const SamplingPixelSize pixels = samplingPixelSize(source);
    // The picture's size is set in points, so the pixel size is divided by the scale: 1024 pixels
    // at scale 2 become 512 points.
    solvane->setImageWidth(pixels.width / source.scale);
    solvane->setImageHeight(pixels.height / source.scale);
    std::optional<ImageRepresentation> image = co_await Solvane::loadDesktopCGImage(solvane, false);
    if (!image) {
        Loggers::windows.log("Could not capture the wallpaper for display %{public}u", source.displayID);
    }
    co_return image;
}

} // namespace

std::shared_ptr<WallpaperSampler> WallpaperSampler::create(Services services) {
    // The constructor is private, which rules out make_shared. Shared ownership is required, as
    // weak_from_this yields an empty pointer otherwise and every sampling would end with nothing.
    return std::shared_ptr<WallpaperSampler>(new WallpaperSampler(std::move(services)));
}

// Tasks can outlive the sampler because they hold it weakly, so both the requests and the view
// tasks waiting on them are told to stop here.
WallpaperSampler::~WallpaperSampler() {
    for (const auto& [display, request] : requests_) {
        request.task.cancel();
    }
    for (const auto& [display, capture] : viewCaptures_) {
        capture.task.cancel();
    }
}

WallpaperSampler::Sources WallpaperSampler::currentSources(std::shared_ptr<platform::Screens> screens,
                                                           std::shared_ptr<platform::Workspace> workspace) {
    return [screens, workspace] {
        std::vector<WallpaperCaptureSource> sources;
        for (const platform::ScreenInfo& screen : screens->screens()) {
            // Every map of the sampler is keyed by the identifier, so a screen without one cannot
            // be sampled.
            if (screen.displayID) {
                sources.push_back(WallpaperCaptureSource{*screen.displayID, screen.frame, screen.backingScale,
                                                         workspace->desktopImageURL(*screen.displayID)});
            }
        }
        return sources;
    };
}

WallpaperSampler::SourcesStamp WallpaperSampler::currentSourcesStamp(std::shared_ptr<platform::Screens> screens,
                                                                     std::shared_ptr<platform::Workspace> workspace) {
    return [screens, workspace]() -> std::optional<WallpaperSourcesStamp> {
        const std::optional<std::uint64_t> displays = screens->revision();
        const std::optional<std::uint64_t> pictures = workspace->desktopImageRevision();
        // One revision alone would miss changes of the other kind, so a missing one voids the
        // whole stamp and the sources are read again on each use.
        if (!displays || !pictures) {
            return std::nullopt;
        }
        return WallpaperSourcesStamp{*displays, *pictures};
    };
}

WallpaperSampler::Capture
WallpaperSampler::captureWallpaper(std::shared_ptr<const DesktopPictureEnvironment> environment) {
    return [environment](WallpaperCaptureSource source) { return captureWith(environment, std::move(source)); };
}

std::optional<WallpaperSourcesStamp> WallpaperSampler::sourcesStamp() const {
    // The function is optional, and calling an empty std::function throws.
    return services_.sourcesStamp ? services_.sourcesStamp() : std::nullopt;
}

// The reference points into keptSources_ or listedSources_ and holds only until the next listing,
// so copy what must last longer, as firstSource does.
const WallpaperSampler::SourceDictionary& WallpaperSampler::sourceDictionary() {
    const std::optional<WallpaperSourcesStamp> stamp = sourcesStamp();
    if (stamp && keptSources_ && keptSources_->stamp == *stamp) {
        return keptSources_->byDisplay;
    }
    // Not logged here: views look on every paint, the poll logs once a minute.
    return listSources(stamp, false);
}

const WallpaperSampler::SourceDictionary& WallpaperSampler::listSources(std::optional<WallpaperSourcesStamp> stamp,
                                                                        bool logsDuplicates) {
    SourceDictionary sources;
    for (WallpaperCaptureSource& source : services_.sources()) {
        // Read before the move below, since the log still needs it afterwards.
        const platform::DisplayID display = source.displayID;
        if (!sources.emplace(display, std::move(source)).second && logsDuplicates) {
            Loggers::windows.error("Display %{public}u is listed more than once; the wallpaper sampler keeps its first "
                                   "source",
                                   display);
        }
    }
    if (!stamp) {
        // Dropping the kept list also empties listedStamp, so no later stamp can match a list
        // older than this one.
        keptSources_.reset();
        listedSources_ = std::move(sources);
        return listedSources_;
    }
    // The stamp was read before the sources. A change between the two readings leaves an old stamp
    // on a newer list, which costs one extra listing; the other order could hide the change.
    keptSources_ = KeptSources{*stamp, std::move(sources)};
    return keptSources_->byDisplay;
}

std::optional<WallpaperCaptureSource> WallpaperSampler::firstSource(platform::DisplayID display) {
    const SourceDictionary& sources = sourceDictionary();
    const auto found = sources.find(display);
    return found == sources.end() ? std::nullopt : std::optional(found->second);
}

// Compares every field, so a display that is still there but has moved or has a new picture counts
// as not listed. A missing display gives an empty optional, which equals no source.
bool WallpaperSampler::isListed(const WallpaperCaptureSource& source) {
    return firstSource(source.displayID) == source;
}

bool WallpaperSampler::isFresh(const CachedImage& cached, const WallpaperCaptureSource& source) const {
    return cached.source == source && isYoungEnough(services_.clock->continuousNow() - cached.date);
}

bool WallpaperSampler::refreshSources() {
    // A copy: cancelling a request below must not see the list it walks change under it.
    const SourceDictionary current = listSources(sourcesStamp(), true);
    // Stale means the display is gone or differs in any field. Age plays no part here; isFresh
    // judges that when an image is asked for.
    const auto isStale = [&](platform::DisplayID display, const WallpaperCaptureSource& source) {
        const auto found = current.find(display);
        return found == current.end() || !(found->second == source);
    };
    bool changed = false;
    for (auto image = images_.begin(); image != images_.end();) {
        if (isStale(image->first, image->second.source)) {
            image = images_.erase(image);
            changed = true;
        } else {
            ++image;
        }
    }
    for (auto request = requests_.begin(); request != requests_.end();) {
        if (isStale(request->first, request->second.source)) {
            // Waiters hold their own copy of the request, so erasing the entry does not strand
            // them: they see the cancelled task and answer nothing.
            request->second.task.cancel();
            request = requests_.erase(request);
            changed = true;
        } else {
            ++request;
        }
    }
    // Only displays that went lose their shown image. One whose picture changed keeps the old
    // image here, so views have something to draw until the new capture is stored.
    std::erase_if(shown_, [&](const auto& entry) { return !current.contains(entry.first); });
    if (changed) {
        noteImagesChanged();
    }
    return changed;
}

Task<std::optional<WallpaperSamplingImage>> WallpaperSampler::samplingImage(WallpaperCaptureSource source) {
    return sampling(weak_from_this(), std::move(source));
}

// Static, with a weak pointer that is locked only before and after the wait: a slow capture then
// does not keep the sampler alive, and its destructor can run and cancel the request.
Task<std::optional<WallpaperSamplingImage>> WallpaperSampler::sampling(std::weak_ptr<WallpaperSampler> weak,
                                                                       WallpaperCaptureSource source) {
    std::optional<CaptureRequest> request;
    const platform::DisplayID key = source.displayID;
    {
        const std::shared_ptr<WallpaperSampler> sampler = weak.lock();
        if (!sampler) {
            co_return std::nullopt;
        }
        if (const auto cached = sampler->images_.find(key);
            cached != sampler->images_.end() && sampler->isFresh(cached->second, source)) {
            co_return cached->second.image;
        }
        // Read before the stale image is erased and the request added, so that replacing what was
        // held does not count as a first sample.
        const bool heldSamples = sampler->holdsSamples();
        // The revision stays as it is: views draw from `shown_`, which this does not touch.
        sampler->images_.erase(key);
        if (const auto found = sampler->requests_.find(key);
            found != sampler->requests_.end() && found->second.source == source) {
            request = found->second;
        } else {
            if (found != sampler->requests_.end()) {
                // Cancelled and erased before the new request goes in, because emplace leaves an
                // existing entry in place.
                found->second.task.cancel();
                sampler->requests_.erase(found);
            }
            request = CaptureRequest{
                Uuid::random(), source,
                spawn(*sampler->services_.main,
                      WallpaperSampler::request(sampler->services_.capture, sampler->services_.imageWork, source))};
            sampler->requests_.emplace(key, *request);
            // Called after the request is recorded, so a handler that asks holdsSamples already
            // gets true.
            if (!heldSamples && sampler->onFirstSample_) {
                sampler->onFirstSample_();
            }
        }
    }
    std::optional<WallpaperSamplingImage> value;
    try {
        value = co_await request->task;
    } catch (const CancellationError&) {
        // The request was dropped unrun: the program is ending.
    }
    const std::shared_ptr<WallpaperSampler> sampler = weak.lock();
    if (!sampler) {
        co_return std::nullopt;
    }
    // During the wait a newer request may have taken this display's place, or another caller who
    // joined may have removed the entry. Comparing the id removes this request and no other.
    if (const auto found = sampler->requests_.find(key);
        found != sampler->requests_.end() && found->second.id == request->id) {
        sampler->requests_.erase(found);
    }
    const bool cancelled = request->task.isCancelled();
    const bool listed = sampler->isListed(source);
    // A request that ran to its end is still discarded when it was cancelled or its display
    // changed meanwhile. The age counts from this moment, not from the start of the capture.
    if (!cancelled && value && listed) {
        const CachedImage cached{source, *value, sampler->services_.clock->continuousNow()};
        sampler->images_.insert_or_assign(key, cached);
        // Image and memo are replaced together, so averages taken over the old picture cannot be
        // found for the new one.
        sampler->shown_.insert_or_assign(key, ShownImage{source, std::make_shared<const Image>(value->image),
                                                         std::make_shared<WallpaperLuminanceMemo>()});
        sampler->noteImagesChanged();
    }
    if (cancelled || !listed) {
        co_return std::nullopt;
    }
    co_return value;
}

// Gets the capture operation and the executor as arguments so that it runs without the sampler.
// Cancellation is looked at before the capture and again before the reduction, which spares
// whichever step has not begun.
Task<std::optional<WallpaperSamplingImage>> WallpaperSampler::request(Capture capture, Executor* imageWork,
                                                                      WallpaperCaptureSource source) {
    if (currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    std::optional<ImageRepresentation> image = co_await capture(source);
    if (!image || currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    co_return co_await reduceOn(imageWork, std::move(*image));
}

Task<std::optional<double>> WallpaperSampler::luminance(Rect behind, DisplaySnapshot on) {
    return measure(weak_from_this(), behind, std::move(on));
}

Task<std::optional<double>> WallpaperSampler::measure(std::weak_ptr<WallpaperSampler> weak, Rect behind,
                                                      DisplaySnapshot on) {
    if (currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    std::optional<WallpaperCaptureSource> source;
    Executor* imageWork = nullptr;
    // The lock ends with this block, before the waits below. The executor is a plain pointer, so
    // it has to outlive the sampler and any measurement still running.
    if (const std::shared_ptr<WallpaperSampler> sampler = weak.lock()) {
        source = sampler->firstSource(on.directDisplayID);
        imageWork = sampler->services_.imageWork;
    }
    // Also covers a sampler that is gone. A snapshot that disagrees with the listed frame or scale
    // describes another arrangement of displays, where `behind` would fall on the wrong part of
    // the image.
    if (!source || !(source->frame == on.frame) || !(source->scale == on.scale)) {
        co_return std::nullopt;
    }
    const std::optional<WallpaperSamplingImage> image = co_await sampling(weak, *source);
    if (!image || currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    co_return co_await measureOn(imageWork, *image, behind, source->frame);
}

std::optional<WallpaperSample> WallpaperSampler::sample(const Rect& frame) {
    (void)revision_.get();
    const SourceDictionary& sources = sourceDictionary();
    const Point centre{frame.midX(), frame.midY()};
    const WallpaperCaptureSource* nearest = nullptr;
    double nearestDistance = std::numeric_limits<double>::infinity();
    // The comparison is strict and the map is ordered by identifier, so on a tie, such as a centre
    // on the edge two displays share, the lower identifier wins. `nearest` points into the
    // dictionary, which must not be listed again until the sample is built.
    for (const auto& [display, source] : sources) {
        const double distance = distanceSquared(source.frame, centre);
        if (distance < nearestDistance) {
            nearest = &source;
            nearestDistance = distance;
        }
    }
    if (nearest == nullptr) {
        return std::nullopt;
    }
    const auto cached = images_.find(nearest->displayID);
    const auto underWay = requests_.find(nearest->displayID);
    // A capture is wanted only when there is no fresh image and no request for this very source; a
    // request for an older source does not count.
    if ((cached == images_.end() || !isFresh(cached->second, *nearest)) &&
        (underWay == requests_.end() || !(underWay->second.source == *nearest))) {
        startViewCapture(*nearest);
    }
    const auto shown = shown_.find(nearest->displayID);
    // The picture's URL is left out of this check on purpose: after a wallpaper change the old
    // image still lines up with the display and is drawn until the new one arrives. A changed
    // frame or scale would misplace it.
    if (shown == shown_.end() || !(shown->second.source.frame == nearest->frame) ||
        !(shown->second.source.scale == nearest->scale)) {
        return std::nullopt;
    }
    return WallpaperSample{shown->second.image, nearest->frame, shown->second.luminance};
}

void WallpaperSampler::startViewCapture(const WallpaperCaptureSource& source) {
    const ContinuousInstant now = services_.clock->continuousNow();
    const auto previous = viewCaptures_.find(source.displayID);
    // Limits starts, whatever their outcome: a capture that fails at once is tried again 60
    // seconds after it began, while a changed source passes immediately. A success is not held up:
    // begun at 0 and stored at 2 seconds, its image turns stale at 62, when this entry has already
    // expired.
    if (previous != viewCaptures_.end() && previous->second.source == source &&
        isYoungEnough(now - previous->second.started)) {
        return;
    }
    // The handle is kept so that the destructor can cancel the task; its result is not read, as
    // `sampling` stores the image itself.
    viewCaptures_.insert_or_assign(
        source.displayID, ViewCapture{source, now, spawn(*services_.main, sampling(weak_from_this(), source))});
}

} // namespace zelmar
