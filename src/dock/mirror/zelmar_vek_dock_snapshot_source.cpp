#include "dock/mirror/zelmar_vek_dock_snapshot_source.h"

#include "dock/mirror/dock_device_labels.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"

#include <array>

namespace zelmar {
namespace {

using platform::AXElement;

std::optional<std::string_view> viewOf(const std::optional<std::string>& text) {
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

} // namespace

ZelmarVekDockSnapshotSource::ZelmarVekDockSnapshotSource(
    std::shared_ptr<platform::Accessibility> accessibility,
    std::unique_ptr<ZelmarVekDockBundleIdentifierResolver> resolver, Executor& queue, Background background)
    : accessibility_(std::move(accessibility)), resolver_(std::move(resolver)), queue_(queue),
      background_(std::move(background)) {}

ZelmarVekDockSnapshotSource::~ZelmarVekDockSnapshotSource() {
    if (bundleAvailabilityObservation_) {
        bundleAvailabilityObservation_->stop();
    }
    if (handoffApplication_) {
        handoffApplication_->stop();
    }
}

Task<ZelmarVekDockSnapshot>
ZelmarVekDockSnapshotSource::snapshot(std::shared_ptr<ZelmarVekDockSnapshotSource> source, std::uint64_t session,
                                      std::optional<platform::Pid> dock, DockAccessibilityDemand demand,
                                      ZelmarVekDockChange change, std::function<void()> identifiersDidChange) {
    co_await resumeOn(source->queue_);
    source->identifiersDidChange_ = std::move(identifiersDidChange);
    co_return source->take(session, dock, demand, change);
}

Task<void> ZelmarVekDockSnapshotSource::invalidateSession(std::shared_ptr<ZelmarVekDockSnapshotSource> source,
                                                          std::uint64_t session) {
    co_await resumeOn(source->queue_);
    if (session > source->sessionGeneration_) {
        source->moveToSession(session);
    }
}

void ZelmarVekDockSnapshotSource::moveToSession(std::uint64_t session) {
    sessionGeneration_ = session;
    dockProcessIdentifier_.reset();
    demand_ = {};
    invalidateTopology();
    resolver_->reset();
    stopBackgroundWork();
}

void ZelmarVekDockSnapshotSource::stopBackgroundWork() {
    stopBundleAvailabilityObservation();
    if (handoffApplication_) {
        handoffApplication_->stop();
        handoffApplication_->clear();
        handoffApplication_->setContext(sessionGeneration_, demand_.handoff);
    }
}

ZelmarVekDockSnapshot ZelmarVekDockSnapshotSource::take(std::uint64_t session, std::optional<platform::Pid> dock,
                                                        DockAccessibilityDemand demand,
                                                        const ZelmarVekDockChange& change) {
    if (session < sessionGeneration_) {
        return ZelmarVekDockSnapshot::empty();
    }
    const bool sameDock = dock == dockProcessIdentifier_;
    const bool demandChanged = demand != demand_;
    const bool newSession = session > sessionGeneration_;
    if (newSession) {
        moveToSession(session);
    }
    dockProcessIdentifier_ = dock;
    demand_ = demand;
    if (handoffApplication_) {
        handoffApplication_->setContext(sessionGeneration_, demand.handoff);
    }
    if (!dock || currentTaskIsCancelled()) {
        invalidateTopology();
        resolver_->reset();
        stopBackgroundWork();
        return ZelmarVekDockSnapshot::empty();
    }
    const bool readsTopology = newSession || change.kind == ZelmarVekDockChange::Kind::topology || !sameDock ||
                               demandChanged || cachedDockElements_.empty();
    if (readsTopology && !rebuildTopology(*dock, demand)) {
        return ZelmarVekDockSnapshot::empty();
    }
    if (currentTaskIsCancelled() || cachedDockElements_.empty()) {
        return ZelmarVekDockSnapshot::empty();
    }
    std::optional<std::set<std::size_t>> positions;
    if (!readsTopology && change.kind == ZelmarVekDockChange::Kind::elements) {
        positions = changedElementIndices(change);
    }
    refreshValues(demand, positions);
    if (currentTaskIsCancelled()) {
        return ZelmarVekDockSnapshot::empty();
    }
    return makeSnapshot(demand);
}

bool ZelmarVekDockSnapshotSource::rebuildTopology(platform::Pid dock, DockAccessibilityDemand demand) {
    invalidateTopology();
    // A failed bundle read is tried again once the Dock's items changed.
    ++topologyGeneration_;
    const AXElement root = accessibility_->applicationElement(dock);
    // A Dock that does not answer holds this queue for the time-out of each read, never for long.
    accessibility_->setMessagingTimeout(root, kDockMessagingTimeout);
    const std::vector<AXElement> objects = ZelmarVekDockAccessibilityElement::collect(
        *accessibility_, root, [] { return currentTaskIsCancelled(); }, conditions_.reporter());
    if (currentTaskIsCancelled()) {
        return false;
    }
    std::vector<ZelmarVekDockAccessibilityElement> elements;
    elements.reserve(objects.size());
    bool anyApplicationItem = false;
    for (const AXElement& object : objects) {
        ZelmarVekDockAccessibilityElement element;
        element.element = object;
        element.metadata = ZelmarVekDockElementMetadata::read(*accessibility_, object, conditions_.reporter());
        element.title = element.metadata.title;
        anyApplicationItem = anyApplicationItem || element.metadata.subrole == kAXApplicationDockItemSubrole;
        elements.push_back(std::move(element));
    }
    // Without the application subrole every URL-bearing Dock item counts as an application's.
    bool usedFallback = false;
    for (ZelmarVekDockAccessibilityElement& element : elements) {
        const ZelmarVekDockElementMetadata& metadata = element.metadata;
        const bool isApplication =
            anyApplicationItem ? metadata.subrole == kAXApplicationDockItemSubrole : metadata.role == kAXDockItemRole;
        if (isApplication && metadata.url) {
            usedFallback = usedFallback || !anyApplicationItem;
            applicationItemURLs_.insert(*metadata.url);
            element.applicationBundleIdentifier = resolver_->resolve(*metadata.url, topologyGeneration_);
        }
    }
    if (usedFallback) {
        reportUnexpectedCondition("The Dock exposed URL-bearing items but no element used the expected "
                                  "AXApplicationDockItem subrole. Application badge resolution is using a defensive "
                                  "URL fallback");
    }
    std::optional<std::size_t> handoff;
    if (demand.handoff) {
        handoff = ZelmarVekDockAccessibilityElement::locateHandoffElement(*accessibility_, elements, nullptr,
                                                                          conditions_.reporter());
    }
    cachedDockElements_ = std::move(elements);
    for (std::size_t position = 0; position < cachedDockElements_.size(); ++position) {
        cachedDockElementIndicesByHash_[cachedDockElements_[position].element.hash()].push_back(position);
    }
    cachedHandoffElementIndex_ = handoff;
    cachedHandoffSupportsPress_ = handoff && ZelmarVekDockAccessibilityElement::supportsPress(
                                                 *accessibility_, cachedDockElements_[*handoff].element);
    observeBundleAvailability();
    return true;
}

void ZelmarVekDockSnapshotSource::invalidateTopology() {
    cachedDockElements_.clear();
    applicationItemURLs_.clear();
    cachedDockElementIndicesByHash_.clear();
    cachedHandoffElementIndex_.reset();
    cachedHandoffSupportsPress_ = false;
}

std::optional<std::set<std::size_t>>
ZelmarVekDockSnapshotSource::changedElementIndices(const ZelmarVekDockChange& change) const {
    std::set<std::size_t> positions;
    for (const std::uint64_t hash : change.elements) {
        const auto found = cachedDockElementIndicesByHash_.find(static_cast<std::size_t>(hash));
        if (found == cachedDockElementIndicesByHash_.end()) {
            return std::nullopt;
        }
        for (const std::size_t position : found->second) {
            if (!cachedDockElements_[position].applicationBundleIdentifier && position != cachedHandoffElementIndex_) {
                return std::nullopt;
            }
            positions.insert(position);
        }
    }
    return positions;
}

void ZelmarVekDockSnapshotSource::refreshValues(DockAccessibilityDemand demand,
                                                const std::optional<std::set<std::size_t>>& positions) {
    const auto included = [&](std::size_t position) { return !positions || positions->contains(position); };
    if (demand.handoff && cachedHandoffElementIndex_ && *cachedHandoffElementIndex_ < cachedDockElements_.size() &&
        included(*cachedHandoffElementIndex_)) {
        ZelmarVekDockAccessibilityElement& handoff = cachedDockElements_[*cachedHandoffElementIndex_];
        constexpr std::array<std::string_view, 2> names = {platform::kAXTitleAttribute,
                                                           platform::kAXStatusLabelAttribute};
        if (const auto values = ZelmarVekDockElementMetadata::copyAttributes(*accessibility_, handoff.element, names,
                                                                             conditions_.reporter())) {
            handoff.title = ZelmarVekDockElementMetadata::stringValue((*values)[0]);
            handoff.statusLabel = ZelmarVekDockElementMetadata::stringValue((*values)[1]);
        } else {
            handoff.title =
                ZelmarVekDockElementMetadata::readString(*accessibility_, handoff.element, platform::kAXTitleAttribute);
            handoff.statusLabel = ZelmarVekDockElementMetadata::readString(*accessibility_, handoff.element,
                                                                           platform::kAXStatusLabelAttribute);
        }
    }
    if (!demand.notificationBadges) {
        return;
    }
    for (std::size_t position = 0; position < cachedDockElements_.size(); ++position) {
        if (currentTaskIsCancelled()) {
            return;
        }
        ZelmarVekDockAccessibilityElement& element = cachedDockElements_[position];
        if (!included(position) || position == cachedHandoffElementIndex_ || !element.applicationBundleIdentifier) {
            continue;
        }
        element.statusLabel = ZelmarVekDockElementMetadata::readString(*accessibility_, element.element,
                                                                       platform::kAXStatusLabelAttribute);
    }
}

ZelmarVekDockSnapshot ZelmarVekDockSnapshotSource::makeSnapshot(DockAccessibilityDemand demand) {
    ZelmarVekDockSnapshot snapshot;
    if (demand.notificationBadges) {
        for (const ZelmarVekDockAccessibilityElement& element : cachedDockElements_) {
            if (element.applicationBundleIdentifier && element.statusLabel) {
                snapshot.badgeLabelsByBundleIdentifier.insert_or_assign(
                    lowercased(*element.applicationBundleIdentifier), *element.statusLabel);
            }
        }
    }
    if (demand.handoff) {
        snapshot.handoffActivity = makeHandoffActivity();
    }
    return snapshot;
}

std::optional<HandoffActivityDescriptor> ZelmarVekDockSnapshotSource::makeHandoffActivity() {
    if (!cachedHandoffElementIndex_ || *cachedHandoffElementIndex_ >= cachedDockElements_.size()) {
        return std::nullopt;
    }
    const ZelmarVekDockAccessibilityElement& element = cachedDockElements_[*cachedHandoffElementIndex_];
    if (element.metadata.role != kAXDockItemRole) {
        reportUnexpectedCondition("The Dock's Handoff element did not use the expected AXDockItem role");
    }
    const std::string name = trimmingWhitespaceAndNewlines(element.title.value_or(""));
    if (name.empty()) {
        reportUnexpectedCondition("The Dock's Handoff element did not provide an application title");
        return std::nullopt;
    }
    if (!cachedHandoffSupportsPress_) {
        reportUnexpectedCondition("The Dock's Handoff item does not support the expected AXPress action");
        return std::nullopt;
    }
    HandoffActivityDescriptor descriptor;
    descriptor.sourceDevice = handoffSourceDevice(viewOf(element.statusLabel));
    descriptor.sourceDeviceModelName = handoffDeviceModelName(viewOf(element.statusLabel));
    if (descriptor.sourceDevice == HandoffSourceDevice::unknown) {
        reportUnexpectedCondition("The Dock's Handoff item used an unrecognized or missing device status label");
    } else if (!descriptor.sourceDeviceModelName) {
        reportUnexpectedCondition("The Dock's Handoff item used an unrecognized device status-label format");
    }
    if (std::optional<std::pair<std::string, Url>> application = matchingApplicationItem(name)) {
        descriptor.applicationBundleIdentifier = std::move(application->first);
        descriptor.applicationBundleURL = std::move(application->second);
    }
    descriptor.applicationName = name;
    return descriptor;
}

std::optional<std::pair<std::string, Url>>
ZelmarVekDockSnapshotSource::matchingApplicationItem(const std::string& name) const {
    for (const ZelmarVekDockAccessibilityElement& element : cachedDockElements_) {
        const ZelmarVekDockElementMetadata& metadata = element.metadata;
        if (metadata.title && metadata.url && element.applicationBundleIdentifier &&
            localizedCaseInsensitiveCompare(*metadata.title, name) == std::weak_ordering::equivalent) {
            return std::pair(*element.applicationBundleIdentifier, *metadata.url);
        }
    }
    return std::nullopt;
}

DockBundleUrls ZelmarVekDockSnapshotSource::candidateURLs() const {
    DockBundleUrls urls = applicationItemURLs_;
    if (handoffApplication_ && handoffApplication_->application() && handoffApplication_->application()->url) {
        urls.insert(*handoffApplication_->application()->url);
    }
    return urls;
}

void ZelmarVekDockSnapshotSource::observeBundleAvailability() {
    if (!background_.makeBundleAvailabilityObservation) {
        return;
    }
    if (!bundleAvailabilityObservation_) {
        ++bundleAvailabilityObservationGeneration_;
        bundleAvailabilityObservation_ = background_.makeBundleAvailabilityObservation();
        if (!bundleAvailabilityObservation_) {
            return;
        }
    }
    bundleAvailabilityObservation_->update(
        candidateURLs(), [weak = weak_from_this(), queue = &queue_, session = sessionGeneration_,
                          observation = bundleAvailabilityObservationGeneration_](DockBundleUrls changed) {
            return bundlesChanged(weak, queue, session, observation, std::move(changed));
        });
}

void ZelmarVekDockSnapshotSource::stopBundleAvailabilityObservation() {
    ++bundleAvailabilityObservationGeneration_;
    if (const auto observation = std::exchange(bundleAvailabilityObservation_, nullptr)) {
        observation->stop();
    }
    identifiersDidChange_ = nullptr;
}

Task<void> ZelmarVekDockSnapshotSource::bundlesChanged(std::weak_ptr<ZelmarVekDockSnapshotSource> weak, Executor* queue,
                                                       std::uint64_t session, std::uint64_t observation,
                                                       DockBundleUrls changed) {
    co_await resumeOn(*queue);
    std::shared_ptr<ZelmarVekDockSnapshotSource> self = weak.lock();
    if (self && observation == self->bundleAvailabilityObservationGeneration_) {
        co_await handleBundleAvailabilityChange(std::move(self), std::move(changed), session);
    }
}

Task<void> ZelmarVekDockSnapshotSource::handleBundleAvailabilityChange(
    std::shared_ptr<ZelmarVekDockSnapshotSource> source, std::optional<DockBundleUrls> changed, std::uint64_t session) {
    co_await resumeOn(source->queue_);
    if (session != source->sessionGeneration_ || !source->demand_.any()) {
        co_return;
    }
    const DockBundleUrls urls = source->candidateURLs();
    DockBundleUrls affected;
    const auto tracked = source->handoffApplication_ ? source->handoffApplication_->application() : std::nullopt;
    if (!changed) {
        if (source->handoffApplication_) {
            source->handoffApplication_->noteBundleChange(session);
        }
        if (!urls.empty()) {
            source->observeBundleAvailability();
        }
        affected = urls;
    } else {
        for (const Url& url : urls) {
            if (changed->contains(url)) {
                affected.insert(url);
            }
        }
        if (tracked && tracked->usesInstalledLookup && tracked->url && changed->contains(*tracked->url)) {
            source->handoffApplication_->noteBundleChange(session);
        }
    }
    if (!affected.empty() && source->reresolve(affected)) {
        co_await reportIdentifiersChanged(source);
    }
}

bool ZelmarVekDockSnapshotSource::reresolve(const DockBundleUrls& urls) {
    const auto before = resolvedHandoffIdentity();
    for (const Url& url : urls) {
        resolver_->expire(url);
    }
    bool changed = resolvedHandoffIdentity() != before;
    for (ZelmarVekDockAccessibilityElement& element : cachedDockElements_) {
        if (element.metadata.url && applicationItemURLs_.contains(*element.metadata.url) &&
            urls.contains(*element.metadata.url)) {
            std::optional<std::string> identifier = resolver_->resolve(*element.metadata.url, topologyGeneration_);
            if (identifier != element.applicationBundleIdentifier) {
                element.applicationBundleIdentifier = std::move(identifier);
                changed = true;
            }
        }
    }
    return changed;
}

Task<void> ZelmarVekDockSnapshotSource::reportIdentifiersChanged(std::weak_ptr<ZelmarVekDockSnapshotSource> weak) {
    const std::shared_ptr<ZelmarVekDockSnapshotSource> self = weak.lock();
    if (!self || !self->identifiersDidChange_ || !self->background_.mainExecutor) {
        co_return;
    }
    const std::function<void()> identifiersDidChange = self->identifiersDidChange_;
    Executor* main = self->background_.mainExecutor;
    co_await resumeOn(*main);
    identifiersDidChange();
}

Task<void> ZelmarVekDockSnapshotSource::retainingURLs(std::weak_ptr<ZelmarVekDockSnapshotSource> weak) {
    const std::shared_ptr<ZelmarVekDockSnapshotSource> self = weak.lock();
    if (!self) {
        co_return;
    }
    self->observeBundleAvailability();
    co_await reportIdentifiersChanged(self);
}

DockHandoffApplicationTracker& ZelmarVekDockSnapshotSource::ensureHandoffApplication() {
    if (!handoffApplication_) {
        handoffApplication_ = std::make_shared<DockHandoffApplicationTracker>(
            background_.applicationDiscovery, queue_, background_.now,
            [weak = weak_from_this()]() -> Task<void> { return retainingURLs(weak); });
        handoffApplication_->setContext(sessionGeneration_, demand_.handoff);
    }
    return *handoffApplication_;
}

std::optional<std::pair<std::string, Url>> ZelmarVekDockSnapshotSource::resolvedHandoffIdentity() {
    const auto tracked = handoffApplication_ ? handoffApplication_->application() : std::nullopt;
    if (!tracked || !tracked->usesInstalledLookup || !tracked->url) {
        return std::nullopt;
    }
    std::optional<std::string> identifier = resolver_->resolve(*tracked->url, topologyGeneration_);
    return identifier ? std::optional(std::pair(std::move(*identifier), *tracked->url)) : std::nullopt;
}

Task<ZelmarVekDockSnapshot>
ZelmarVekDockSnapshotSource::resolveHandoffApplication(std::shared_ptr<ZelmarVekDockSnapshotSource> source,
                                                       ZelmarVekDockSnapshot snapshot, std::uint64_t session) {
    co_await resumeOn(source->queue_);
    if (session != source->sessionGeneration_ || currentTaskIsCancelled()) {
        co_return ZelmarVekDockSnapshot::empty();
    }
    DockHandoffApplicationTracker& tracker = source->ensureHandoffApplication();
    if (!source->demand_.handoff || !snapshot.handoffActivity) {
        if (tracker.clear()) {
            source->observeBundleAvailability();
        }
        snapshot.handoffActivity.reset();
        co_return snapshot;
    }
    HandoffActivityDescriptor& activity = *snapshot.handoffActivity;
    if (tracker.track(activity)) {
        source->observeBundleAvailability();
    }
    if (!activity.applicationBundleIdentifier) {
        if (auto identity = source->resolvedHandoffIdentity()) {
            activity.applicationBundleIdentifier = std::move(identity->first);
            activity.applicationBundleURL = std::move(identity->second);
        }
    }
    co_return snapshot;
}

void ZelmarVekDockSnapshotSource::reportUnexpectedCondition(const std::string& sentence) {
    conditions_.report(sentence);
}

} // namespace zelmar
