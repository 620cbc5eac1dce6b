#pragma once

// ZelmarVekUpdater: the application's one software-update controller. It keeps the user's update
// channel (release or beta) under "ZelmarVekUpdateChannel", chooses the appcast item offered on that
// channel, mirrors the framework's check availability and automatic-check setting as observed
// values, and while an update is shown badges the Dock tile and asks for the Dock icon.
//
// - Only the release identifier "co.orvento.ZelmarVek" enables it; any other (the development
//   build's among them) never makes a framework controller, so nothing is ever checked.
// - `start` runs at most once and only when enabled: it makes the controller (lazily, through the
//   factory), observes its two values and starts it. Channel changes are stored always and reset
//   the update cycle only once started.
// - Best item: on release only items without a channel, on beta only items marked "beta"; a later
//   item replaces the best only when strictly newer; none qualifying gives the empty item.
// Main thread only.

#include "settings/updates/check_for_updates_command.h"

#include "store/defaults/defaults_backend.h"

#include "platform/system/updater.h"

#include "foundation/observation/observed.h"
#include "foundation/observation/signal.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zelmar::settings {

enum class ZelmarVekUpdateChannel { release, beta };

std::string_view rawValue(ZelmarVekUpdateChannel channel);

inline constexpr std::string_view kUpdateChannelKey = "ZelmarVekUpdateChannel";

class ZelmarVekUpdater final : public platform::UpdaterDelegate, public std::enable_shared_from_this<ZelmarVekUpdater> {
public:
    using DockBadge = std::function<void(std::optional<std::string>)>;

    static std::shared_ptr<ZelmarVekUpdater> create(const std::string& bundleIdentifier,
                                                    std::shared_ptr<DefaultsBackend> defaults, DockBadge setDockBadge,
                                                    platform::UpdaterControllerFactory makeController);
    ~ZelmarVekUpdater() override;

    bool isEnabled() const { return isEnabled_; }
    bool canCheckForUpdates() const { return canCheckForUpdates_.get(); }
    bool isUpdateAvailable() const { return isUpdateAvailable_.get(); }
    bool automaticallyChecksForUpdates() const { return automaticallyChecksForUpdates_.get(); }
    void setAutomaticallyChecksForUpdates(bool checks);
    ZelmarVekUpdateChannel updateChannel() const { return updateChannel_.get(); }
    void setUpdateChannel(ZelmarVekUpdateChannel channel);
    bool hasStarted() const { return hasStarted_; }

    UpdaterCommandState commandState() const { return {isEnabled(), canCheckForUpdates(), isUpdateAvailable()}; }

    // Whether a shown update holds the Dock icon: true when one is shown, false when its session ends.
    Signal<bool>& dockIconRequirementChanged() { return dockIconRequirementChanged_; }

    void start();
    void checkForUpdates();

    std::set<std::string> allowedChannels() override;
    platform::AppcastItem bestValidUpdate(const std::vector<platform::AppcastItem>& appcast) override;
    void willHandleShowingUpdate(const platform::AppcastItem& item, platform::UserUpdateState state) override;
    void didReceiveUserAttention(const platform::AppcastItem& item) override;
    void userDidMakeChoice(const platform::AppcastItem& item) override;
    void willFinishUpdateSession() override;

private:
    ZelmarVekUpdater(const std::string& bundleIdentifier, std::shared_ptr<DefaultsBackend> defaults,
                     DockBadge setDockBadge, platform::UpdaterControllerFactory makeController);
    platform::UpdaterController& controller();
    void setDockBadge(std::optional<std::string> text);

    bool isEnabled_ = false;
    Signal<bool> dockIconRequirementChanged_;
    Observed<bool> canCheckForUpdates_{false};
    Observed<bool> isUpdateAvailable_{false};
    DockBadge setDockBadge_;
    Observed<bool> automaticallyChecksForUpdates_{false};
    Observed<ZelmarVekUpdateChannel> updateChannel_{ZelmarVekUpdateChannel::release};
    std::shared_ptr<DefaultsBackend> defaults_;
    bool hasStarted_ = false;
    platform::UpdaterController::Token canCheckForUpdatesObservation_;
    platform::UpdaterController::Token automaticallyChecksForUpdatesObservation_;
    platform::UpdaterControllerFactory makeController_;
    std::unique_ptr<platform::UpdaterController> updaterController_;
};

} // namespace zelmar::settings
