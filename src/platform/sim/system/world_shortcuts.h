#pragma once

// WorldShortcuts: the simulated Mac's Shortcuts library, as Shortcuts Events serves it to scripting
// sessions and run events.
//
// - The library: shortcuts with an identifier, a name, an optional folder, the form in which their
//   icon is answered and how a run ends.
// - Faults the scripting side meets: Shortcuts Events not installed (no session can be opened);
//   automation not permitted (every event fails with -1743, or the given code); an event that
//   times out (fails with -1712 after the session's timeout, which is recorded in the call log);
//   a malformed listing; a folder that cannot be read; a lookup that reaches another shortcut.
// - Runs: each run event is recorded when it arrives. A run of a shortcut that `hang`s stays
//   active until `finishRun`; the others reply on the main executor at once. A shortcut missing
//   from the library replies with -1728.
// Safe from any thread.

#include "platform/system/apple_events.h"
#include "platform/system/shortcuts.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace zelmar::platform::sim {

class World;

struct SimShortcut {
    enum class Icon { image, descriptor, bytes, undecodableBytes, otherValue, none };
    enum class Run { succeed, fail, hang };

    std::string identifier;
    std::string name;
    std::optional<std::string> folder = std::nullopt;
    Icon icon = Icon::image;
    Run run = Run::succeed;
    // The reply's 'errn' and 'errs' of a run that fails.
    std::int32_t errorNumber = 0;
    std::optional<std::string> errorText = std::nullopt;
};

// How the next listing is malformed.
enum class ShortcutListingFault { noList, nonObjectElement, emptyIdentifier, nonStringName };

class WorldShortcuts {
public:
    explicit WorldShortcuts(World& world) : world_(world) {}

    // Control.
    void add(SimShortcut shortcut);
    void remove(const std::string& identifier);
    void rename(const std::string& identifier, const std::string& name);
    void setInstalled(bool installed);
    // Shortcuts Events is on the Mac; the system starts it for whatever addresses it.
    bool isInstalled() const;
    void denyAutomation(std::int64_t code = errAEEventNotPermitted);
    void allowAutomation();
    // Events whose operation ("elements", "property 'pnam'" …, "run") is named time out.
    void timeOut(const std::string& operation);
    void malformNextListing(ShortcutListingFault fault);
    void makeFolderUnreadable(const std::string& identifier);
    // Looking `identifier` up reaches the shortcut `other` instead.
    void redirectLookup(const std::string& identifier, const std::string& other);
    // Replies to the active runs of `identifier` (all of them) with `errorNumber`/`errorText`.
    void finishRun(const std::string& identifier, std::int32_t errorNumber = 0,
                   std::optional<std::string> errorText = std::nullopt);

    std::vector<std::string> receivedRuns() const;
    std::size_t activeRunCount() const;

    // The side of Shortcuts Events.
    Expected<std::unique_ptr<ShortcutsScriptingSession>, Error> openSession(std::string_view bundleIdentifier);
    void receiveRun(const AppleEvent& event, AppleEvents::ReplyHandler reply);

private:
    friend class SimShortcutsSession;
    struct ActiveRun {
        std::string identifier;
        AppleEvents::ReplyHandler reply;
    };

    void recordEvent(const std::string& operation, std::int64_t timeoutTicks);
    // The failure of an event of `operation`, if any; called with the lock held.
    std::optional<Error> eventFailure(const std::string& operation);
    std::optional<std::vector<ScriptingValue>> listing(std::optional<Error>& failure);
    std::optional<ScriptingValue> property(const ScriptingObject& object, FourCharCode code,
                                           std::optional<Error>& failure);
    std::optional<ScriptingValue> iconValue(const SimShortcut& shortcut) const;
    void reply(AppleEvents::ReplyHandler handler, std::int32_t errorNumber, std::optional<std::string> errorText);

    World& world_;
    mutable std::mutex mutex_;
    std::vector<SimShortcut> library_;
    bool installed_ = true;
    std::optional<std::int64_t> deniedCode_;
    std::set<std::string> timedOut_;
    std::optional<ShortcutListingFault> listingFault_;
    std::set<std::string> unreadableFolders_;
    std::map<std::string, std::string> redirects_;
    std::vector<std::string> receivedRuns_;
    std::vector<ActiveRun> activeRuns_;
};

} // namespace zelmar::platform::sim
