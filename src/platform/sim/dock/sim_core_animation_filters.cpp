/*
 * Keeps two inventories, filter types and layer or object classes, as maps that the constructor
 * fills and the control methods edit, and builds objects from whatever they hold at that moment.
 * Filters copy their type's keys and missing selectors when built, so later edits reach new
 * filters only. Layers and objects are instead built around the shared class entry, which
 * setClassKind, removeSelector and setCornerRadiiEncoding change in place. The filter class is no
 * map entry but the hasClass_ flag, which gates classRespondsTo, filterTypes and filterWithType.
 */
#include "platform/sim/dock/sim_core_animation_filters.h"

#include <algorithm>
#include <array>

namespace zelmar::platform::sim {

namespace {

// A filter answers a selector that is listed here and not withdrawn for its type, so
// removeFilterSelector can take away from this list but not add to it.
constexpr std::array<std::string_view, 5> kFilterSelectors = {"setEnabled:", "setName:", "inputKeys",
                                                              "setValue:forKey:", "valueForKey:"};

class SimFilter final : public CAFilterObject {
public:
    SimFilter(std::string type, std::optional<std::vector<std::string>> inputKeys,
              std::set<std::string, std::less<>> missingSelectors)
        : type_(std::move(type)), inputKeys_(std::move(inputKeys)), missingSelectors_(std::move(missingSelectors)) {}

    const std::string& type() const override { return type_; }
    bool respondsTo(std::string_view selector) const override {
        return std::find(kFilterSelectors.begin(), kFilterSelectors.end(), selector) != kFilterSelectors.end() &&
               !missingSelectors_.contains(selector);
    }
    std::optional<std::vector<std::string>> inputKeys() const override { return inputKeys_; }
    void setValue(std::string_view key, FilterValue value) override {
        // The value is stored before didChangeValue runs, so whatever that call reaches reads the
        // new value. The key is not compared with inputKeys_, so one that removeInputKey has
        // dropped is still accepted.
        values_[std::string(key)] = std::move(value);
        didChangeValue();
    }
    std::optional<FilterValue> value(std::string_view key) const override {
        const auto found = values_.find(key);
        return found == values_.end() ? std::nullopt : std::optional(found->second);
    }

private:
    std::string type_;
    // No value is the malformed answer that malformInputKeys asks for; it differs from an empty
    // list, which is a type with no keys left.
    std::optional<std::vector<std::string>> inputKeys_;
    std::set<std::string, std::less<>> missingSelectors_;
    std::map<std::string, FilterValue, std::less<>> values_;
};

// Each constructor copies this list into its own type table, so removeInputKey on one inventory
// leaves the list and other inventories unchanged.
const std::vector<std::string> kGlassBackgroundInputKeys = {"inputInnerRefractionAmount",
                                                            "inputInnerRefractionHeight",
                                                            "inputOuterRefractionAmount",
                                                            "inputOuterRefractionHeight",
                                                            "inputRefractionDistance0",
                                                            "inputRefractionDistance1",
                                                            "inputRefractionOpacity",
                                                            "inputBlurRadius",
                                                            "inputBlurOpacity0",
                                                            "inputBlurOpacity1",
                                                            "inputBlurOpacity2",
                                                            "inputBlurOpacity3",
                                                            "inputBlurOpacity4",
                                                            "inputBlurDistance0",
                                                            "inputBlurDistance1",
                                                            "inputBlurDistance2",
                                                            "inputBlurDistance3",
                                                            "inputBlurDistance4",
                                                            "inputFaceOpacity",
                                                            "inputFaceColorMatrixWhite",
                                                            "inputFaceColorMatrixBlack",
                                                            "inputFaceColorMatrixSaturation",
                                                            "inputFaceColorMatrixMaxLuma",
                                                            "inputFaceColorMatrixMaxLumaSDR",
                                                            "inputFaceColorMatrixFillColor",
                                                            "inputBleedOpacity",
                                                            "inputShadowOpacity",
                                                            "inputRingShadowOpacity",
                                                            "inputKeyFillHighlightAmount",
                                                            "inputBlurFillLightenOpacity",
                                                            "inputBlurFillDarkenOpacity",
                                                            "inputBlurFillNormalOpacity",
                                                            "inputSDRHoldingToneEnabled",
                                                            "inputSDRShadowOpacity",
                                                            "inputMaxHeadroom",
                                                            "inputClamp",
                                                            "inputSourceSublayerName"};

// Only removeClass compares against this name. classNamed finds nothing under it even while
// hasFilterClass is true, because the class map has no such entry.
constexpr std::string_view kFilterClassName = "CAFilter";

} // namespace

SimCoreAnimationFilters::SimCoreAnimationFilters() {
    const auto addClass = [this](std::string name, CAClassKind kind) {
        auto entry = std::make_shared<CAClass>();
        entry->name = name;
        entry->kind = kind;
        classes_.emplace(std::move(name), std::move(entry));
    };
    for (const char* name : {"CALayer", "CAGradientLayer", "CABackdropLayer", "CASDFLayer", "CASDFElementLayer"}) {
        addClass(name, CAClassKind::layer);
    }
    addClass("CASDFOutputEffect", CAClassKind::object);
    // Each entry pairs a type's input keys with its missing selectors, which start empty so that
    // every filter selector is answered. The map sorts by name, so this order does not show:
    // filterTypes begins with alphaThreshold, averageColor, colorBrightness.
    types_ = {
        {"colorMatrix", {{"inputColorMatrix"}, {}}},
        {"averageColor", {{"inputBounds"}, {}}},
        {"curves", {{"inputRedValues", "inputGreenValues", "inputBlueValues"}, {}}},
        {"alphaThreshold", {{"inputAmount", "inputColor"}, {}}},
        {"colorSaturate", {{"inputAmount"}, {}}},
        {"colorBrightness", {{"inputAmount"}, {}}},
        {"luminanceCurveMap", {{"inputValues", "inputAmount"}, {}}},
        {"gaussianBlur", {{"inputRadius", "inputNormalizeEdges"}, {}}},
        {"glassBackground", {kGlassBackgroundInputKeys, {}}},
    };
}

// Removing a selector changes this answer alone: after removeClassSelector("filterTypes") this
// returns false for it, yet filterTypes still returns its list. A caller learns of the removal
// only by asking here.
bool SimCoreAnimationFilters::classRespondsTo(std::string_view selector) const {
    return hasClass_ && (selector == "filterWithType:" || selector == "filterTypes") &&
           !missingClassSelectors_.contains(selector);
}

std::optional<std::vector<std::string>> SimCoreAnimationFilters::filterTypes() const {
    // No value means the class is gone or its answer malformed; with every type unadvertised the
    // result is an empty list instead.
    if (!hasClass_ || filterTypesMalformed_) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const auto& entry : types_) {
        if (!unadvertised_.contains(entry.first)) {
            names.push_back(entry.first);
        }
    }
    return names;
}

std::shared_ptr<CAFilterObject> SimCoreAnimationFilters::filterWithType(std::string_view type) {
    // Counted before any check, so attempts that return null count too, and a count of zero proves
    // that no caller got this far.
    ++constructions_;
    const auto found = types_.find(type);
    if (!hasClass_ || found == types_.end() || unbuildable_.contains(type)) {
        return nullptr;
    }
    std::optional<std::vector<std::string>> keys = found->second.inputKeys;
    if (malformedInputKeys_.contains(type)) {
        keys.reset();
    }
    return std::make_shared<SimFilter>(found->first, std::move(keys), found->second.missingSelectors);
}

std::shared_ptr<CALayer> SimCoreAnimationFilters::makeLayer() {
    // at() would throw for a missing entry; removeClass refuses to erase this class and
    // CAGradientLayer, which keeps both factories working.
    return std::make_shared<CALayer>(classes_.at("CALayer"));
}

std::shared_ptr<CAGradientLayer> SimCoreAnimationFilters::makeGradientLayer() {
    return std::make_shared<CAGradientLayer>(classes_.at("CAGradientLayer"));
}

std::shared_ptr<const CAClass> SimCoreAnimationFilters::classNamed(std::string_view name) const {
    const auto found = classes_.find(name);
    // The caller shares ownership, so a class it holds stays valid after removeClass erases the
    // map entry.
    return found == classes_.end() ? nullptr : found->second;
}

std::shared_ptr<CALayer> SimCoreAnimationFilters::makeLayerOfClass(std::string_view name) {
    const std::shared_ptr<const CAClass> found = classNamed(name);
    if (!found || !found->isKindOfLayer()) {
        return nullptr;
    }
    // Tested after the kind, so a CAGradientLayer whose kind no longer counts as a layer gives
    // null here too. The gradient needs its own C++ type, since a plain CALayer could not be cast
    // to CAGradientLayer.
    if (name == "CAGradientLayer") {
        return makeGradientLayer();
    }
    return std::make_shared<CALayer>(found);
}

std::shared_ptr<CAObject> SimCoreAnimationFilters::makeObjectOfClass(std::string_view name) {
    const std::shared_ptr<const CAClass> found = classNamed(name);
    if (!found || !found->isKindOfObject()) {
        return nullptr;
    }
    return std::make_shared<CAObject>(found);
}

// Null for an unknown or removed name, which makes the control methods below do nothing rather
// than add an empty entry, as operator[] would.
std::shared_ptr<CAClass> SimCoreAnimationFilters::mutableClass(std::string_view name) {
    const auto found = classes_.find(name);
    return found == classes_.end() ? nullptr : found->second;
}

void SimCoreAnimationFilters::removeClass(std::string_view name) {
    if (name == kFilterClassName) {
        hasClass_ = false;
    } else if (name != "CALayer" && name != "CAGradientLayer") {
        if (const auto found = classes_.find(name); found != classes_.end()) {
            // Only the map's reference goes: whoever still holds the class entry keeps it, but
            // mutableClass can no longer reach it, so later edits miss it.
            classes_.erase(found);
        }
    }
}

void SimCoreAnimationFilters::setClassKind(std::string_view name, CAClassKind kind) {
    if (const std::shared_ptr<CAClass> found = mutableClass(name)) {
        found->kind = kind;
    }
}

void SimCoreAnimationFilters::removeSelector(std::string_view className, std::string selector) {
    if (const std::shared_ptr<CAClass> found = mutableClass(className)) {
        found->missingSelectors.insert(std::move(selector));
    }
}

void SimCoreAnimationFilters::setCornerRadiiEncoding(std::string_view className, std::string encoding) {
    if (const std::shared_ptr<CAClass> found = mutableClass(className)) {
        found->cornerRadiiEncoding = std::move(encoding);
    }
}

void SimCoreAnimationFilters::removeFilterSelector(std::string type, std::string selector) {
    // operator[] adds a type the table lacks, with no input keys, and filterTypes and
    // filterWithType then treat it like the others.
    types_[std::move(type)].missingSelectors.insert(std::move(selector));
}

void SimCoreAnimationFilters::removeInputKey(const std::string& type, const std::string& key) {
    std::vector<std::string>& keys = types_[type].inputKeys;
    // remove shifts the kept keys forward in order and erase cuts the leftover tail, so
    // {inputValues, inputAmount} less inputValues becomes {inputAmount}; a key that is absent
    // changes nothing.
    keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
}

} // namespace zelmar::platform::sim
