/*
 * Flies a window image across a panel that setUp builds and close takes down. setUp puts one
 * renderer, genie or scale, behind a session, and the view reads that renderer's current frame
 * whenever it paints. Screen rectangles become viewport ones by subtracting an origin fixed in
 * setUp, and the view then flips those into widget pixels. update may change the panel's frame in
 * mid-flight, which moves viewportBounds_ but not that origin. Callbacks given to the renderer,
 * session and panel hold the proxy weakly, so a waiting flight does not keep it alive.
 */
#include "minimize/animation/views/zelmar_vek_minimization_proxy.h"

#include "minimize/animation/views/zelmar_vek_minimization_genie_painter.h"
#include "minimize/animation/zelmar_vek_minimization_proxy_geometry.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <utility>

namespace zelmar {

namespace {

namespace ProxyGeometry = ZelmarVekMinimizationProxyGeometry;

// The platform's collection behaviour: on every Space, out of window cycling, beside full screen.
constexpr std::uint64_t kCollectionBehavior = 321;

// The flip measures from the viewport's top edge: in a viewport from y 0 to 600, a rectangle from
// y 100 to 300 gets the widget top 600 - 300 = 300. Fractions round outwards to whole pixels, so x
// 10.4 to 30.4 becomes 10 to 31.
QRect widgetRect(const Rect& viewportRect, const Rect& viewport) {
    return QRectF(viewportRect.minX() - viewport.minX(), viewport.maxY() - viewportRect.maxY(), viewportRect.width(),
                  viewportRect.height())
        .toAlignedRect();
}

} // namespace

// Paints the renderer's frame, flipped from viewport coordinates into the widget's.
class ZelmarVekMinimizationProxyView final : public QWidget {
public:
    explicit ZelmarVekMinimizationProxyView(ZelmarVekMinimizationProxy& proxy) : proxy_(proxy) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // Draws the image in up to two passes: at full strength inside the visible area, then at the
    // lift's opacity outside it. The two regions are disjoint, so no pixel is blended twice.
    // Without a visible area there is no clip at all.
    void paintTo(QPainter& painter) const {
        const Rect& viewport = proxy_.viewportBounds_;
        const std::optional<std::vector<Rect>>& area = proxy_.clipping_->visibleArea();
        if (!area) {
            paintImage(painter);
            return;
        }
        QRegion visible;
        for (const Rect& rect : *area) {
            visible += widgetRect(rect, viewport);
        }
        painter.save();
        painter.setClipRegion(visible);
        paintImage(painter);
        painter.restore();
        const double lift = proxy_.clipping_->liftOpacity();
        if (lift > 0) {
            painter.save();
            painter.setClipRegion(QRegion(rect()).subtracted(visible));
            painter.setOpacity(lift);
            paintImage(painter);
            painter.restore();
        }
    }

    // A new genie frame: only what it and the frame before it cover is cleared and drawn again,
    // once the whole panel has been drawn since it last moved or changed otherwise.
    void updateGenieFrame() {
        const QRegion covered = genieFrameBounds();
        // An empty genieFrameShown_ means that the pixels on screen can't be described by one
        // frame's bounds, so everything is repainted once. Otherwise the earlier frame's area is
        // included, or its strips would stay behind as a trail.
        if (genieFrameShown_) {
            update(ZelmarVekMinimizationGeniePainter::repaintArea(covered, *genieFrameShown_));
        } else {
            update();
        }
        genieFrameShown_ = covered;
    }

    // Forgetting the last bounds makes the next genie frame a full repaint too, since they may
    // refer to a viewport that has since moved.
    void updateAll() {
        update();
        genieFrameShown_.reset();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintTo(painter);
    }

private:
    void paintImage(QPainter& painter) const {
        const Rect& viewport = proxy_.viewportBounds_;
        const QImage& image = proxy_.options_.image;
        // setUp creates exactly one of scale_ and genie_, so past this branch genie_ is set.
        if (proxy_.scale_) {
            painter.drawImage(widgetRect(proxy_.scale_->presentationFrame(), viewport), image);
            return;
        }
        const auto& frame = proxy_.genie_->frame();
        if (frame.showsImage) {
            painter.drawImage(widgetRect(frame.imageFrame, viewport), image);
            return;
        }
        painter.save();
        // Only x is shifted here. The genie painter does the vertical flip itself, from the height
        // that geniePainter gives it.
        painter.translate(-viewport.minX(), 0);
        geniePainter().paint(painter, frame.strips, proxy_.genie_->paletteEdge());
        painter.restore();
    }

    QRegion genieFrameBounds() const {
        const Rect& viewport = proxy_.viewportBounds_;
        const auto& frame = proxy_.genie_->frame();
        if (frame.showsImage) {
            return widgetRect(frame.imageFrame, viewport);
        }
        // The painter's space is the widget's moved by the viewport's left edge, which may lie
        // between pixels.
        const int shift = static_cast<int>(std::floor(-viewport.minX()));
        QRegion covered;
        for (const QRect& rect : geniePainter().bounds(frame.strips, proxy_.genie_->paletteEdge())) {
            covered += rect.translated(shift, 0).adjusted(0, 0, 1, 0);
        }
        return covered;
    }

    // One painter for the flight, so that its buffers are allocated once; a new one when the
    // viewport's height changes.
    ZelmarVekMinimizationGeniePainter& geniePainter() const {
        // The flip needs the viewport's top edge, not its height: the two differ once the panel
        // has grown downwards and minY is below zero.
        const double height = proxy_.viewportBounds_.maxY();
        if (!geniePainter_ || geniePainter_->viewportHeight() != height) {
            geniePainter_.emplace(proxy_.options_.image, height);
        }
        return *geniePainter_;
    }

    ZelmarVekMinimizationProxy& proxy_;
    std::optional<QRegion> genieFrameShown_;
    mutable std::optional<ZelmarVekMinimizationGeniePainter> geniePainter_;
};

// Two steps, because setUp calls weak_from_this, which yields nothing until a shared_ptr owns the
// object.
std::shared_ptr<ZelmarVekMinimizationProxy> ZelmarVekMinimizationProxy::create(Options options) {
    auto proxy = std::shared_ptr<ZelmarVekMinimizationProxy>(new ZelmarVekMinimizationProxy(std::move(options)));
    proxy->setUp();
    return proxy;
}

ZelmarVekMinimizationProxy::ZelmarVekMinimizationProxy(Options options)
    : options_(std::move(options)), destinationFrame_(options_.destinationFrame) {}

// The weak callbacks no longer lock at this point, so the session's finish handler does nothing
// here; close still hides the panel and calls the remaining waiters.
ZelmarVekMinimizationProxy::~ZelmarVekMinimizationProxy() {
    close();
}

double ZelmarVekMinimizationProxy::now() const {
    return std::chrono::duration<double>(options_.clock.now().time_since_epoch()).count();
}

// The origin stays as setUp chose it, so rectangles already given to the renderer and the clipping
// remain valid when the panel's frame changes.
Rect ZelmarVekMinimizationProxy::viewportOf(const Rect& screen) const {
    return screen.offsetBy(-coordinateOrigin_.x, -coordinateOrigin_.y);
}

void ZelmarVekMinimizationProxy::setUp() {
    const Rect bounds = options_.style.drawingBounds(options_.sourceFrame, options_.destinationFrame,
                                                     options_.direction, options_.paletteEdge);
    coordinateOrigin_ = bounds.origin;
    viewportBounds_ = Rect(0, 0, bounds.width(), bounds.height());
    // The clipping is the proxy's own, so it never outlives the clock it reads through it.
    clipping_.emplace(options_.sourceFrame, options_.sourceDisplayFrame, coordinateOrigin_, [this] { return now(); });
    const std::weak_ptr<ZelmarVekMinimizationProxy> weak = weak_from_this();
    if (options_.style.animation == MinimizedWindowAnimation::genie) {
        const ZelmarVekMinimizationGenieAnimation::MakeDisplayLink makeDisplayLink =
            [weak](std::function<bool(Instant)> onFrame) -> std::optional<ui::Animator::Subscription> {
            const auto self = weak.lock();
            // A closed proxy may still be held by others, so the lock alone is not enough to
            // refuse a new frame subscription.
            if (!self || self->isClosed_) {
                return std::nullopt;
            }
            return self->options_.animator.animate(std::move(onFrame));
        };
        genie_ = ZelmarVekMinimizationGenieAnimation::create(
            {viewportOf(options_.sourceFrame), viewportOf(options_.destinationFrame), viewportBounds_,
             options_.direction == Direction::restore, options_.paletteEdge, makeDisplayLink},
            options_.clock, options_.main);
        genie_->setOnFrame([weak] {
            if (const auto self = weak.lock(); self && self->view_) {
                self->view_->updateGenieFrame();
            }
        });
    } else {
        scale_ = ZelmarVekMinimizationScaleAnimation::create(
            viewportOf(options_.sourceFrame), viewportOf(options_.destinationFrame), options_.clock, options_.main);
    }
    std::shared_ptr<ZelmarVekMinimizationAnimationRenderer> renderer =
        genie_ ? std::static_pointer_cast<ZelmarVekMinimizationAnimationRenderer>(genie_)
               : std::static_pointer_cast<ZelmarVekMinimizationAnimationRenderer>(scale_);
    // The session runs the second callback once, on a normal end or on cancel. It stops the
    // per-frame repaints and asks for one last full paint with the clipping finished.
    session_ = ZelmarVekMinimizationAnimationSession::create(
        std::move(renderer), [weak] { return weak.lock() ? weak.lock()->now() : 0.0; },
        [weak] {
            if (const auto self = weak.lock()) {
                self->clipping_->finish();
                self->repaint_.reset();
                if (self->view_) {
                    self->view_->updateAll();
                }
            }
        });

    auto view = std::make_unique<ZelmarVekMinimizationProxyView>(*this);
    // Kept as a plain pointer because ownership moves to the panel on the next line.
    view_ = view.get();
    panel_ = std::make_unique<platform::qt::Panel>(options_.stack, std::move(view));
    panel_->setIgnoresMouseEvents(true);
    panel_->setCollectionBehavior(kCollectionBehavior);
    const bool aboveWindow = options_.orderAbove.has_value();
    panel_->setLevel(
        platform::windowLevel(aboveWindow ? platform::WindowLevelKey::normal : platform::WindowLevelKey::status));
    panel_->setFrame(bounds);
    // Connected before the panel is ordered in, so that its first drawn frame can't be missed.
    firstFrameDrawn_ = panel_->frameDrawn().connect([weak] {
        if (const auto self = weak.lock()) {
            self->tellFirstFrameShown();
        }
    });
    clipping_->setDisplayFrame(options_.clipDisplayFrame);
    if (aboveWindow) {
        panel_->order(platform::WindowOrdering::above, *options_.orderAbove);
    } else {
        panel_->orderFront();
    }
}

Task<void> ZelmarVekMinimizationProxy::animate(double duration) {
    return animateIn(shared_from_this(), duration);
}

// Static, with the proxy as a shared pointer, so that the object stays alive until the explicit
// reset below, whatever the caller does.
Task<void> ZelmarVekMinimizationProxy::animateIn(std::shared_ptr<ZelmarVekMinimizationProxy> self, double duration) {
    if (self->isClosed_) {
        co_return;
    }
    // Only the first animate records this; update passes it on as the flight's destination even
    // after destinationFrame_ has moved.
    if (!self->flightDestinationFrame_) {
        self->flightDestinationFrame_ = self->destinationFrame_;
    }
    self->clipping_->start(duration);
    if (self->scale_) {
        // The scale renderer's frames are computed when painted: the panel repaints every frame.
        const std::weak_ptr<ZelmarVekMinimizationProxy> weak = self;
        self->repaint_ = self->options_.animator.animate([weak](Instant) {
            const auto proxy = weak.lock();
            if (!proxy || !proxy->view_) {
                return false;
            }
            proxy->view_->updateAll();
            return true;
        });
    }
    // The wait holds the session but not the proxy. If self were kept, a suspended flight would
    // own the proxy, and dropping the last outside reference could not run the destructor that
    // cancels it.
    const auto session = self->session_;
    self.reset();
    co_await session->animate(duration);
}

void ZelmarVekMinimizationProxy::update(Rect destinationFrame, std::optional<Rect> displayFrame) {
    if (isClosed_) {
        return;
    }
    const Rect panelFrame = panel_->frame();
    // Before the first animate there is no recorded flight, so the new destination stands in for
    // it.
    const Rect flightDestination = flightDestinationFrame_.value_or(destinationFrame);
    const Rect drawing =
        options_.style.drawingBounds(options_.sourceFrame, destinationFrame, options_.direction, options_.paletteEdge);
    const Rect needed =
        ProxyGeometry::neededFrame(panelFrame, options_.sourceFrame, destinationFrame, flightDestination, drawing);
    destinationFrame_ = destinationFrame;
    // The viewport's origin absorbs the panel's move: with coordinateOrigin_ at x 100 and a panel
    // now starting at x 80, the viewport starts at -20 and what is drawn keeps its place on
    // screen. This must precede the session's update, which passes the new bounds on.
    if (needed != panelFrame) {
        panel_->setFrame(needed);
        viewportBounds_ = Rect(needed.minX() - coordinateOrigin_.x, needed.minY() - coordinateOrigin_.y, needed.width(),
                               needed.height());
    }
    clipping_->setDisplayFrame(displayFrame);
    session_->update(viewportOf(destinationFrame), viewportBounds_);
    if (view_) {
        view_->updateAll();
    }
}

void ZelmarVekMinimizationProxy::close() {
    if (isClosed_) {
        return;
    }
    // Set before cancel, which runs the finish callback and resumes the awaiting flight: a close
    // called from there returns at once.
    isClosed_ = true;
    session_->cancel();
    repaint_.reset();
    if (panel_) {
        panel_->orderOut();
    }
    // No first frame will be announced after this, so the waiters are released now.
    tellFirstFrameShown();
}

void ZelmarVekMinimizationProxy::whenFirstFrameShown(std::function<void()> shown) {
    if (isClosed_ || panel_->hasDrawnFrame()) {
        shown();
        return;
    }
    firstFrameWaiters_.push_back(std::move(shown));
}

void ZelmarVekMinimizationProxy::tellFirstFrameShown() {
    firstFrameDrawn_.disconnect();
    // The list is emptied before the calls, so a callback that closes the proxy or registers
    // another waiter neither disturbs this loop nor gets a waiter called twice.
    for (std::function<void()>& shown : std::exchange(firstFrameWaiters_, {})) {
        shown();
    }
}

QImage ZelmarVekMinimizationProxy::grab() const {
    QImage image(static_cast<int>(viewportBounds_.width()), static_cast<int>(viewportBounds_.height()),
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, and the painting blends over what is there.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view_->paintTo(painter);
    return image;
}

} // namespace zelmar
