#pragma once

// The values window tracking shares with its clients: one tracked application, the published
// snapshot of one window, one intercepted minimize gesture and the window an input tap may act on,
// with the rules that belong to them (equality, the change test of a minimized window, the
// publication order of snapshots and the order of window identities).
//
// - Applications, snapshots and requests hold no Accessibility handles, so any thread may keep
//   them. An input target carries the window's and its button's elements to the input tap.
// - Snapshot equality compares frames with the rectangle rule of Core Graphics (`Rect::equalTo`);
//   an absent frame equals only an absent frame.

#include "platform/identifiers.h"
#include "platform/windows/accessibility.h"
#include "platform/windows/input_event.h"

#include "model/palettes/cells/zelmar_vek_minimized_window_descriptor.h"

#include "foundation/geometry.h"
#include "foundation/url.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

struct ZelmarVekMinimizationApplication {
    platform::Pid pid = 0;
    std::optional<std::chrono::system_clock::time_point> launchDate;
    std::string name;
    std::optional<Url> bundleURL;
    std::optional<std::string> bundleIdentifier;

    // The name palettes show: the localized name, else the bundle identifier, else "Application".
    static std::string nameOf(const std::optional<std::string>& localizedName,
                              const std::optional<std::string>& bundleIdentifier);
    // "Mail (bundle com.apple.mail, PID 812)".
    std::string logDescription() const;
    bool operator==(const ZelmarVekMinimizationApplication&) const = default;
};

struct ZelmarVekMinimizationWindowSnapshot {
    ZelmarVekMinimizedWindowID id;
    ZelmarVekMinimizationApplication application;
    std::string title;
    std::optional<Rect> frame;
    bool isMinimized = false;
    bool canMinimize = false;
    std::optional<Rect> buttonFrame;

    // Whether a window that stayed minimized shows another title or frame than `previous`.
    bool changedWhileMinimized(const ZelmarVekMinimizationWindowSnapshot& previous) const;
    bool operator==(const ZelmarVekMinimizationWindowSnapshot& other) const;
};

struct ZelmarVekMinimizationRequest {
    ZelmarVekMinimizedWindowID id;
    platform::ModifierFlags modifiers;
    std::optional<ZelmarVekMinimizedWindowID> frontmostWindowID;
};

struct ZelmarVekMinimizationInputTarget {
    ZelmarVekMinimizationWindowSnapshot snapshot;
    platform::AXElement element;
    std::optional<platform::AXElement> button;
};

// Sorts snapshots into publication order: by process, then by window number; stable.
void sortInPublicationOrder(std::vector<ZelmarVekMinimizationWindowSnapshot>& snapshots);

// The order of one application's window identities: window number, then the generation's text.
bool windowIdentityPrecedes(const ZelmarVekMinimizedWindowID& lhs, const ZelmarVekMinimizedWindowID& rhs);

} // namespace zelmar
