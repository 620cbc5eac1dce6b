/*
 * Stands in for an editor window by keeping its frame and flags in plain members. The port's
 * setters change that state directly, while the user-side methods also call the request's event
 * handlers, each of which may be empty.
 */
#include "editor/windows/headless_editor_window.h"

#include <QWidget>

#include <algorithm>

namespace zelmar::editor {

HeadlessEditorWindow::HeadlessEditorWindow(EditorWindowRequest request, double chromeHeight)
    : events_(std::move(request.events)), content_(std::move(request.content)), displayID_(request.displayID),
      chromeHeight_(chromeHeight) {
    setContentSize(request.contentSize);
}

HeadlessEditorWindow::~HeadlessEditorWindow() = default;

void HeadlessEditorWindow::setFrame(const Rect& frame) {
    ++setFrames_;
    // A refused height still lets the origin and width through, and the call is counted either
    // way.
    if (refusesHeightChanges_ && frame.height() != frame_.height()) {
        frame_ = {frame.minX(), frame.minY(), frame.width(), frame_.height()};
        return;
    }
    frame_ = frame;
}

void HeadlessEditorWindow::setContentSize(Size size) {
    frame_ = {frame_.minX(), frame_.minY(), size.width, size.height + chromeHeight_};
}

void HeadlessEditorWindow::setContentSizeLimits(Size minimum, Size maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

void HeadlessEditorWindow::makeKeyAndOrderFront() {
    isVisible_ = true;
    isKey_ = true;
}

void HeadlessEditorWindow::close() {
    if (isClosed_) {
        return;
    }
    // The flags change before the handler runs, so a nested `close` returns at once and the
    // handler sees a hidden window.
    isClosed_ = true;
    isVisible_ = false;
    isKey_ = false;
    // The local copy keeps the handler alive even if it destroys this window; no member is touched
    // after the call.
    if (const std::function<void()> willClose = events_.willClose) {
        willClose();
    }
}

void HeadlessEditorWindow::userResize(double height) {
    Size size{frame_.width(), height};
    if (events_.willResize) {
        size = events_.willResize(size);
    }
    // Holds the top edge: a frame at 100–500 resized to 300 ends at 200–500.
    const double top = frame_.maxY();
    frame_ = {frame_.minX(), top - size.height, size.width, size.height};
}

void HeadlessEditorWindow::userMove(Point origin, std::optional<platform::DisplayID> display) {
    // The handler runs first and so still reads the old frame and display.
    if (events_.willMove) {
        events_.willMove();
    }
    frame_ = {origin.x, origin.y, frame_.width(), frame_.height()};
    if (display) {
        displayID_ = *display;
    }
}

void HeadlessEditorWindow::beginLiveResize() {
    if (events_.willStartLiveResize) {
        events_.willStartLiveResize();
    }
    // Set after the start handler and cleared before the end handler, so both see `isInLiveResize`
    // as false.
    isInLiveResize_ = true;
}

void HeadlessEditorWindow::endLiveResize() {
    isInLiveResize_ = false;
    if (events_.didEndLiveResize) {
        events_.didEndLiveResize();
    }
}

} // namespace zelmar::editor
