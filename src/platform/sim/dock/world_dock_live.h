#pragma once

// WorldDockLive: what the simulated Dock does with its private live-settings functions, and the
// control that makes it misbehave as the real one can.
//
// - A live change takes effect in the running Dock at once and is never written to the Dock's
//   domain: a Dock started again (a new pid) reads its domain and has forgotten it.
// - The Dock's own preference dictionary holds "autohideDelay" (a number, seconds) and
//   "minimizeToApplication" (a Boolean), and the minimize effect a number (genie 1, scale 2,
//   suck 3); each run of the Dock takes them from "autohide-delay", "minimize-to-application" and
//   "mineffect" when it starts (a delay of 0.15 s without one). A "genie-speed" of 0 in its domain
//   when it starts makes its minimize effect take no time.
// - Tile size goes through two phases: phase 0 holds the size, phase 1 applies it.
// - Orientation obeys WorldDock's deferral: while it defers, the Dock keeps its edge and shows the
//   new one as its pending orientation.
// - Control: a removed function does not resolve; a failing one answers its status and does
//   nothing; an ignoring setter answers 0 without taking the value (a read-back mismatch); the
//   Dock can be made to start again right after a named setter returns; the auto-hide and effect
//   getters can be made to answer a raw number; a dictionary entry can be replaced or removed as
//   the Dock reports it.
// - A Dock run that outlives the program (WorldOptions::dockRunFile) keeps its live state with it
//   (`savedRun`, `resumeRun`).

#include "platform/dock/dock_live_calls.h"
#include "platform/identifiers.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::platform::sim {

class World;
class WorldDock;

class WorldDockLive {
public:
    using Status = DockLiveCalls::Status;

    WorldDockLive(World& world, WorldDock& dock) : world_(world), dock_(dock) {}

    void removeFunction(const std::string& name) { removed_.insert(name); }
    void restoreFunction(const std::string& name) { removed_.erase(name); }
    // Status 0 lets the function work again.
    void failStatus(const std::string& name, Status status);
    void ignoreSetter(const std::string& name, bool ignores = true);
    void relaunchAfter(const std::string& name) { relaunchAfter_.insert(name); }
    void setAutoHideReading(std::optional<std::uint8_t> reading) { autoHideReading_ = reading; }
    void setEffectReading(std::optional<std::int32_t> reading) { effectReading_ = reading; }
    void setPreferenceEntry(const std::string& key, std::optional<PlistValue> value);
    // The Dock keeps the next value set for `key` as `kept` instead (a number for a Boolean, say).
    void keepEntryAs(const std::string& key, PlistValue kept) { keptAs_.insert_or_assign(key, std::move(kept)); }

    // The running Dock's minimize effect and preference dictionary.
    std::int32_t effect();
    bool effectIsInstant() { return run().instantEffect; }
    PlistDictionary preferences();
    int setterCalls() const { return setterCalls_; }

    // The Dock run now going takes its state from its domain (the Dock has just started).
    void startRun();
    // The running Dock takes "mineffect", "autohide-delay", "minimize-to-application" or
    // "tilesize" from its domain now; other keys change nothing here.
    void takeSetting(std::string_view key);
    // Which of "mineffect", "autohide-delay", "minimize-to-application" the running Dock shows
    // otherwise than its domain says.
    std::vector<std::string> settingsDifferingFromDomain();
    PlistValue savedRun();
    // The state a run saved; a value that does not decode starts the run from the domain.
    void resumeRun(const PlistValue* saved);

    bool resolves(std::string_view name) const { return !removed_.contains(std::string(name)); }
    float getTileSize();
    Status setTileSize(std::int32_t phase, float size);
    Status getOrientationAndPinning(std::int32_t* orientation, std::int32_t* pinning);
    Status setOrientationAndPinning(std::int32_t orientation, std::int32_t pinning);
    std::uint8_t getAutoHideEnabled();
    Status setAutoHideEnabled(std::uint8_t enabled);
    Status getEffect(std::int32_t* effect);
    Status setEffect(std::int32_t effect);
    Status copyPreferences(const std::vector<std::string>& keys, std::optional<PlistDictionary>* out);
    Status setPreferences(const PlistDictionary& preferences);

private:
    struct Run {
        Pid pid = 0;
        std::int32_t effect = 1;
        bool instantEffect = false;
        PlistDictionary preferences;
        std::optional<float> normalizedTileSize;
        std::optional<float> heldTileSize;
        std::int32_t pinning = 0;
    };
    // The state of the Dock run now going, read from its domain when that run started.
    Run& run();
    Run runOf(const PlistDictionary& domain) const;
    std::optional<Status> failure(const std::string& name) const;
    // A setter's common end: whether it takes the value, and the restart asked for after it.
    bool takes(const std::string& name);
    void finishSetter(const std::string& name);

    World& world_;
    WorldDock& dock_;
    Run run_;
    std::set<std::string> removed_;
    std::map<std::string, Status> failures_;
    std::set<std::string> ignoring_;
    std::set<std::string> relaunchAfter_;
    std::optional<std::uint8_t> autoHideReading_;
    std::optional<std::int32_t> effectReading_;
    std::map<std::string, std::optional<PlistValue>> entryOverrides_;
    std::map<std::string, PlistValue> keptAs_;
    int setterCalls_ = 0;
};

} // namespace zelmar::platform::sim
