#pragma once

// SimCoreAnimationFilters: an inventory of the private compositing classes as a Mac provides them,
// whose parts tests switch off one at a time to reach each failure of the callers' checks.
//
// - By default the filter class exists, answers "filterWithType:" and "filterTypes", and
//   advertises colorMatrix, averageColor, curves, alphaThreshold, colorSaturate, colorBrightness,
//   luminanceCurveMap, gaussianBlur and glassBackground. Filters answer "setEnabled:", "setName:",
//   "inputKeys", "setValue:forKey:" and "valueForKey:", and list their type's input keys (the glass
//   filter the inputs of its refraction, blur, face, bleed, shadow, fill and tone stages).
// - The layer classes CALayer, CAGradientLayer, CABackdropLayer, CASDFLayer and CASDFElementLayer
//   and the object class CASDFOutputEffect exist; every layer answers per-corner radii in the
//   expected encoding; the backdrop also answers its group setters ("setUsesGlobalGroupNamespace:",
//   "setGroupName:", "setScale:"). A class can be removed, given another kind, lose a selector or carry
//   another radii encoding; the change reaches layers already made, as a class change would.
// - The classes live in our own process, so this inventory is the process's, not the World's.
// `filterWithType` calls are counted, so tests can tell that a check came before construction.

#include "platform/dock/core_animation_filters.h"

#include <map>
#include <set>
#include <string>

namespace zelmar::platform::sim {

class SimCoreAnimationFilters final : public CoreAnimationFilters {
public:
    SimCoreAnimationFilters();

    bool hasFilterClass() const override { return hasClass_; }
    bool classRespondsTo(std::string_view selector) const override;
    std::optional<std::vector<std::string>> filterTypes() const override;
    std::shared_ptr<CAFilterObject> filterWithType(std::string_view type) override;

    std::shared_ptr<CALayer> makeLayer() override;
    std::shared_ptr<CAGradientLayer> makeGradientLayer() override;
    std::shared_ptr<const CAClass> classNamed(std::string_view name) const override;
    std::shared_ptr<CALayer> makeLayerOfClass(std::string_view name) override;
    std::shared_ptr<CAObject> makeObjectOfClass(std::string_view name) override;

    // Control of the layer and object classes. The public layer classes cannot be removed.
    void removeClass(std::string_view name);
    void setClassKind(std::string_view name, CAClassKind kind);
    void removeSelector(std::string_view className, std::string selector);
    void setCornerRadiiEncoding(std::string_view className, std::string encoding);

    // Control of the filter class.
    void removeClass() { hasClass_ = false; }
    void removeClassSelector(std::string selector) { missingClassSelectors_.insert(std::move(selector)); }
    void malformFilterTypes() { filterTypesMalformed_ = true; }
    // Still buildable by name, but no longer listed.
    void unadvertise(const std::string& type) { unadvertised_.insert(type); }
    void failConstruction(std::string type) { unbuildable_.insert(std::move(type)); }
    void removeFilterSelector(std::string type, std::string selector);
    void malformInputKeys(std::string type) { malformedInputKeys_.insert(std::move(type)); }
    void removeInputKey(const std::string& type, const std::string& key);

    int constructionCount() const { return constructions_; }

private:
    std::shared_ptr<CAClass> mutableClass(std::string_view name);

    struct TypeInfo {
        std::vector<std::string> inputKeys;
        std::set<std::string, std::less<>> missingSelectors;
    };

    bool hasClass_ = true;
    bool filterTypesMalformed_ = false;
    std::set<std::string, std::less<>> missingClassSelectors_;
    std::set<std::string, std::less<>> unadvertised_;
    std::set<std::string, std::less<>> unbuildable_;
    std::set<std::string, std::less<>> malformedInputKeys_;
    std::map<std::string, TypeInfo, std::less<>> types_;
    std::map<std::string, std::shared_ptr<CAClass>, std::less<>> classes_;
    int constructions_ = 0;
};

} // namespace zelmar::platform::sim
