#pragma once

// MiniaturizableWindows: this program's own top-level windows as its minimizing sees them: which
// of them can be miniaturized, their state and minimize button, and the commands and notices of
// miniaturizing.
//
// - `windows` lists them in the application's order. A window's `instance` tells the window object
//   apart from a later one that is given the same number.
// - `miniaturize` and `deminiaturize` only ask: the window may change later or never, and its
//   notice tells when it did. They answer false when no window has the number.
// - `notices` names the window a notice is about (number and instance; 0 for a change of the
//   screens' parameters). A notice is emitted on the main thread, after the change.
// Main thread only.

#include "platform/identifiers.h"

#include "foundation/geometry.h"
#include "foundation/observation/signal.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::platform {

struct MiniaturizableWindow {
    struct Button {
        // AppKit space; none where the button is drawn by someone who does not tell where.
        std::optional<Rect> frame;
        bool isEnabled = true;
        bool operator==(const Button&) const = default;
    };

    WindowNumber number = 0;
    std::uint64_t instance = 0;
    bool isPanel = false;
    bool isMiniaturizable = false;
    bool isVisible = false;
    bool isMiniaturized = false;
    // Stands in no tab group, or is the selected window of its group.
    bool isSelectedInTabGroup = true;
    bool hasAttachedSheet = false;
    std::optional<Button> miniaturizeButton;
    std::string miniwindowTitle;
    // AppKit space.
    Rect frame;

    bool operator==(const MiniaturizableWindow&) const = default;
};

enum class WindowNotice : std::uint8_t {
    screenParametersChanged,
    didMiniaturize,
    didDeminiaturize,
    didBecomeKey,
    didResignKey,
    didMove,
    didResize,
    willClose
};

class MiniaturizableWindows {
public:
    virtual ~MiniaturizableWindows() = default;

    virtual std::vector<MiniaturizableWindow> windows() const = 0;
    virtual std::optional<WindowNumber> keyWindow() const = 0;
    virtual bool miniaturize(WindowNumber number) = 0;
    virtual bool deminiaturize(WindowNumber number) = 0;
    virtual void makeKeyAndOrderFront(WindowNumber number) = 0;
    // The notice, the window's number and its instance.
    virtual Signal<WindowNotice, WindowNumber, std::uint64_t>& notices() = 0;
};

} // namespace zelmar::platform
