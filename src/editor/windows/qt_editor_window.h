#pragma once

// QtEditorWindow: an editor window on Qt: a titled, resizable window holding the toolbar row (the
// tab toolbar and, at its right end, the title-bar accessories the help button stands in) above
// the content. It stands in the window registry through a titled panel when a window stack is
// given. Its frame is the Qt window's client area in AppKit space, with the title bar and bottom
// edge a window manager draws when it stands in a panel (see Panel); the chrome is the toolbar row
// and that decoration.
//
// - The user cannot change its width: the content size limits fix it.
// - Qt reports no live-resize bracket and no resize before it happens: the content size limits hold
//   the user's resizing, and a move the window did not make itself (nor the panel, to fit a window
//   manager's decoration) reports `willMove`. The bracket
//   is synthesized: the first resize the window did not make itself starts a live resize; the
//   release of a press on the frame (or any release of the pointer in the window) ends it, and so
//   does a 250 ms pause of the resizes while no press on the frame is held (window managers that
//   keep the frame's presses to themselves), or hiding the window. A resize to any size the window
//   gave itself lately is its own, also when the server reports it after a later frame was set.
// - While the icon-sizing trace is on, every press, first drag and release that reaches it is
//   recorded ("dispatch-key-window" when it is the active window, else "dispatch-inactive-window"),
//   then dispatched unchanged.
// - Closing by its close button or by `close` reports `willClose` once.
// - The display it is on is the screen that holds its frame's centre (the one its frame overlaps
//   most when none does), named as the screens facility names it.
// Main thread only.

#include "editor/windows/editor_window_port.h"

#include <memory>

class QWidget;

namespace zelmar::platform::qt {
class Panel;
class QtWindowStack;
} // namespace zelmar::platform::qt

namespace zelmar::editor {

class EditorWindowWidget;

class QtEditorWindow final : public EditorWindowPort {
public:
    QtEditorWindow(EditorWindowRequest request, platform::qt::QtWindowStack* stack);
    ~QtEditorWindow() override;

    Rect frame() const override;
    void setFrame(const Rect& frame) override;
    double chromeHeight() const override;
    double contentWidth() const override;
    void setContentSize(Size size) override;
    void setContentSizeLimits(Size minimum, Size maximum) override;
    void layoutIfNeeded() override;
    std::string title() const override;
    void setTitle(const std::string& title) override;
    bool isVisible() const override;
    bool isKeyWindow() const override;
    bool isMiniaturized() const override;
    bool isInLiveResize() const override;
    void deminiaturize() override;
    void orderFront() override;
    void orderFrontWithoutMakingKey() override;
    void makeKeyAndOrderFront() override;
    void orderFrontRegardless() override;
    void close() override;
    std::optional<platform::DisplayID> screenDisplayID() const override;

    QWidget& widget() const;

private:
    // What a window manager's decoration adds to the frame's height.
    int decorationHeight() const;

    EditorWindowWidget* widget_;
    std::unique_ptr<platform::qt::Panel> panel_;
    std::unique_ptr<QWidget> ownedWidget_;
};

// Makes Qt editor windows, in `stack` when one is given.
EditorWindowFactory makeQtEditorWindowFactory(platform::qt::QtWindowStack* stack);

} // namespace zelmar::editor
