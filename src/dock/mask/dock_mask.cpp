#include "dock/mask/dock_mask.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <cmath>

namespace zelmar {

namespace {

constexpr double kSamplingExtension = 128;
constexpr std::string_view kBackdropClass = "CABackdropLayer";
constexpr std::string_view kErrorDomain = "ZelmarVekDockMask.Failure";
const std::string kInvalidRectangle = "The mask rectangle is invalid.";

bool isFiniteRect(const Rect& rect) {
    return std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) && std::isfinite(rect.size.width) &&
           std::isfinite(rect.size.height);
}

bool isUsable(const Rect& rect) {
    return !rect.isNull() && !rect.isEmpty() && isFiniteRect(rect);
}

// Every backdrop layer of the tree, depth first from the last sublayer.
std::vector<std::shared_ptr<platform::CALayer>> backdropLayers(const std::shared_ptr<platform::CALayer>& root,
                                                               const platform::CoreAnimationFilters& coreAnimation) {
    std::vector<std::shared_ptr<platform::CALayer>> found;
    if (!coreAnimation.classNamed(kBackdropClass)) {
        return found;
    }
    std::vector<std::shared_ptr<platform::CALayer>> stack{root};
    while (!stack.empty()) {
        std::shared_ptr<platform::CALayer> layer = std::move(stack.back());
        stack.pop_back();
        for (const auto& sublayer : layer->sublayers()) {
            stack.push_back(sublayer);
        }
        if (layer->className() == kBackdropClass) {
            found.push_back(std::move(layer));
        }
    }
    return found;
}

bool holdsBackdrop(const platform::CALayer& layer) {
    if (layer.className() == kBackdropClass) {
        return true;
    }
    return std::any_of(layer.sublayers().begin(), layer.sublayers().end(),
                       [](const auto& sublayer) { return holdsBackdrop(*sublayer); });
}

} // namespace

std::string ZelmarVekDockMask::Failure::description() const {
    return "The Dock mask is unavailable. " + detail;
}

Error ZelmarVekDockMask::Failure::error() const {
    Error error;
    error.domain = std::string(kErrorDomain);
    error.description = description();
    return error;
}

ZelmarVekDockMask::Panel::Panel(const Facilities& facilities, std::int32_t level)
    : window_(*facilities.registry, true), content_(facilities.coreAnimation->makeLayer()),
      material_(facilities.coreAnimation->makeLayer()), contentClip_(facilities.coreAnimation->makeLayer()) {
    window_.setLevel(level);
    window_.setAlphaValue(0);
    window_.setIgnoresMouseEvents(true);
    window_.setCollectionBehavior(
        platform::WindowCollectionBehavior::canJoinAllSpaces | platform::WindowCollectionBehavior::transient |
        platform::WindowCollectionBehavior::stationary | platform::WindowCollectionBehavior::fullScreenNone |
        platform::WindowCollectionBehavior::fullScreenDisallowsTiling);
    content_->setMasksToBounds(true);
    // The material as the platform's visual-effect view lays it out: the backdrop that samples what
    // lies behind the window (where the system has the class), under its tint and overlay.
    material_->setValue("blendingMode", std::string("behindWindow"));
    material_->setValue("material", 21.0);
    material_->setValue("state", std::string("active"));
    material_->setValue("appearance", std::string("NSAppearanceNameAqua"));
    if (auto backdrop = facilities.coreAnimation->makeLayerOfClass(kBackdropClass)) {
        material_->addSublayer(std::move(backdrop));
    }
    for (const char* name : {"tint", "overlay"}) {
        auto layer = facilities.coreAnimation->makeLayer();
        layer->setName(name);
        material_->addSublayer(std::move(layer));
    }
    content_->addSublayer(material_);
    contentClip_->setBackgroundColor(Color{1, 1, 1, 1});
}

void ZelmarVekDockMask::Panel::layout(std::optional<Rect> visible, const Rect& sample) {
    if (window_.frame() != sample) {
        window_.setFrame(sample);
    }
    const Rect bounds(0, 0, sample.width(), sample.height());
    if (content_->frame() != bounds) {
        content_->setFrame(bounds);
    }
    if (material_->frame() != bounds) {
        material_->setFrame(bounds);
    }
    if (visible) {
        const Rect clip = visible->offsetBy(-sample.minX(), -sample.minY());
        if (contentClip_->frame() != clip) {
            contentClip_->setFrame(clip);
        }
        if (content_->mask() != contentClip_) {
            content_->setMask(contentClip_);
        }
    }
    shownFrame_ = visible.value_or(sample);
    publishBackdrop();
}

void ZelmarVekDockMask::Panel::joinBackdropGroup(std::string groupName) {
    backdropGroup_ = std::move(groupName);
    publishBackdrop();
}

void ZelmarVekDockMask::Panel::publishBackdrop() {
    if (backdropGroup_) {
        window_.setBackdrop(platform::WindowBackdrop{*backdropGroup_, shownFrame_});
    }
}

ZelmarVekDockMask::ZelmarVekDockMask(Facilities facilities, Executor& mainExecutor, std::int32_t sourceLevel,
                                     std::int32_t receiverLevel, WaitForMaterials waitForMaterials)
    : facilities_(facilities), mainExecutor_(mainExecutor), sourceLevel_(sourceLevel), receiverLevel_(receiverLevel),
      groupName_("ZelmarVek.DockMask." + Uuid::random().uuidString()), waitForMaterials_(std::move(waitForMaterials)),
      preparationID_(Uuid::random()) {}

ZelmarVekDockMask::~ZelmarVekDockMask() {
    hide();
}

Rect ZelmarVekDockMask::samplingRect(PaletteEdge edge, const Rect& frame) {
    const Rect f = frame.standardized();
    switch (edge) {
    case PaletteEdge::top:
        return {f.minX(), f.minY() - kSamplingExtension, f.width(), f.height() + kSamplingExtension};
    case PaletteEdge::bottom:
        return {f.minX(), f.minY(), f.width(), f.height() + kSamplingExtension};
    case PaletteEdge::left:
        return {f.minX(), f.minY(), f.width() + kSamplingExtension, f.height()};
    case PaletteEdge::right:
        return {f.minX() - kSamplingExtension, f.minY(), f.width() + kSamplingExtension, f.height()};
    }
    return f;
}

std::int32_t ZelmarVekDockMask::paletteLevel(bool usesDockLevel, const std::vector<Rect>& maskFrames,
                                             const Rect& paletteFrame, std::int32_t dockLevel) {
    if (!usesDockLevel) {
        return 0;
    }
    const bool overMask = std::any_of(maskFrames.begin(), maskFrames.end(),
                                      [&](const Rect& frame) { return paletteFrame.intersects(frame); });
    return overMask ? dockLevel + 2 : dockLevel;
}

Task<void> ZelmarVekDockMask::show(PaletteEdge edge, Rect frame, Rect displayFrame) {
    if (!isUsable(frame)) {
        throw Failure{kInvalidRectangle}.error();
    }
    const Rect sample = samplingRect(edge, frame).intersection(displayFrame);
    if (!isUsable(sample)) {
        Loggers::dock.error("Dock mask sampling rectangle does not intersect its display");
        throw Failure{kInvalidRectangle}.error();
    }
    if (isPrepared_ && source_ && receiver_) {
        checkCancellation();
        if (source_->window().frame() == sample && receiver_->window().frame() == sample && visibleFrame_ == frame) {
            co_return;
        }
        {
            const platform::CATransactionWithoutActions transaction;
            layoutBoth(frame, sample);
        }
        hasPendingGeometry_ = true;
        co_return;
    }
    co_await prepare(shared_from_this(), frame, sample);
}

void ZelmarVekDockMask::layoutBoth(const Rect& frame, const Rect& sample) {
    source_->layout(std::nullopt, sample);
    receiver_->layout(frame, sample);
    visibleFrame_ = frame;
}

Task<void> ZelmarVekDockMask::prepare(std::shared_ptr<ZelmarVekDockMask> self, Rect frame, Rect sample) {
    const Uuid preparation = Uuid::random();
    self->preparationID_ = preparation;
    const bool created = !self->source_ && !self->receiver_;
    std::shared_ptr<Panel> source =
        self->source_ ? self->source_ : std::make_shared<Panel>(self->facilities_, self->sourceLevel_);
    std::shared_ptr<Panel> receiver =
        self->receiver_ ? self->receiver_ : std::make_shared<Panel>(self->facilities_, self->receiverLevel_);
    receiver->window().setIgnoresMouseEvents(true);
    self->source_ = source;
    self->receiver_ = receiver;
    {
        const platform::CATransactionWithoutActions transaction;
        self->layoutBoth(frame, sample);
        source->window().orderFrontRegardless();
        receiver->window().orderFrontRegardless();
    }
    const auto stillOurs = [&] {
        return self->preparationID_ == preparation && self->source_ == source && self->receiver_ == receiver;
    };
    std::optional<Error> failure;
    try {
        if (self->waitForMaterials_) {
            co_await self->waitForMaterials_();
        } else {
            co_await resumeOn(self->mainExecutor_);
        }
        checkCancellation();
        if (!stillOurs()) {
            throw CancellationError();
        }
        std::optional<Failure> configured;
        {
            const platform::CATransactionWithoutActions transaction;
            configured = self->configureBackdrop(*source);
            if (!configured) {
                configured = self->configureBackdrop(*receiver);
            }
            if (!configured) {
                source->joinBackdropGroup(self->groupName_);
                receiver->joinBackdropGroup(self->groupName_);
            }
        }
        if (configured) {
            failure = configured->error();
        }
    } catch (const CancellationError&) {
        failure = Error::cancelled();
    }
    if (failure) {
        if (created && stillOurs()) {
            self->hide();
        }
        Loggers::dock.error("Configuring Dock mask failed: %{public}@", *failure);
        if (isCancellation(*failure)) {
            throw CancellationError();
        }
        throw *failure;
    }
    {
        const platform::CATransactionWithoutActions transaction;
        source->window().setAlphaValue(1);
        receiver->window().setAlphaValue(1);
        receiver->window().orderFrontRegardless();
    }
    self->isPrepared_ = true;
    self->hasPendingGeometry_ = false;
    Loggers::dock.info("Dock mask prepared with matching window canvases and identity filter enabled=%{bool,public}d: "
                       "frame=%{public}s, sample=%{public}s",
                       false, frame.description(), sample.description());
}

std::shared_ptr<platform::CAFilterObject> ZelmarVekDockMask::makeIdentityFilter(std::optional<Failure>& failure) {
    auto made = facilities_.filters->make("colorMatrix", {"inputColorMatrix"}, {"setEnabled:"});
    if (!made) {
        failure = Failure{made.error().description()};
        return nullptr;
    }
    std::shared_ptr<platform::CAFilterObject> filter = std::move(*made);
    filter->setValue("inputColorMatrix", PrivateCAFilter::identityColorMatrix());
    filter->setValue("enabled", false);
    return filter;
}

std::optional<ZelmarVekDockMask::Failure> ZelmarVekDockMask::configureBackdrop(Panel& panel) {
    if (!panel.contentLayer()) {
        return Failure{"AppKit did not create a material layer."};
    }
    const auto backdrops = backdropLayers(panel.contentLayer(), *facilities_.coreAnimation);
    if (backdrops.empty()) {
        return Failure{"AppKit did not create a backdrop."};
    }
    for (const auto& backdrop : backdrops) {
        for (const char* selector : {"setUsesGlobalGroupNamespace:", "setGroupName:", "setScale:"}) {
            if (!backdrop->respondsTo(selector)) {
                return Failure{std::string("Missing backdrop operation ") + selector + "."};
            }
        }
        std::optional<Failure> failure;
        auto filter = makeIdentityFilter(failure);
        if (failure) {
            return failure;
        }
        backdrop->setFilters({std::move(filter)});
        backdrop->setValue("usesGlobalGroupNamespace", true);
        backdrop->setValue("groupName", groupName_);
        backdrop->setValue("scale", 1.0);
        // The material's tint and overlay would colour what the backdrop shows.
        if (platform::CALayer* parent = backdrop->superlayer()) {
            for (const auto& sibling : parent->sublayers()) {
                if (!holdsBackdrop(*sibling)) {
                    sibling->setValue("opacity", 0.0);
                }
            }
        }
    }
    return std::nullopt;
}

void ZelmarVekDockMask::flushPendingGeometry() {
    hasPendingGeometry_ = false;
}

void ZelmarVekDockMask::hide() {
    preparationID_ = Uuid::random();
    isPrepared_ = false;
    hasPendingGeometry_ = false;
    if (receiver_) {
        receiver_->window().orderOut();
    }
    if (source_) {
        source_->window().orderOut();
    }
    receiver_.reset();
    source_.reset();
    visibleFrame_.reset();
}

} // namespace zelmar
