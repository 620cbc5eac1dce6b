/*
 * Turns batches of file events into calls of one change handler. create connects the stream to
 * handleEvents, which asks isRelevant about the events and copies the handler under the lock
 * before calling it. invalidate takes both the stream and the handler away under that same lock.
 */
#include "dock/mirror/handoff/zelmar_vek_handoff_application_discovery_observation.h"

#include "foundation/text/text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zelmar {
namespace {

namespace Flag = platform::FileEventFlag;

// Rescans, lost events, wrapped identifiers, changed roots, mounts and unmounts.
constexpr std::uint32_t kAlwaysRelevant = 0xEF;
// Consulted only outside bundles, where a plain write to an ordinary file has none of these flags
// and is dropped.
constexpr std::uint32_t kStructural = Flag::created | Flag::removed | Flag::renamed | Flag::isDir | Flag::isSymlink;

bool isNameBearing(const std::vector<std::string>& inner) {
    if (inner.empty()) {
        return true;
    }
    std::string joined;
    for (const std::string& component : inner) {
        joined += (joined.empty() ? "" : "/") + component;
    }
    if (joined == "Contents" || joined == "Resources" || joined == "Contents/Resources") {
        return true;
    }
    const std::string& last = inner.back();
    return last == "Info.plist" || last == "Info-macos.plist" || last.starts_with("InfoPlist.") ||
           last.ends_with(".lproj");
}

} // namespace

std::shared_ptr<ZelmarVekHandoffApplicationDiscoveryObservation>
ZelmarVekHandoffApplicationDiscoveryObservation::create(const DockBundleUrls& folders, std::function<void()> onChange,
                                                        const DockBundleStreamFactory& streamFactory) {
    std::shared_ptr<ZelmarVekHandoffApplicationDiscoveryObservation> observation(
        new ZelmarVekHandoffApplicationDiscoveryObservation(std::move(onChange)));
    std::set<std::string> paths;
    for (const Url& folder : folders) {
        paths.insert(folder.path());
    }
    // The observation owns the stream, so a strong reference in the stream's callback could keep
    // both alive for good.
    auto stream = streamFactory(paths, [weak = std::weak_ptr(observation)](std::vector<platform::FileEvent> events) {
        if (const auto self = weak.lock()) {
            self->handleEvents(events);
        }
    });
    if (!stream) {
        return nullptr;
    }
    const std::lock_guard lock(observation->mutex_);
    observation->stream_ = std::move(stream);
    return observation;
}

bool ZelmarVekHandoffApplicationDiscoveryObservation::isRelevant(std::string_view path, std::uint32_t flags) {
    // Tested first, so this flag wins over the others it may be combined with.
    if ((flags & Flag::historyDone) != 0) {
        return false;
    }
    if (flags == 0 || (flags & kAlwaysRelevant) != 0) {
        return true;
    }
    const std::vector<std::string> components = Url::fileURL(path).pathComponents();
    const bool localized = std::ranges::find(components, ".localized") != components.end();
    // Finds the outermost bundle: for Notes.app/Contents/Helper.app the components passed on are
    // Contents and Helper.app.
    const auto bundle = std::ranges::find_if(
        components, [](const std::string& component) { return lowercased(component).ends_with(".app"); });
    if (bundle == components.end()) {
        return localized || (flags & kStructural) != 0;
    }
    return localized || isNameBearing({std::next(bundle), components.end()});
}

ZelmarVekHandoffApplicationDiscoveryObservation::~ZelmarVekHandoffApplicationDiscoveryObservation() {
    invalidate();
}

void ZelmarVekHandoffApplicationDiscoveryObservation::invalidate() {
    std::shared_ptr<ZelmarVekDockBundleStreamAccess> stream;
    {
        const std::lock_guard lock(mutex_);
        // Taken out under the lock but stopped after it, so a batch that is just running can still
        // get the mutex in handleEvents. Such a batch may already have copied the handler and can
        // still call it.
        stream = std::exchange(stream_, nullptr);
        onChange_ = nullptr;
    }
    if (stream) {
        stream->stop();
    }
}

void ZelmarVekHandoffApplicationDiscoveryObservation::handleEvents(const std::vector<platform::FileEvent>& events) {
    const auto relevant = std::ranges::find_if(
        events, [](const platform::FileEvent& event) { return isRelevant(event.path, event.flags); });
    if (relevant == events.end()) {
        return;
    }
    std::function<void()> onChange;
    {
        const std::lock_guard lock(mutex_);
        onChange = onChange_;
    }
    if (onChange) {
        onChange();
    }
}

} // namespace zelmar
