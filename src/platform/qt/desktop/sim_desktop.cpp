/*
 * Routes the World's change signals into refresh(), which builds one scene for all displays,
 * matches it by display id to the windows already open and lets each window work out what to draw
 * again. Some signals call refresh() directly, bursts pass through scheduleRefresh(), and two
 * timers call it for flight frames and for the minute. The Qt timers hang on context_ and end with
 * it. The World is held by reference and is still used in the destructor.
 */
#include "platform/qt/desktop/sim_desktop.h"

#include "platform/qt/qt_screens.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/system/world_appearance.h"
#include "platform/sim/ui/world_user_interface.h"
#include "platform/sim/windows/world_displays.h"
#include "platform/sim/windows/world_minimizing.h"
#include "platform/sim/windows/world_window_actions.h"
#include "platform/sim/windows/world_window_images.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zelmar::platform::qt {

namespace {

// Draws a window's title into its pixels: the system font's size in title bars, elided in the
// middle to the bar's width.
void drawTitle(Bytes& pixels, int pixelsWide, int pixelsHigh, const Rect& area, std::string_view title, double scale) {
    // The image wraps the caller's bytes without copying them, so the text lands straight in the
    // window's pixels; they must hold at least pixelsWide * pixelsHigh * 4 bytes. The painter has
    // no transform, so `area` is read in those pixels.
    QImage image(pixels.data(), pixelsWide, pixelsHigh, pixelsWide * 4, QImage::Format_RGBA8888_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font("DejaVu Sans");
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(13 * scale))));
    painter.setFont(font);
    painter.setPen(QColor(0x4D, 0x4D, 0x4D));
    const QRectF box(area.minX(), area.minY(), area.width(), area.height());
    const QString text = QFontMetricsF(font).elidedText(
        QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())), Qt::ElideMiddle, box.width());
    painter.drawText(box, Qt::AlignCenter, text);
}

} // namespace

SimDesktop::SimDesktop(sim::World& world) : world_(world), context_(std::make_unique<QObject>()) {
    world_.windowImages().setTitleDrawer(drawTitle);
}

SimDesktop::~SimDesktop() {
    world_.windowImages().setTitleDrawer({});
}

void SimDesktop::show() {
    for (Signal<>* signal : {&world_.displays().changed(), &world_.dock().changed(), &world_.apps().changed(),
                             &world_.appearance().appearanceChanged(), &world_.appearance().systemColorsChanged(),
                             &world_.appearance().displayOptionsChanged(), &world_.ui().statusItemsChanged()}) {
        connections_ += signal->connect([this] { refresh(); });
    }
    // The windows change in bursts, inside the change (a drag moves one on every pointer move, and
    // our own windows report each frame): they are shown once the burst is over.
    for (Signal<>* signal : {&world_.windows().windowsChanged(), &world_.minimizing().changed()}) {
        connections_ += signal->connect([this] { scheduleRefresh(); });
    }
    // Owned by context_. Until this line frames_ is null, which refresh() tests because it may be
    // called before show().
    frames_ = new QTimer(context_.get());
    frames_->setInterval(16);
    QObject::connect(frames_, &QTimer::timeout, context_.get(), [this] { refresh(); });
    refresh();
    scheduleClockTick();
}

void SimDesktop::scheduleClockTick() {
    // The clock shows minutes: nothing else need change for it to move on.
    const auto sinceMinute = world_.wallNow().time_since_epoch() % std::chrono::minutes(1);
    // At 12:34:56.5 the remainder is 56.5 seconds and the wait 3.5; exactly on a minute it is a
    // full 60. Each tick works it out anew, so delays do not add up.
    const Duration untilNext = std::chrono::duration_cast<Duration>(std::chrono::minutes(1) - sinceMinute);
    clockTick_ = world_.clock().schedule(world_.clock().now() + untilNext, world_.mainExecutor(), [this] {
        refresh();
        scheduleClockTick();
    });
}

void SimDesktop::scheduleRefresh() {
    if (refreshScheduled_) {
        return;
    }
    refreshScheduled_ = true;
    QTimer::singleShot(0, context_.get(), [this] {
        // Cleared before the refresh, so that a change arriving during it queues another turn
        // instead of being dropped.
        refreshScheduled_ = false;
        refresh();
    });
}

SimDesktopWindow* SimDesktop::window(DisplayID display) const {
    const auto found = windows_.find(display);
    return found == windows_.end() ? nullptr : found->second.get();
}

void SimDesktop::addAction(QAction* action) {
    actions_.append(action);
    for (const auto& [display, window] : windows_) {
        window->addAction(action);
    }
}

void SimDesktop::refresh() {
    const std::uint64_t shownBefore = changesShown_;
    const sim::DesktopScene scene = sim::desktopScene(world_);
    // Windows move from windows_ into `kept`; those left behind belong to displays that are gone
    // and are destroyed when windows_ is replaced below.
    std::map<DisplayID, std::unique_ptr<SimDesktopWindow>> kept;
    for (const sim::DesktopDisplay& display : scene.displays) {
        auto found = windows_.find(display.id);
        std::unique_ptr<SimDesktopWindow> window;
        if (found != windows_.end()) {
            window = std::move(found->second);
        } else {
            window = std::make_unique<SimDesktopWindow>();
            window->addActions(actions_);
            window->setStatusItemClickHandler(
                [this](std::size_t index, const StatusItemClick& click) { world_.ui().clickStatusItem(index, click); });
            window->setDockClickHandler([this](Point location) { world_.windowActions().clickDock(location); });
        }
        // The geometry comes before show(), which derives the reserved strut and the picture's
        // size from it.
        window->setGeometry(qtRectFromAppKit(display.frame, scene.displays.front().frame));
        const std::uint64_t windowShown = window->changesShown();
        window->show(scene, display.id);
        // Only the difference is added, so the total never falls when a window goes away with its
        // own count.
        changesShown_ += window->changesShown() - windowShown;
        window->QWidget::show();
        kept.emplace(display.id, std::move(window));
    }
    windows_ = std::move(kept);
    if (frames_ != nullptr) {
        if (scene.flights.empty()) {
            frames_->stop();
        } else if (!frames_->isActive()) {
            frames_->start();
        }
    }
    if (changesShown_ != shownBefore) {
        // Emitted last, once windows_ is whole again and window() finds every display.
        changeShown_.emit();
    }
}

} // namespace zelmar::platform::qt
