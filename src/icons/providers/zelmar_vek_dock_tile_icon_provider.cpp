/*
 * Serves application icons drawn by the dock tile plug-in in an application's bundle, keyed by the
 * normalized bundle URL. icon returns a cached picture, or starts a session when none is running
 * or has failed and hasPlugIn finds a plug-in. The session then reports through callbacks:
 * applyUpdate replaces or clears the icon, possibly many times, and renderingDidStop ends the
 * rendering. Each callback carries the id of its rendering, so one from a discarded session
 * changes nothing.
 */
#include "icons/providers/zelmar_vek_dock_tile_icon_provider.h"

#include "docktile/client/dock_tile_image.h"
#include "docktile/shared/dock_tile_plug_in_locator.h"
#include "foundation/async/executors/outside_calls.h"

namespace zelmar {

namespace {

// The lookup parses the bundle's files itself: it is waited for as long as the file system's reads.
ZelmarVekDockTileIconProvider::PlugInLocator lookupWithin(std::chrono::milliseconds deadline) {
    return [deadline](const Url& applicationURL) {
        // The URL is copied into the inner call, which could otherwise refer to a dead argument if
        // it outlasts the wait. A lookup that gives no value in time counts as no plug-in.
        return callWithin([applicationURL] { return locateDockTilePlugIn(applicationURL); }, deadline)
            .value_or(std::nullopt);
    };
}

} // namespace

// The default lookup reads the deadline from files_, as the parameter has been moved from by then.
// Members initialize in declaration order, so files_ must stay declared before locatePlugIn_.
ZelmarVekDockTileIconProvider::ZelmarVekDockTileIconProvider(std::shared_ptr<ZelmarVekDockTileIconRendering> renderer,
                                                             std::shared_ptr<const platform::FileSystem> files,
                                                             const Clock& clock, PlugInLocator locatePlugIn)
    : renderer_(std::move(renderer)), files_(std::move(files)), clock_(clock),
      locatePlugIn_(locatePlugIn ? std::move(locatePlugIn) : lookupWithin(files_->readDeadline())),
      self_(std::make_shared<ZelmarVekDockTileIconProvider*>(this)) {}

std::optional<platform::FileTime> ZelmarVekDockTileIconProvider::modified(const std::string& path) const {
    const Expected<platform::FileStatus, Error> status = files_->stat(path, platform::StatLinks::follow);
    return status ? std::optional(status->modification) : std::nullopt;
}

ZelmarVekDockTileIconProvider::~ZelmarVekDockTileIconProvider() {
    // Expires the weak pointers in the callbacks first, so a callback made during cancel does not
    // reach the provider.
    self_.reset();
    for (auto& [key, rendering] : std::exchange(renderings_, {})) {
        rendering.session->cancel();
    }
}

// Gives one key to spellings of the same bundle: "/Applications/Foo.app/" and
// "/Applications/Foo.app" match. The size check keeps the root path "/" from becoming empty.
Url ZelmarVekDockTileIconProvider::renderingKey(const Url& bundleURL) {
    std::string path = bundleURL.standardized().path();
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return Url::fileURL(path, DirectoryHint::isDirectory);
}

std::optional<ProvidedApplicationIcon> ZelmarVekDockTileIconProvider::icon(const ApplicationIconRequest& request) {
    if (!request.bundleURL) {
        return std::nullopt;
    }
    const Url key = renderingKey(*request.bundleURL);
    if (const auto cached = icons_.find(key); cached != icons_.end()) {
        return ProvidedApplicationIcon{cached->second.image, ApplicationIconCacheIdentity::application(key)};
    }
    if (renderings_.contains(key) || failedApplicationURLs_.contains(key)) {
        return std::nullopt;
    }
    if (hasPlugIn(*request.bundleURL, key)) {
        startRendering(*request.bundleURL, key);
    }
    return std::nullopt;
}

// Answers in three steps, cheapest first: a recently checked answer is returned without touching
// the disk, an older one is renewed if the bundle and its Info.plist keep their modification
// times, and otherwise the lookup runs.
bool ZelmarVekDockTileIconProvider::hasPlugIn(const Url& bundleURL, const Url& key) {
    const Instant now = clock_.now();
    const auto answer = plugInAnswers_.find(key);
    if (answer != plugInAnswers_.end() && now - answer->second.checked < kPlugInAnswerCheckedFor) {
        return answer->second.hasPlugIn;
    }
    // Read before the lookup: if the bundle changes while it runs, the stored times are the old
    // ones and a later check sees the difference.
    const std::optional<platform::FileTime> bundleModified = modified(key.path());
    const std::optional<platform::FileTime> infoModified = modified(key.path() + "/Contents/Info.plist");
    if (bundleModified && infoModified && answer != plugInAnswers_.end() &&
        answer->second.bundleModified == *bundleModified && answer->second.infoModified == *infoModified) {
        answer->second.checked = now;
        return answer->second.hasPlugIn;
    }
    const bool found = locatePlugIn_(bundleURL).has_value();
    if (bundleModified && infoModified) {
        plugInAnswers_[key] = PlugInAnswer{*bundleModified, *infoModified, found, now};
    } else {
        // Without both times a later change could not be noticed, so the answer is not kept.
        plugInAnswers_.erase(key);
    }
    return found;
}

void ZelmarVekDockTileIconProvider::startRendering(const Url& bundleURL, const Url& key) {
    const Uuid renderingID = Uuid::random();
    const std::weak_ptr<ZelmarVekDockTileIconProvider*> weak = self_;
    std::shared_ptr<ZelmarVekDockTileIconRenderingSession> session = renderer_->startSession(
        bundleURL,
        [weak, key, renderingID](const DockTileIconUpdate& update) {
            if (const std::shared_ptr<ZelmarVekDockTileIconProvider*> self = weak.lock()) {
                (*self)->applyUpdate(update, key, renderingID);
            }
        },
        [weak, key, renderingID] {
            if (const std::shared_ptr<ZelmarVekDockTileIconProvider*> self = weak.lock()) {
                (*self)->renderingDidStop(key, renderingID);
            }
        });
    // No announcement here: the request that led to this simply gets nothing, and the failure mark
    // stops further attempts until a discard.
    if (!session) {
        failedApplicationURLs_.insert(key);
        return;
    }
    renderings_[key] = Rendering{renderingID, std::move(session), false};
}

void ZelmarVekDockTileIconProvider::applyUpdate(const DockTileIconUpdate& update, const Url& key,
                                                const Uuid& renderingID) {
    const auto rendering = renderings_.find(key);
    if (rendering == renderings_.end() || rendering->second.id != renderingID) {
        return;
    }
    const auto cached = icons_.find(key);
    if (update.isImage()) {
        // The same picture again is not announced. A rendering starts only when no icon is cached,
        // so this one came from the same rendering and hasInitialResult is already true.
        if (cached != icons_.end() && cached->second.data == update) {
            return;
        }
        std::optional<Image> image = makeDockTileImage(update.pixels());
        if (!image) {
            return;
        }
        icons_.insert_or_assign(key, CachedIcon{update, std::move(*image)});
    } else {
        // The first update without an image is still announced, since it settles the request;
        // repeats with nothing cached are silent.
        if (rendering->second.hasInitialResult && cached == icons_.end()) {
            return;
        }
        icons_.erase(key);
    }
    // Set before announce, because a listener may discard the icon and so invalidate the iterator.
    rendering->second.hasInitialResult = true;
    announce(key);
}

void ZelmarVekDockTileIconProvider::renderingDidStop(const Url& key, const Uuid& renderingID) {
    const auto rendering = renderings_.find(key);
    if (rendering == renderings_.end() || rendering->second.id != renderingID) {
        return;
    }
    // The session is in the middle of its own end: it is released once the call returns.
    const std::shared_ptr<ZelmarVekDockTileIconRenderingSession> session = std::move(rendering->second.session);
    renderings_.erase(rendering);
    // The last icon outlives its session and stays served. Only a session that ends with no icon
    // marks the application failed.
    if (icons_.contains(key)) {
        return;
    }
    failedApplicationURLs_.insert(key);
    announce(key);
}

void ZelmarVekDockTileIconProvider::announce(const Url& key) {
    if (iconDidChange) {
        iconDidChange(ApplicationIconCacheIdentity::application(key));
    }
}

bool ZelmarVekDockTileIconProvider::isIconSettled(const ApplicationIconRequest& request) {
    icon(request);
    if (!request.bundleURL) {
        return true;
    }
    const auto rendering = renderings_.find(renderingKey(*request.bundleURL));
    // Settled means that no session runs or that it has given a first result, even if that result
    // was no icon.
    return rendering == renderings_.end() || rendering->second.hasInitialResult;
}

void ZelmarVekDockTileIconProvider::discardIcon(const ApplicationIconRequest& request) {
    if (!request.bundleURL) {
        return;
    }
    const Url key = renderingKey(*request.bundleURL);
    icons_.erase(key);
    failedApplicationURLs_.erase(key);
    if (const auto rendering = renderings_.find(key); rendering != renderings_.end()) {
        const std::shared_ptr<ZelmarVekDockTileIconRenderingSession> session = std::move(rendering->second.session);
        // Erased before cancel, so a stop reported during the cancel finds no entry and cannot
        // mark the application failed again.
        renderings_.erase(rendering);
        session->cancel();
    }
}

void ZelmarVekDockTileIconProvider::discardAllIcons() {
    // Emptied first for the same reason; the local map keeps the sessions alive until all are
    // cancelled.
    std::unordered_map<Url, Rendering> renderings = std::exchange(renderings_, {});
    icons_.clear();
    failedApplicationURLs_.clear();
    for (auto& [key, rendering] : renderings) {
        rendering.session->cancel();
    }
}

} // namespace zelmar
