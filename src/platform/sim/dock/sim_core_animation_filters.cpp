#include "platform/sim/dock/sim_core_animation_filters.h"

#include <algorithm>
#include <array>

namespace zelmar::platform::sim {

namespace {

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
    void setValue(std::string_view key, FilterValue value) override { values_[std::string(key)] = std::move(value); }
    std::optional<FilterValue> value(std::string_view key) const override {
        const auto found = values_.find(key);
        return found == values_.end() ? std::nullopt : std::optional(found->second);
    }

private:
    std::string type_;
    std::optional<std::vector<std::string>> inputKeys_;
    std::set<std::string, std::less<>> missingSelectors_;
    std::map<std::string, FilterValue, std::less<>> values_;
};

} // namespace

SimCoreAnimationFilters::SimCoreAnimationFilters() {
    types_ = {
        {"colorMatrix", {{"inputColorMatrix"}, {}}},
        {"averageColor", {{"inputBounds"}, {}}},
        {"curves", {{"inputRedValues", "inputGreenValues", "inputBlueValues"}, {}}},
        {"alphaThreshold", {{"inputAmount", "inputColor"}, {}}},
        {"colorSaturate", {{"inputAmount"}, {}}},
        {"colorBrightness", {{"inputAmount"}, {}}},
        {"luminanceCurveMap", {{"inputValues", "inputAmount"}, {}}},
        {"gaussianBlur", {{"inputRadius", "inputNormalizeEdges"}, {}}},
        {"glassBackground", {{"inputAmount", "inputRadius"}, {}}},
    };
}

bool SimCoreAnimationFilters::classRespondsTo(std::string_view selector) const {
    return hasClass_ && (selector == "filterWithType:" || selector == "filterTypes") &&
           !missingClassSelectors_.contains(selector);
}

std::optional<std::vector<std::string>> SimCoreAnimationFilters::filterTypes() const {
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

void SimCoreAnimationFilters::removeFilterSelector(std::string type, std::string selector) {
    types_[std::move(type)].missingSelectors.insert(std::move(selector));
}

void SimCoreAnimationFilters::removeInputKey(const std::string& type, const std::string& key) {
    std::vector<std::string>& keys = types_[type].inputKeys;
    keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
}

} // namespace zelmar::platform::sim
