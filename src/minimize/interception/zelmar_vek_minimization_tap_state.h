#pragma once

// What the minimize event tap knows when an event arrives: the state other components published
// into it (the windows it may act on, our own windows, the frontmost application, the policies and
// the keyboard layout) and its memory of the gesture it is swallowing. Tap thread only.

#include "minimize/interception/zelmar_vek_minimization_compatibility.h"
#include "minimize/interception/zelmar_vek_minimization_keyboard_layout.h"
#include "minimize/tracking/zelmar_vek_minimization_records.h"

#include "platform/identifiers.h"

#include "foundation/geometry.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar {

// A gesture is in progress while the key-up of a swallowed key-down, or the mouse-up of a press on
// a minimize button, is still due.
struct ZelmarVekMinimizationGestureState {
    std::optional<std::int64_t> swallowedKey;
    std::optional<Rect> mouseButtonFrame;

    bool isInProgress() const { return swallowedKey || mouseButtonFrame; }
    void clear() { *this = {}; }
};

// Applications whose Command-M is never intercepted: the built-in set and `list`, lowercased.
struct ZelmarVekMinimizationCommandMPolicy {
    std::set<std::string> passthroughApps;

    static ZelmarVekMinimizationCommandMPolicy make(const std::vector<std::string>& list);
    bool passes(const std::optional<std::string>& bundleIdentifier) const;
    bool operator==(const ZelmarVekMinimizationCommandMPolicy&) const = default;
};

struct ZelmarVekMinimizationTapState {
    std::vector<ZelmarVekMinimizationInputTarget> targets;
    std::vector<ZelmarVekMinimizationWindowSnapshot> ownWindows;
    std::optional<std::uint32_t> ownFocusedWindow;
    platform::Pid frontmostPID = 0;
    std::optional<std::string> frontmostBundleIdentifier;
    ZelmarVekMinimizationCommandMPolicy commandMPolicy = ZelmarVekMinimizationCommandMPolicy::make({});
    ZelmarVekMinimizationCompatibility::Policy compatibility = ZelmarVekMinimizationCompatibility::Policy::all();
    bool interceptionRequested = false;
    ZelmarVekMinimizationGestureState gesture;
    std::optional<ZelmarVekMinimizationRequest> mouseRequest;
    std::optional<ZelmarVekMinimizationKeyboardLayout> keyboardLayout;
    std::optional<std::uint32_t> requestedKeyboardType;

    void forgetGesture() {
        gesture.clear();
        mouseRequest.reset();
    }
};

} // namespace zelmar
