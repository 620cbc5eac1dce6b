#pragma once

// The software-update framework: a standard updater controller, made without starting, that checks
// an appcast on its schedule and shows its own update windows. Its delegate chooses the allowed
// channels and the best item and hears when an update is about to be shown, attended to, decided
// on and when the session ends. Main thread only: the framework calls its delegate and reports its
// observed values there.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar::platform {

struct AppcastItem {
    std::optional<std::string> channel;
    // The machine version, compared by `compareVersions`.
    std::string versionString;
    std::string displayVersionString;
    bool isEmpty = false;

    static AppcastItem empty() { return AppcastItem{std::nullopt, {}, {}, true}; }
    bool operator==(const AppcastItem&) const = default;
};

enum class VersionOrder { ascending, same, descending };

// Digit runs compare by value, other characters by code; "1.10" follows "1.9", "2" equals "2.0".
VersionOrder compareVersions(const std::string& left, const std::string& right);

struct UserUpdateState {
    bool userInitiated = false;
};

class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;
    virtual std::set<std::string> allowedChannels() = 0;
    virtual AppcastItem bestValidUpdate(const std::vector<AppcastItem>& appcast) = 0;
    virtual bool supportsGentleScheduledUpdateReminders() { return true; }
    virtual void willHandleShowingUpdate(const AppcastItem& item, UserUpdateState state) = 0;
    virtual void didReceiveUserAttention(const AppcastItem& item) = 0;
    virtual void userDidMakeChoice(const AppcastItem& item) = 0;
    virtual void willFinishUpdateSession() = 0;
};

class UpdaterController {
public:
    using Observer = std::function<void(std::optional<bool>)>;
    using Token = std::shared_ptr<void>;

    virtual ~UpdaterController() = default;
    virtual void startUpdater() = 0;
    // Reports the current value at once and every new one after, until the token is dropped.
    virtual Token observeCanCheckForUpdates(Observer observer) = 0;
    virtual Token observeAutomaticallyChecksForUpdates(Observer observer) = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool checks) = 0;
    virtual void checkForUpdates() = 0;
    virtual void resetUpdateCycle() = 0;
};

// Makes the controller, not started, with its delegate (which must outlive it).
using UpdaterControllerFactory = std::function<std::unique_ptr<UpdaterController>(UpdaterDelegate& delegate)>;

} // namespace zelmar::platform
