/*
 * Models a layer tree in memory, where a layer shares ownership of its sublayers and mask while
 * they point back through raw pointers that have to be cleared in step. Structural and key-value
 * changes end in didChange, which takes a fresh number from one process-wide counter and, for an
 * attached layer, counts an implicit animation unless the calling thread's open transactions
 * disable actions. treeStamp takes the largest number in a subtree, so a caller can compare it
 * with an earlier answer to notice a change. Corner radii pass through the key-value store in
 * encoded form.
 */
#include "platform/dock/core_animation_layers.h"

#include "platform/dock/core_animation_filters.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace zelmar::platform {
namespace {

constexpr std::string_view kCornerRadiiKey = "cornerRadii";
constexpr std::array<std::string_view, 4> kLayerSelectors = {"cornerRadii",
                                                             "setCornerRadii:", "valueForKey:", "setValue:forKey:"};

// What a backdrop answers beyond every layer: the setters that join backdrops into one group.
constexpr std::array<std::string_view, 3> kBackdropSelectors = {
    "setUsesGlobalGroupNamespace:", "setGroupName:", "setScale:"};

std::shared_ptr<const CAClass> makePublicLayerClass(std::string name) {
    auto layerClass = std::make_shared<CAClass>();
    layerClass->name = std::move(name);
    layerClass->kind = CAClassKind::layer;
    return layerClass;
}

const std::shared_ptr<const CAClass> kPlainLayerClass = makePublicLayerClass("CALayer");
const std::shared_ptr<const CAClass> kGradientLayerClass = makePublicLayerClass("CAGradientLayer");

// Each entry: whether that transaction set "disable actions", and to what.
thread_local std::vector<std::optional<bool>> openTransactions;

} // namespace

std::string_view cornerCurveName(CALayerCornerCurve curve) {
    return curve == CALayerCornerCurve::circular ? "circular" : "continuous";
}

// Each corner takes a pair of doubles that both hold its radius, 8 doubles in all: corner 2 fills
// bytes 32 to 47.
EncodedValue encodeCornerRadii(const std::array<double, 4>& radii) {
    EncodedValue value{std::string(kCACornerRadiiEncoding), Bytes(8 * sizeof(double))};
    for (std::size_t corner = 0; corner < radii.size(); ++corner) {
        for (std::size_t side = 0; side < 2; ++side) {
            std::memcpy(value.bytes.data() + (corner * 2 + side) * sizeof(double), &radii[corner], sizeof(double));
        }
    }
    return value;
}

std::optional<std::array<double, 4>> decodeCornerRadii(const EncodedValue& value) {
    // Type and length are both checked before any copy, because the last read below ends at byte
    // 55 and would run past a shorter buffer.
    if (value.objCType != kCACornerRadiiEncoding || value.bytes.size() != 8 * sizeof(double)) {
        return std::nullopt;
    }
    std::array<double, 4> radii{};
    for (std::size_t corner = 0; corner < radii.size(); ++corner) {
        // The width of each corner's size.
        std::memcpy(&radii[corner], value.bytes.data() + corner * 2 * sizeof(double), sizeof(double));
    }
    return radii;
}

std::uint64_t nextCAChangeStamp() {
    static std::atomic<std::uint64_t> counter{0};
    // The atomic increment hands each caller its own number, starting at 1, even when several
    // threads ask at once. Layers and filters draw from the same sequence, so their stamps can be
    // compared.
    return ++counter;
}

void CATransaction::begin() {
    // The new entry holds no setting, so the enclosing transactions keep deciding until
    // setDisableActions fills it.
    openTransactions.emplace_back();
}

void CATransaction::commit() {
    if (!openTransactions.empty()) {
        openTransactions.pop_back();
    }
}

void CATransaction::setDisableActions(bool disable) {
    if (!openTransactions.empty()) {
        openTransactions.back() = disable;
    }
}

bool CATransaction::disableActions() {
    // Searched from the innermost outwards, and the first transaction with a setting decides: true
    // outside with nothing inside gives true, true outside with false inside gives false.
    for (auto open = openTransactions.rbegin(); open != openTransactions.rend(); ++open) {
        if (*open) {
            return **open;
        }
    }
    return false;
}

CALayer::CALayer() : CALayer(kPlainLayerClass) {}

CALayer::CALayer(std::shared_ptr<const CAClass> layerClass)
    : class_(std::move(layerClass)), stamp_(nextCAChangeStamp()) {}

CALayer::~CALayer() {
    // Other holders may keep the sublayers and the mask alive, so their raw back pointers are
    // cleared here; a later detach would otherwise write through a destroyed parent.
    for (const std::shared_ptr<CALayer>& sublayer : sublayers_) {
        sublayer->superlayer_ = nullptr;
    }
    if (mask_) {
        mask_->maskOwner_ = nullptr;
    }
}

bool CALayer::respondsTo(std::string_view selector) const {
    const bool standard = std::find(kLayerSelectors.begin(), kLayerSelectors.end(), selector) != kLayerSelectors.end();
    const bool backdrop =
        class_->name == "CABackdropLayer" &&
        std::find(kBackdropSelectors.begin(), kBackdropSelectors.end(), selector) != kBackdropSelectors.end();
    // The class's missing selectors win over both lists, so a class can lack even a selector that
    // layers normally answer.
    return (standard || backdrop) && !class_->missingSelectors.contains(selector);
}

void CALayer::didChange() {
    stamp_ = nextCAChangeStamp();
    // A layer with neither a superlayer nor a mask owner still gets its new stamp, but counts no
    // animation.
    if ((superlayer_ || maskOwner_) && !CATransaction::disableActions()) {
        ++implicitAnimations_;
    }
}

void CALayer::setName(std::string name) {
    assign(name_, std::move(name));
}
void CALayer::setZPosition(double z) {
    assign(zPosition_, z);
}
void CALayer::setFrame(const Rect& frame) {
    assign(frame_, frame);
}
void CALayer::setHidden(bool hidden) {
    assign(hidden_, hidden);
}
void CALayer::setMasksToBounds(bool masks) {
    assign(masksToBounds_, masks);
}
void CALayer::setCornerRadius(double radius) {
    assign(cornerRadius_, radius);
}
void CALayer::setMaskedCorners(CACornerMask corners) {
    assign(maskedCorners_, corners);
}
void CALayer::setCornerCurve(CALayerCornerCurve curve) {
    assign(cornerCurve_, curve);
}
void CALayer::setBorderWidth(double width) {
    assign(borderWidth_, width);
}
void CALayer::setBorderColor(const Color& color) {
    assign(borderColor_, color);
}
void CALayer::setBackgroundColor(std::optional<Color> color) {
    assign(backgroundColor_, std::move(color));
}
void CALayer::setCompositingFilter(std::optional<std::string> filter) {
    assign(compositingFilter_, std::move(filter));
}

void CALayer::setMask(std::shared_ptr<CALayer> mask) {
    if (mask_ == mask) {
        return;
    }
    if (mask_) {
        mask_->maskOwner_ = nullptr;
    }
    if (mask) {
        // A layer has one place at a time, so the new mask first leaves its superlayer or former
        // mask owner, which is stamped as changed too. The owner is set afterwards because detach
        // clears it.
        mask->detach();
        mask->maskOwner_ = this;
    }
    mask_ = std::move(mask);
    didChange();
}

void CALayer::setFilters(std::vector<std::shared_ptr<CAFilterObject>> filters) {
    assign(filters_, std::move(filters));
}

void CALayer::addSublayer(std::shared_ptr<CALayer> layer) {
    if (!layer || layer.get() == this) {
        return;
    }
    const std::shared_ptr<CALayer> keep = layer;
    // Adding a layer that is already a sublayer here moves it to the end of the list. The
    // superlayer must be set after detach, which would otherwise search the new parent and clear
    // the pointer again.
    layer->detach();
    layer->superlayer_ = this;
    sublayers_.push_back(std::move(layer));
    didChange();
}

void CALayer::removeFromSuperlayer() {
    detach();
}

void CALayer::detach() {
    if (superlayer_) {
        CALayer* parent = superlayer_;
        // The back pointer is cleared while this layer is certainly alive, since the parent's list
        // may hold the last reference to it.
        superlayer_ = nullptr;
        auto& siblings = parent->sublayers_;
        siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                      [this](const std::shared_ptr<CALayer>& layer) { return layer.get() == this; }),
                       siblings.end());
        // The erase may have destroyed this layer: only the parent is touched from here.
        parent->didChange();
        return;
    }
    if (maskOwner_) {
        CALayer* owner = maskOwner_;
        maskOwner_ = nullptr;
        // The reset can destroy this layer in the same way, so what follows uses only the local
        // owner pointer.
        owner->mask_.reset();
        owner->didChange();
    }
}

std::optional<CAValue> CALayer::value(std::string_view key) const {
    if (key == kCornerRadiiKey) {
        // A class without the getter gives nothing here, even if setValue stored something under
        // the key.
        if (!respondsTo("cornerRadii")) {
            return std::nullopt;
        }
        const auto found = values_.find(key);
        if (found != values_.end()) {
            return found->second;
        }
        // With nothing stored, the answer is four zero radii labelled with the class's own
        // encoding. Where that differs from kCACornerRadiiEncoding, decodeCornerRadii answers
        // nothing for it.
        EncodedValue zero = encodeCornerRadii({0, 0, 0, 0});
        zero.objCType = class_->cornerRadiiEncoding;
        return CAValue(std::move(zero));
    }
    const auto found = values_.find(key);
    return found == values_.end() ? std::nullopt : std::optional(found->second);
}

void CALayer::setValue(std::string_view key, CAValue value) {
    const auto found = values_.find(key);
    // Storing an equal value returns before didChange, so repeated writes neither move the stamp
    // nor count an animation.
    if (found != values_.end() && found->second == value) {
        return;
    }
    values_.insert_or_assign(std::string(key), std::move(value));
    didChange();
}

std::uint64_t CALayer::treeStamp() const {
    // With an own stamp of 5, a mask at 9 and a sublayer at 7, the answer is 9. Removing that mask
    // does not lower it, because detach and setMask give this layer a number newer than any the
    // mask held.
    std::uint64_t latest = stamp_;
    if (mask_) {
        latest = std::max(latest, mask_->treeStamp());
    }
    for (const std::shared_ptr<CAFilterObject>& filter : filters_) {
        // Filters are asked for their own stamps because setting a value on one does not call
        // didChange on the layer that holds it.
        latest = std::max(latest, filter->changeStamp());
    }
    for (const std::shared_ptr<CALayer>& sublayer : sublayers_) {
        latest = std::max(latest, sublayer->treeStamp());
    }
    return latest;
}

// The gradient class record is what respondsTo consults; its name is not the backdrop's, so the
// backdrop setters are not answered.
CAGradientLayer::CAGradientLayer() : CALayer(kGradientLayerClass) {}

void CAGradientLayer::setColors(std::vector<Color> colors) {
    assign(colors_, std::move(colors));
}
void CAGradientLayer::setLocations(std::optional<std::vector<double>> locations) {
    assign(locations_, std::move(locations));
}
void CAGradientLayer::setStartPoint(Point point) {
    assign(startPoint_, point);
}
void CAGradientLayer::setEndPoint(Point point) {
    assign(endPoint_, point);
}

} // namespace zelmar::platform
