/*
 * Keeps the update state that the interface observes and links it to the framework's controller,
 * which is made on first need and receives this object as its delegate. start connects the
 * observations and then starts the controller; the channel, loaded from the defaults at
 * construction, decides which appcast items qualify. The session callbacks drive the availability
 * flag, the Dock badge and the Dock icon signal. Under any bundle identifier but the release one,
 * values are still stored but no controller is made.
 */
#include "settings/updates/zelmar_vek_updater.h"

#include "platform/system/system_info.h"

namespace zelmar::settings {

std::string_view rawValue(ZelmarVekUpdateChannel channel) {
    return channel == ZelmarVekUpdateChannel::beta ? "beta" : "release";
}

// Ownership by a shared_ptr is required: start relies on weak_from_this, which would be empty for
// an object held in another way, and the observations would then do nothing.
std::shared_ptr<ZelmarVekUpdater> ZelmarVekUpdater::create(const std::string& bundleIdentifier,
                                                           std::shared_ptr<DefaultsBackend> defaults,
                                                           DockBadge setDockBadge,
                                                           platform::UpdaterControllerFactory makeController) {
    return std::shared_ptr<ZelmarVekUpdater>(new ZelmarVekUpdater(bundleIdentifier, std::move(defaults),
                                                                  std::move(setDockBadge), std::move(makeController)));
}

ZelmarVekUpdater::ZelmarVekUpdater(const std::string& bundleIdentifier, std::shared_ptr<DefaultsBackend> defaults,
                                   DockBadge setDockBadge, platform::UpdaterControllerFactory makeController)
    : isEnabled_(bundleIdentifier == platform::kReleaseBundleIdentifier), setDockBadge_(std::move(setDockBadge)),
      defaults_(std::move(defaults)), makeController_(std::move(makeController)) {
    const std::optional<PlistValue> stored = defaults_->object(kUpdateChannelKey);
    // A missing value, one that is not a string, or any text other than "beta" gives the release
    // channel.
    const std::string* text = stored ? stored->asString() : nullptr;
    updateChannel_.set(text && *text == "beta" ? ZelmarVekUpdateChannel::beta : ZelmarVekUpdateChannel::release);
}

// The framework's controller goes first: it must not call back into a half-gone delegate.
ZelmarVekUpdater::~ZelmarVekUpdater() {
    // The observations came from the controller, so they are dropped while it still exists.
    canCheckForUpdatesObservation_.reset();
    automaticallyChecksForUpdatesObservation_.reset();
    updaterController_.reset();
}

// Callers must check makeController_ first, since calling an empty std::function throws.
platform::UpdaterController& ZelmarVekUpdater::controller() {
    if (!updaterController_) {
        updaterController_ = makeController_(*this);
    }
    return *updaterController_;
}

void ZelmarVekUpdater::start() {
    if (!isEnabled_ || hasStarted_ || !makeController_) {
        return;
    }
    platform::UpdaterController& made = controller();
    // The observers hold only a weak reference, so they do not keep the updater alive, and a call
    // that arrives after its end does nothing.
    const std::weak_ptr<ZelmarVekUpdater> weak = weak_from_this();
    canCheckForUpdatesObservation_ = made.observeCanCheckForUpdates([weak](std::optional<bool> value) {
        if (const std::shared_ptr<ZelmarVekUpdater> updater = weak.lock()) {
            updater->canCheckForUpdates_.set(value.value_or(false));
        }
    });
    // A reported value takes the same setter as a user's change; the comparison there stops it
    // from being echoed. An absent value counts as false.
    automaticallyChecksForUpdatesObservation_ =
        made.observeAutomaticallyChecksForUpdates([weak](std::optional<bool> value) {
            if (const std::shared_ptr<ZelmarVekUpdater> updater = weak.lock()) {
                updater->setAutomaticallyChecksForUpdates(value.value_or(false));
            }
        });
    hasStarted_ = true;
    // Comes after both observations are in place, so that changes during the start are seen, and
    // after hasStarted_ is set, so that a nested start returns early.
    made.startUpdater();
}

void ZelmarVekUpdater::checkForUpdates() {
    if (isEnabled_ && makeController_) {
        controller().checkForUpdates();
    }
}

void ZelmarVekUpdater::setAutomaticallyChecksForUpdates(bool checks) {
    // The old value has to be read before the set, or no change could be detected. If the
    // framework reports true while false is held here, true is stored and nothing is sent, as the
    // controller already has it; a user's change to false differs from the controller's value and
    // is sent.
    const bool old = automaticallyChecksForUpdates_.get();
    automaticallyChecksForUpdates_.set(checks);
    if (!isEnabled_ || checks == old || !makeController_) {
        return;
    }
    // A value the framework itself reported is not sent back to it.
    platform::UpdaterController& made = controller();
    if (made.automaticallyChecksForUpdates() != checks) {
        made.setAutomaticallyChecksForUpdates(checks);
    }
}

void ZelmarVekUpdater::setUpdateChannel(ZelmarVekUpdateChannel channel) {
    if (channel == updateChannel_.get()) {
        return;
    }
    // The channel is set before the cycle is reset because allowedChannels and bestValidUpdate
    // read it. Before the start there is no cycle to reset, and the new channel is simply used
    // later.
    updateChannel_.set(channel);
    defaults_->set(kUpdateChannelKey, PlistValue(std::string(rawValue(channel))));
    if (hasStarted_) {
        controller().resetUpdateCycle();
    }
}

std::set<std::string> ZelmarVekUpdater::allowedChannels() {
    return updateChannel_.get() == ZelmarVekUpdateChannel::beta ? std::set<std::string>{"beta"}
                                                                : std::set<std::string>{};
}

platform::AppcastItem ZelmarVekUpdater::bestValidUpdate(const std::vector<platform::AppcastItem>& appcast) {
    const bool beta = updateChannel_.get() == ZelmarVekUpdateChannel::beta;
    const platform::AppcastItem* best = nullptr;
    for (const platform::AppcastItem& item : appcast) {
        // Each channel takes only its own items. Given 2.0 and 3.0 without a channel and 2.1
        // marked "beta", beta picks 2.1 although 3.0 is higher, and release picks 3.0.
        const bool qualifies = beta ? item.channel == "beta" : !item.channel.has_value();
        // Only a strictly higher version replaces the best so far, so of two equal versions the
        // earlier item stays.
        if (qualifies && (!best || platform::compareVersions(best->versionString, item.versionString) ==
                                       platform::VersionOrder::ascending)) {
            best = &item;
        }
    }
    return best ? *best : platform::AppcastItem::empty();
}

void ZelmarVekUpdater::willHandleShowingUpdate(const platform::AppcastItem&, platform::UserUpdateState state) {
    isUpdateAvailable_.set(true);
    dockIconRequirementChanged_.emit(true);
    // A check the user asked for needs no badge; an update found in the background is marked with
    // "1" until it gets attention, a choice is made or the session ends.
    setDockBadge(state.userInitiated ? std::nullopt : std::optional<std::string>("1"));
}

void ZelmarVekUpdater::didReceiveUserAttention(const platform::AppcastItem&) {
    setDockBadge(std::nullopt);
}

void ZelmarVekUpdater::userDidMakeChoice(const platform::AppcastItem&) {
    isUpdateAvailable_.set(false);
    setDockBadge(std::nullopt);
}

// Clears flag and badge again, since a session can end without a choice. Only here is the Dock
// icon requirement withdrawn; userDidMakeChoice leaves it standing.
void ZelmarVekUpdater::willFinishUpdateSession() {
    isUpdateAvailable_.set(false);
    setDockBadge(std::nullopt);
    dockIconRequirementChanged_.emit(false);
}

void ZelmarVekUpdater::setDockBadge(std::optional<std::string> text) {
    if (setDockBadge_) {
        setDockBadge_(std::move(text));
    }
}

} // namespace zelmar::settings
