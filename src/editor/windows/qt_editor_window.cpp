/*
 * Shows an editor window as one widget that stacks a toolbar row, a divider and the content, and
 * reports the user's moves, resizes and closing through the request's events. `QtEditorWindow`
 * turns port calls into panel or widget calls, while `EditorWindowWidget` receives Qt's events and
 * decides which changes the window made itself. They share the state of that decision: `setFrame`
 * raises a flag and notes the coming size before it touches the geometry, and the event handlers
 * consult both. Rectangles are in AppKit space, where y grows upwards, and are converted where
 * they meet Qt.
 */
#include "editor/windows/qt_editor_window.h"

#include "editor/widgets/help/help_button.h"
#include "editor/widgets/help/window_help_button.h"
#include "editor/windows/palettes_editor_toolbar_controller.h"

#include "palette_model/icon_sizing_diagnostics.h"
#include "platform/qt/qt_screens.h"
#include "platform/qt/windows/panel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <deque>

namespace zelmar::editor {

class EditorWindowWidget final : public QWidget {
public:
    explicit EditorWindowWidget(EditorWindowRequest& request) : events_(std::move(request.events)) {
        // The widget is owned by a `unique_ptr`, here or in the panel; deleting itself on close
        // would leave `widget_` dangling.
        setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        chrome_ = new QWidget(this);
        chrome_->setObjectName(QStringLiteral("editorWindowChrome"));
        auto* row = new QHBoxLayout(chrome_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        if (request.toolbar) {
            row->addWidget(request.toolbar->attach(*chrome_));
        }
        row->addStretch(1);
        accessories_ = new QWidget(chrome_);
        accessories_->setObjectName(QString::fromLatin1(kTitleBarAccessoriesName));
        auto* accessoryRow = new QHBoxLayout(accessories_);
        accessoryRow->setContentsMargins(0, 0, 0, 0);
        accessoryRow->setSpacing(0);
        row->addWidget(accessories_, 0, Qt::AlignTop);
        layout->addWidget(chrome_);
        divider_ = new QFrame(this);
        divider_->setFrameShape(QFrame::HLine);
        divider_->setFrameShadow(QFrame::Sunken);
        layout->addWidget(divider_);
        content_ = request.content.release();
        // A request without content gets an empty widget, so `content()` is never null.
        if (!content_) {
            content_ = new QWidget;
        }
        content_->setParent(this);
        layout->addWidget(content_, 1);
        liveResizeQuiet_.setSingleShot(true);
        liveResizeQuiet_.setInterval(kLiveResizeQuietMilliseconds);
        // Each resize restarts the timer: resizes at 0, 100 and 200 ms end the bracket at 450 ms,
        // unless the frame is still pressed, when the release ends it.
        QObject::connect(&liveResizeQuiet_, &QTimer::timeout, this, [this] {
            if (!isFramePressed_) {
                endLiveResize();
            }
        });
    }

    // Size hints answer before the first layout has given the row and divider real heights.
    double chromeHeight() const { return chrome_->sizeHint().height() + divider_->sizeHint().height(); }
    QWidget* content() const { return content_; }

    // `hide` sends no close event, so the close is reported here. The report comes first; a live
    // resize still open then ends during `hide`, after it.
    void closeNow() {
        reportClose();
        hide();
    }
    // The frame is being set by the window itself, not by the user.
    bool isSettingGeometry = false;
    // Whether the window stands where it put itself, also after a window manager framed it: a move
    // or resize there is its own.
    std::function<bool()> showsOwnFrame;
    // A client size the window gave itself: a resize to it is the window's own, even when the
    // windowing system reports it after `setFrame` returned, and after later frames were set.
    void noteOwnSize(QSize size) {
        ownSizes_.push_back(size);
        if (ownSizes_.size() > kOwnSizesKept) {
            ownSizes_.pop_front();
        }
    }
    const EditorWindowEvents& events() const { return events_; }
    bool isInLiveResize() const { return isInLiveResize_; }

protected:
    void closeEvent(QCloseEvent* event) override {
        reportClose();
        event->accept();
    }
    void moveEvent(QMoveEvent* event) override {
        // Without a panel `showsOwnFrame` is empty, and only the flag tells the window's own moves
        // apart.
        if (!isSettingGeometry && isVisible() && !(showsOwnFrame && showsOwnFrame()) && events_.willMove) {
            events_.willMove();
        }
        QWidget::moveEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override {
        // `isOwnSize` drops older entries, so it is asked only once the flag and visibility checks
        // pass. A resize delivered inside `setFrame` therefore leaves the noted size in place for
        // a late report.
        if (!isSettingGeometry && isVisible() && !isOwnSize(event->size()) && !(showsOwnFrame && showsOwnFrame())) {
            beginLiveResize();
            liveResizeQuiet_.start();
        }
        QWidget::resizeEvent(event);
    }
    bool event(QEvent* event) override {
        recordPointerEvent(*event);
        switch (event->type()) {
        case QEvent::NonClientAreaMouseButtonPress:
            isFramePressed_ = true;
            break;
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::MouseButtonRelease:
            isFramePressed_ = false;
            endLiveResize();
            break;
        // The release may not reach a hidden window. A stale `isFramePressed_` would make the
        // quiet timer skip its timeout in a later resize.
        case QEvent::Hide:
            isFramePressed_ = false;
            endLiveResize();
            break;
        default:
            break;
        }
        return QWidget::event(event);
    }

private:
    // Qt has no live-resize bracket: the first resize the window did not make opens one; the release
    // of the press on the frame that drives it closes it, or, when no press is seen (the window
    // manager keeps it), a pause of the resizes does.
    static constexpr int kLiveResizeQuietMilliseconds = 250;
    static constexpr std::size_t kOwnSizesKept = 8;

    // Whether `size` is one the window gave itself, as its size limits let it be; the sizes it gave
    // before that one are reported already, or never will be.
    bool isOwnSize(QSize size) {
        for (auto own = ownSizes_.begin(); own != ownSizes_.end(); ++own) {
            // The limits are applied when comparing, as they may have changed since the size was
            // noted: 400x500 under a minimum of 400x550 matches a resize to 400x550.
            if (size == own->expandedTo(minimumSize()).boundedTo(maximumSize())) {
                // The range excludes the match: of sizes A, B and C, a report of B drops A and
                // keeps B, so a repeated report of B still matches.
                ownSizes_.erase(ownSizes_.begin(), own);
                return true;
            }
        }
        return false;
    }

    void beginLiveResize() {
        // The flag is set before the callback runs, so a resize caused by the callback opens no
        // second bracket.
        if (std::exchange(isInLiveResize_, true)) {
            return;
        }
        if (const std::function<void()> willStart = events_.willStartLiveResize) {
            willStart();
        }
    }
    void endLiveResize() {
        // Stopped even when no bracket is open, so no timeout stays pending after a release or a
        // hide.
        liveResizeQuiet_.stop();
        if (!std::exchange(isInLiveResize_, false)) {
            return;
        }
        if (const std::function<void()> didEnd = events_.didEndLiveResize) {
            didEnd();
        }
    }

    void reportClose() {
        // Both closing paths end here. Setting the flag first makes a `close` called from within
        // `willClose` report nothing more.
        if (std::exchange(closed_, true)) {
            return;
        }
        // A local copy runs, so the function being executed does not depend on `events_` staying
        // alive.
        if (const std::function<void()> willClose = events_.willClose) {
            willClose();
        }
    }

    void recordPointerEvent(const QEvent& event) {
        if (!IconSizingDiagnostics::isEnabled()) {
            return;
        }
        const QEvent::Type type = event.type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove) {
            return;
        }
        // The cast holds because the three types let through above are delivered as `QMouseEvent`.
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        // A move carries no button of its own, so the held ones are asked: left wins over right,
        // and anything else counts as middle.
        const Qt::MouseButton button = type == QEvent::MouseMove
                                           ? (mouse.buttons() & Qt::LeftButton    ? Qt::LeftButton
                                              : mouse.buttons() & Qt::RightButton ? Qt::RightButton
                                              : mouse.buttons() != Qt::NoButton   ? Qt::MiddleButton
                                                                                  : Qt::NoButton)
                                           : mouse.button();
        // A move with nothing held is hovering, not a drag.
        if (type == QEvent::MouseMove && button == Qt::NoButton) {
            return;
        }
        // The Quartz event types: down 1/3/25, up 2/4/26, dragged 6/7/27.
        const int column = button == Qt::LeftButton ? 0 : button == Qt::RightButton ? 1 : 2;
        constexpr std::uint32_t kDown[] = {1, 3, 25};
        constexpr std::uint32_t kUp[] = {2, 4, 26};
        constexpr std::uint32_t kDragged[] = {6, 7, 27};
        IconSizingDiagnostics::PointerEvent record;
        // A right-button release has column 1 and so records `kUp[1]`, which is 4.
        record.type = type == QEvent::MouseButtonPress     ? kDown[column]
                      : type == QEvent::MouseButtonRelease ? kUp[column]
                                                           : kDragged[column];
        // Qt counts milliseconds, the record seconds: 12500 becomes 12.5.
        record.timestamp = static_cast<double>(mouse.timestamp()) / 1000.0;
        const Rect point = platform::qt::appKitRectFromQt(QRect(mouse.globalPosition().toPoint(), QSize(0, 0)));
        record.x = point.minX();
        record.y = point.minY();
        record.button = column;
        record.window = static_cast<std::int64_t>(winId());
        record.targetProcess = static_cast<std::int64_t>(::getpid());
        IconSizingDiagnostics::recordPointerEvent(IconSizingDiagnostics::Boundary::editorWindow, record,
                                                  isActiveWindow() ? "dispatch-key-window"
                                                                   : "dispatch-inactive-window");
    }

    EditorWindowEvents events_;
    QWidget* chrome_;
    QWidget* accessories_;
    QFrame* divider_;
    QWidget* content_;
    QTimer liveResizeQuiet_;
    // Oldest first; the last one stays.
    std::deque<QSize> ownSizes_;
    bool isFramePressed_ = false;
    bool isInLiveResize_ = false;
    bool closed_ = false;
};

QtEditorWindow::QtEditorWindow(EditorWindowRequest request, platform::qt::QtWindowStack* stack) {
    const Size contentSize = request.contentSize;
    auto widget = std::make_unique<EditorWindowWidget>(request);
    // The raw pointer is taken before ownership moves to the panel or to `ownedWidget_`, and is
    // valid as long as that owner keeps the widget.
    widget_ = widget.get();
    if (stack) {
        panel_ = std::make_unique<platform::qt::Panel>(*stack, std::move(widget), platform::qt::PanelStyle::titled);
        widget_->showsOwnFrame = [panel = panel_.get()] { return panel->showsPlacedFrame(); };
    } else {
        widget_->setWindowFlags(Qt::Window);
        ownedWidget_ = std::move(widget);
    }
    // Comes last, since it reads the frame and decoration through `panel_`.
    setContentSize(contentSize);
}

// Defined here because the header only forward-declares `Panel` and `QWidget`, and their
// `unique_ptr`s need the full types to delete them.
QtEditorWindow::~QtEditorWindow() = default;

QWidget& QtEditorWindow::widget() const {
    return *widget_;
}

Rect QtEditorWindow::frame() const {
    return panel_ ? panel_->frame() : platform::qt::appKitRectFromQt(widget_->geometry());
}

bool QtEditorWindow::isInLiveResize() const {
    return widget_->isInLiveResize();
}

void QtEditorWindow::setFrame(const Rect& frame) {
    widget_->isSettingGeometry = true;
    // The frame includes the decoration but resize events report the client size: a frame 640 high
    // with a decoration of 28 is noted as 612.
    widget_->noteOwnSize(platform::qt::qtRectFromAppKit(frame).size() - QSize(0, decorationHeight()));
    if (panel_) {
        panel_->setFrame(frame);
    } else {
        widget_->setGeometry(platform::qt::qtRectFromAppKit(frame));
    }
    widget_->isSettingGeometry = false;
}

double QtEditorWindow::chromeHeight() const {
    return widget_->chromeHeight() + decorationHeight();
}

int QtEditorWindow::decorationHeight() const {
    return panel_ ? panel_->decorationHeight() : 0;
}

double QtEditorWindow::contentWidth() const {
    return widget_->content()->width();
}

// Keeps the top left corner in place. With a top edge at 600, content 356.4 high and chrome of 43,
// the height is 357 + 43 = 400 and the bottom edge lands at 200.
void QtEditorWindow::setContentSize(Size size) {
    const Rect current = frame();
    const double height = std::ceil(size.height) + chromeHeight();
    setFrame({current.minX(), current.maxY() - height, std::ceil(size.width), height});
}

void QtEditorWindow::setContentSizeLimits(Size minimum, Size maximum) {
    // The limits are the Qt window's, which the decoration lies outside of.
    const int chrome = static_cast<int>(std::lround(widget_->chromeHeight()));
    // Qt resizes a widget at once when it falls outside new limits. `isOwnSize` compares under
    // those limits, so such a resize can still match a noted size.
    widget_->setMinimumSize(static_cast<int>(std::lround(minimum.width)),
                            static_cast<int>(std::lround(minimum.height)) + chrome);
    widget_->setMaximumSize(static_cast<int>(std::lround(maximum.width)),
                            static_cast<int>(std::lround(maximum.height)) + chrome);
}

// Runs a pending layout now, so that `contentWidth` reads the width the content has after a size
// change.
void QtEditorWindow::layoutIfNeeded() {
    if (QLayout* layout = widget_->layout()) {
        layout->activate();
    }
}

std::string QtEditorWindow::title() const {
    return widget_->windowTitle().toStdString();
}

void QtEditorWindow::setTitle(const std::string& title) {
    // `title()` reads the widget's title, so that is set with or without a panel.
    if (panel_) {
        panel_->setTitle(title);
    }
    widget_->setWindowTitle(QString::fromStdString(title));
}

std::optional<platform::DisplayID> QtEditorWindow::screenDisplayID() const {
    const QRect frame = platform::qt::qtRectFromAppKit(this->frame());
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen) {
        int overlap = 0;
        for (QScreen* candidate : QGuiApplication::screens()) {
            const QRect shared = candidate->geometry().intersected(frame);
            // Screens that miss the frame share an area of 0 and never qualify; on a tie the
            // earlier screen stays.
            if (shared.width() * shared.height() > overlap) {
                overlap = shared.width() * shared.height();
                screen = candidate;
            }
        }
    }
    if (!screen) {
        return std::nullopt;
    }
    return platform::qt::QtScreens::displayIDForName(screen->name());
}

bool QtEditorWindow::isVisible() const {
    return widget_->isVisible();
}

bool QtEditorWindow::isKeyWindow() const {
    return widget_->isActiveWindow();
}

bool QtEditorWindow::isMiniaturized() const {
    return widget_->isMinimized();
}

void QtEditorWindow::deminiaturize() {
    widget_->showNormal();
}

void QtEditorWindow::orderFront() {
    if (panel_) {
        panel_->orderFront();
    } else {
        widget_->show();
        widget_->raise();
    }
}

void QtEditorWindow::orderFrontWithoutMakingKey() {
    // Qt reads the attribute while showing, so it is set before and cleared after; left on, it
    // would also affect later calls that should activate the window.
    widget_->setAttribute(Qt::WA_ShowWithoutActivating, true);
    orderFront();
    widget_->setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void QtEditorWindow::makeKeyAndOrderFront() {
    if (panel_) {
        panel_->makeKeyAndOrderFront();
    } else {
        widget_->show();
        widget_->raise();
    }
    // Activation follows showing, because a hidden window cannot become active.
    widget_->activateWindow();
}

void QtEditorWindow::orderFrontRegardless() {
    orderFront();
}

void QtEditorWindow::close() {
    // The close is reported and the widget hidden before the panel is ordered out. A second call
    // only hides again.
    widget_->closeNow();
    if (panel_) {
        panel_->orderOut();
    }
}

EditorWindowFactory makeQtEditorWindowFactory(platform::qt::QtWindowStack* stack) {
    // The factory and its windows use the stack by raw pointer, so it must outlive them; null
    // gives plain top-level windows.
    return [stack](EditorWindowRequest request) -> std::unique_ptr<EditorWindowPort> {
        return std::make_unique<QtEditorWindow>(std::move(request), stack);
    };
}

} // namespace zelmar::editor
