#pragma once

// EditorWindowPort: what the editor windows controller needs of one titled editor window, in AppKit
// screen space (y up): its frame, the height of its chrome (what the frame adds to the content:
// title bar and toolbar), the content size limits, its title, ordering and key state, whether it
// is miniaturized or in a live resize, and the display it is on. The window reports the user's
// doing through its `EditorWindowEvents`; `close` reports `willClose` too, once.
//
// The Qt window (QtEditorWindow) is one port; tests drive a fake. Main thread only.

#include "platform/identifiers.h"

#include "foundation/geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace zelmar::editor {

class PalettesEditorToolbarController;

struct EditorWindowEvents {
    std::function<void()> willClose;
    // Answers the size the window may take for a proposed one.
    std::function<Size(Size proposed)> willResize;
    std::function<void()> willStartLiveResize;
    std::function<void()> didEndLiveResize;
    std::function<void()> willMove;
};

class EditorWindowPort {
public:
    virtual ~EditorWindowPort() = default;

    virtual Rect frame() const = 0;
    // Shown at once only while the window is visible.
    virtual void setFrame(const Rect& frame) = 0;
    virtual double chromeHeight() const = 0;
    virtual double contentWidth() const = 0;
    virtual void setContentSize(Size size) = 0;
    virtual void setContentSizeLimits(Size minimum, Size maximum) = 0;
    virtual void layoutIfNeeded() = 0;

    virtual std::string title() const = 0;
    virtual void setTitle(const std::string& title) = 0;

    virtual bool isVisible() const = 0;
    virtual bool isKeyWindow() const = 0;
    virtual bool isMiniaturized() const = 0;
    virtual bool isInLiveResize() const = 0;
    virtual void deminiaturize() = 0;
    virtual void orderFront() = 0;
    virtual void orderFrontWithoutMakingKey() = 0;
    virtual void makeKeyAndOrderFront() = 0;
    virtual void orderFrontRegardless() = 0;
    virtual void close() = 0;

    // The display the window is on; none while it is on no screen.
    virtual std::optional<platform::DisplayID> screenDisplayID() const = 0;
};

// What a window is made with: the display it opens on, its content (none: empty), its toolbar and
// the events it reports.
struct EditorWindowRequest {
    platform::DisplayID displayID = 0;
    std::unique_ptr<QWidget> content;
    Size contentSize;
    PalettesEditorToolbarController* toolbar = nullptr;
    EditorWindowEvents events;
};

using EditorWindowFactory = std::function<std::unique_ptr<EditorWindowPort>(EditorWindowRequest request)>;

} // namespace zelmar::editor
