#pragma once

// DockLiveCalls: the Dock's private functions that change its settings while it keeps running,
// in the call forms the system gives them.
//
// - Each function is looked up by its exact name; `resolves` answers whether it is present now.
//   Calling a function that does not resolve is a programming fault: callers look up first.
// - Every function that answers a status answers 0 for success; the outputs of a getter are
//   meaningful only after a status of 0.
// - Nothing is remembered between calls: each getter asks the running Dock afresh, and a Dock
//   that was replaced meanwhile answers for the new run.
// - The preference dictionary calls carry the Dock's own keys ("autohideDelay",
//   "minimizeToApplication"); `copyPreferences` fills `out` only with a status of 0, and its
//   third argument is always null.
// Main thread only.

#include "foundation/plist/plist_value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::platform {

class DockLiveCalls {
public:
    using Status = std::int32_t;

    virtual ~DockLiveCalls() = default;

    virtual bool resolves(std::string_view name) = 0;

    // "CoreDockGetTileSize" / "CoreDockSetTileSize": a normalized size, 0 to 1.
    virtual float getTileSize() = 0;
    virtual Status setTileSize(std::int32_t phase, float size) = 0;
    // "CoreDockGetOrientationAndPinning" / "CoreDockSetOrientationAndPinning".
    virtual Status getOrientationAndPinning(std::int32_t* orientation, std::int32_t* pinning) = 0;
    virtual Status setOrientationAndPinning(std::int32_t orientation, std::int32_t pinning) = 0;
    // "CoreDockGetAutoHideEnabled" / "CoreDockSetAutoHideEnabled".
    virtual std::uint8_t getAutoHideEnabled() = 0;
    virtual Status setAutoHideEnabled(std::uint8_t enabled) = 0;
    // "CoreDockGetEffect" / "CoreDockSetEffect".
    virtual Status getEffect(std::int32_t* effect) = 0;
    virtual Status setEffect(std::int32_t effect) = 0;
    // "CoreDockCopyPreferences" / "CoreDockSetPreferences".
    virtual Status copyPreferences(const std::vector<std::string>& keys, std::optional<PlistDictionary>* out,
                                   const void* reserved) = 0;
    virtual Status setPreferences(const PlistDictionary& preferences) = 0;
};

} // namespace zelmar::platform
