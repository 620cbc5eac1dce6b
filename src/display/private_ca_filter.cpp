#include "display/private_ca_filter.h"

#include "foundation/logging/loggers.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace zelmar {

namespace {

constexpr long kColorMatrixCount = 20;

using FilterResult = Expected<std::shared_ptr<platform::CAFilterObject>, PrivateCAFilter::Failure>;

FilterResult failure(std::string message) {
    return unexpected(PrivateCAFilter::Failure{std::move(message)});
}

} // namespace

const PrivateCAFilter::Inventory& PrivateCAFilter::inventory() {
    std::call_once(inventoryOnce_, [this] {
        if (!filters_.hasFilterClass()) {
            inventory_.failure = "CAFilter class is missing.";
            return;
        }
        for (const char* selector : {"filterWithType:", "filterTypes"}) {
            if (!filters_.classRespondsTo(selector)) {
                inventory_.failure = std::string("CAFilter class selector ") + selector + " is missing.";
                return;
            }
        }
        const std::optional<std::vector<std::string>> types = filters_.filterTypes();
        if (!types) {
            inventory_.failure = "CAFilter.filterTypes did not return a string array.";
            return;
        }
        inventory_.types = std::set<std::string>(types->begin(), types->end());
    });
    return inventory_;
}

std::optional<std::set<std::string>> PrivateCAFilter::availableFilterTypes() {
    const Inventory& current = inventory();
    if (current.failure) {
        Loggers::windows.error("Private Core Animation filter inventory unavailable: %{public}s", *current.failure);
        return std::nullopt;
    }
    return current.types;
}

FilterResult PrivateCAFilter::make(const std::string& type, const std::vector<std::string>& inputKeys,
                                   const std::vector<std::string>& selectors) {
    FilterResult result = check(type, inputKeys, selectors);
    if (!result) {
        Loggers::windows.error("Private Core Animation filter creation failed: %{public}s", result.error().message);
    }
    return result;
}

FilterResult PrivateCAFilter::check(const std::string& type, const std::vector<std::string>& inputKeys,
                                    const std::vector<std::string>& selectors) {
    const Inventory& current = inventory();
    if (current.failure) {
        return failure(*current.failure);
    }
    if (!current.types.contains(type)) {
        return failure("CAFilter type " + type + " is not advertised.");
    }
    std::shared_ptr<platform::CAFilterObject> filter = filters_.filterWithType(type);
    if (!filter) {
        return failure("CAFilter could not construct advertised type " + type + ".");
    }
    for (const std::string& selector : selectors) {
        if (!filter->respondsTo(selector)) {
            return failure("CAFilter " + type + " is missing selector " + selector + ".");
        }
    }
    if (inputKeys.empty()) {
        return filter;
    }
    if (!filter->respondsTo("inputKeys")) {
        return failure("CAFilter " + type + " is missing selector inputKeys.");
    }
    const std::optional<std::vector<std::string>> supported = filter->inputKeys();
    if (!supported) {
        return failure("CAFilter " + type + ".inputKeys did not return a string array.");
    }
    for (const std::string& key : inputKeys) {
        if (std::find(supported->begin(), supported->end(), key) == supported->end()) {
            return failure("CAFilter " + type + " does not support input key " + key + ".");
        }
    }
    return filter;
}

platform::EncodedValue PrivateCAFilter::colorMatrixValue(std::span<const float> coefficients) {
    if (static_cast<long>(coefficients.size()) != kColorMatrixCount) {
        Loggers::windows.fault("Invalid color matrix coefficient count: %{public}ld, expected %{public}ld",
                               static_cast<long>(coefficients.size()), kColorMatrixCount);
        std::abort();
    }
    platform::EncodedValue value;
    value.objCType = "{CAColorMatrix=ffffffffffffffffffff}";
    value.bytes.resize(coefficients.size_bytes());
    std::memcpy(value.bytes.data(), coefficients.data(), coefficients.size_bytes());
    return value;
}

const platform::EncodedValue& PrivateCAFilter::identityColorMatrix() {
    static const platform::EncodedValue identity = [] {
        std::array<float, kColorMatrixCount> coefficients{};
        for (std::size_t position : {0u, 6u, 12u, 18u}) {
            coefficients[position] = 1;
        }
        return colorMatrixValue(coefficients);
    }();
    return identity;
}

} // namespace zelmar
