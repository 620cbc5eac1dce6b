/*
 * Computes where the title bar and its buttons lie from the window's frame alone, and separately
 * which buttons a style enables. windowButtonAt() tests the same rectangles that
 * windowButtonFrame() returns, so hits and frames cannot drift apart.
 */
#include "platform/sim/windows/window_chrome.h"

#include <algorithm>

namespace zelmar::platform::sim {

namespace {

constexpr double kFirstButtonInset = 8;
constexpr double kButtonSpacing = 8;

} // namespace

bool isWindowButtonEnabled(const SimWindowStyle& style, WindowButton button) {
    if (!style.titled) {
        return false;
    }
    switch (button) {
    case WindowButton::close:
        return style.closable;
    case WindowButton::minimize:
        return style.minimizable;
    case WindowButton::zoom:
        return style.zoomable;
    }
    return false;
}

// Depends on the enum order close, minimize, zoom. For a window at (100, 50) the buttons start at
// x 108, 128 and 148, and at y 50 + (28 - 12) / 2 = 58.
Rect windowButtonFrame(const Rect& frame, WindowButton button) {
    const double index = static_cast<double>(button);
    return Rect(frame.minX() + kFirstButtonInset + index * (kWindowButtonSize + kButtonSpacing),
                frame.minY() + (kTitleBarHeight - kWindowButtonSize) / 2, kWindowButtonSize, kWindowButtonSize);
}

Rect titleBarFrame(const Rect& frame) {
    // A window lower than the bar is all title bar: a height of 20 gives a bar of 20, not 28.
    return Rect(frame.minX(), frame.minY(), frame.width(), std::min(kTitleBarHeight, frame.height()));
}

// The style is not consulted, so a disabled button is still found; isWindowButtonEnabled() answers
// that question. The gaps between buttons hit nothing.
std::optional<WindowButton> windowButtonAt(const Rect& frame, Point point) {
    for (const WindowButton button : {WindowButton::close, WindowButton::minimize, WindowButton::zoom}) {
        if (windowButtonFrame(frame, button).contains(point)) {
            return button;
        }
    }
    return std::nullopt;
}

} // namespace zelmar::platform::sim
