#pragma once

// ZelmarVekDockLivePreferences: changes a few of the Dock's settings while it keeps running,
// through its private functions, and proves every change by reading it back from the Dock.
//
// - `update` answers true when the Dock now shows the value; false when this key or value has no
//   live path (the caller stores the value and restarts the Dock instead), without calling the
//   store step; otherwise it fails: a function's status, a read-back that does not confirm, or an
//   orientation the Dock has not finished turning to (`orientationPending`, which the caller
//   confirms later with `confirmsOrientation`).
// - The store step runs at most once, always before the Dock is changed; its failure ends the
//   update with nothing changed.
// - Keys: "orientation", "tilesize", "autohide", "mineffect" through their own functions;
//   "autohide-delay" and "minimize-to-application" through the Dock's preference dictionary,
//   whose update `finishPendingUpdate` waits for. Every other key answers false.
// - Nothing is kept between calls: everything is read from the Dock at the moment of the call.
// Main thread only.

#include "dock/preferences/live/dock_live_failure.h"

#include "platform/dock/dock_live_calls.h"

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/plist/plist_value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelmar {

class ZelmarVekDockLivePreferences {
public:
    using Status = platform::DockLiveCalls::Status;
    template <typename T> using Operation = std::optional<std::function<T>>;
    using StoreStep = std::function<Expected<void, Error>(const PlistValue& stored)>;

    // An absent operation: its private function was not found.
    struct Functions {
        Operation<double()> getTileSize;
        Operation<Expected<void, Error>(double size)> setTileSize;
        Operation<Expected<std::pair<std::int32_t, std::int32_t>, Error>()> getOrientation;
        Operation<Expected<void, Error>(std::int32_t orientation, std::int32_t pinning)> setOrientation;
        Operation<std::uint8_t()> getAutoHide;
        Operation<Expected<void, Error>(bool enabled)> setAutoHide;
        Operation<Expected<std::int32_t, Error>()> getEffect;
        Operation<Expected<void, Error>(std::int32_t effect)> setEffect;
        Operation<Expected<std::optional<PlistDictionary>, Error>(const std::vector<std::string>& keys)>
            copyPreferences;
        Operation<Expected<void, Error>(const PlistDictionary& preferences)> setPreferences;

        // Looks every function up now; each one missing is logged.
        static Functions resolve(std::shared_ptr<platform::DockLiveCalls> calls);
    };

    explicit ZelmarVekDockLivePreferences(Functions functions) : functions_(std::move(functions)) {}

    Expected<bool, Error> update(const std::string& key, const std::optional<PlistValue>& value,
                                 const StoreStep& store) const;
    Expected<void, Error> finishPendingUpdate(const std::string& key) const;
    Expected<bool, Error> confirmsOrientation(const std::string& orientation) const;

    static std::optional<std::int32_t> orientationCode(const std::string& orientation);
    // "genie" 1, "scale" 2, "suck" 3; absent counts as "genie".
    static std::optional<std::int32_t> effectCode(const std::optional<PlistValue>& value);

private:
    Expected<bool, Error> updateOrientation(const std::optional<PlistValue>& value, const StoreStep& store) const;
    Expected<bool, Error> updateTileSize(const std::optional<PlistValue>& value, const StoreStep& store) const;
    Expected<bool, Error> updateAutoHide(const std::optional<PlistValue>& value, const StoreStep& store) const;
    Expected<bool, Error> updateEffect(const std::optional<PlistValue>& value, const StoreStep& store) const;
    Expected<bool, Error> updatePreference(const std::string& dockKey, const PlistValue& value,
                                           const StoreStep& store) const;

    Functions functions_;
};

} // namespace zelmar
