#pragma once

// HeadlessEditorWindow: an editor window that only keeps its state: the windows of a host without
// Qt widgets (a test host), and the window tests drive. Its frame takes what it is given within
// its content size limits (width fixed by them), it is key when made key, and `close` reports
// `willClose` once. `userResize`, `userMove` and the live-resize bracket act as the user would.
// Main thread only.

#include "editor/windows/editor_window_port.h"

namespace zelmar::editor {

class HeadlessEditorWindow final : public EditorWindowPort {
public:
    static constexpr double kDefaultChromeHeight = 80;

    explicit HeadlessEditorWindow(EditorWindowRequest request, double chromeHeight = kDefaultChromeHeight);
    ~HeadlessEditorWindow() override;

    Rect frame() const override { return frame_; }
    void setFrame(const Rect& frame) override;
    double chromeHeight() const override { return chromeHeight_; }
    double contentWidth() const override { return frame_.width(); }
    void setContentSize(Size size) override;
    void setContentSizeLimits(Size minimum, Size maximum) override;
    void layoutIfNeeded() override { ++layouts_; }
    std::string title() const override { return title_; }
    void setTitle(const std::string& title) override { title_ = title; }
    bool isVisible() const override { return isVisible_; }
    bool isKeyWindow() const override { return isKey_; }
    bool isMiniaturized() const override { return isMiniaturized_; }
    bool isInLiveResize() const override { return isInLiveResize_; }
    void deminiaturize() override { isMiniaturized_ = false; }
    void orderFront() override { isVisible_ = true; }
    void orderFrontWithoutMakingKey() override { isVisible_ = true; }
    void makeKeyAndOrderFront() override;
    void orderFrontRegardless() override { isVisible_ = true; }
    void close() override;
    std::optional<platform::DisplayID> screenDisplayID() const override { return displayID_; }

    // The user's doing.
    void userResize(double height);
    // To another display, when one is given.
    void userMove(Point origin, std::optional<platform::DisplayID> display = std::nullopt);
    void beginLiveResize();
    void endLiveResize();
    void miniaturize() { isMiniaturized_ = true; }
    void resignKey() { isKey_ = false; }
    // A window that refuses frames it is given (of another height than it has).
    void setRefusesHeightChanges(bool refuses) { refusesHeightChanges_ = refuses; }

    QWidget* content() const { return content_.get(); }
    Size minimumContentSize() const { return minimum_; }
    Size maximumContentSize() const { return maximum_; }
    int setFrameCount() const { return setFrames_; }
    bool isClosed() const { return isClosed_; }

private:
    EditorWindowEvents events_;
    std::unique_ptr<QWidget> content_;
    platform::DisplayID displayID_;
    double chromeHeight_;
    Rect frame_;
    Size minimum_;
    Size maximum_{1e9, 1e9};
    std::string title_;
    bool isVisible_ = false;
    bool isKey_ = false;
    bool isMiniaturized_ = false;
    bool isInLiveResize_ = false;
    bool isClosed_ = false;
    bool refusesHeightChanges_ = false;
    int layouts_ = 0;
    int setFrames_ = 0;
};

} // namespace zelmar::editor
