/*
 * Reads one preference value, reduces it to a usable fraction and stores it in an observed
 * property. The constructor subscribes and then reads once; later changes post a turn that reads
 * through the same refresh. The change's own payload is ignored, so the stored amount comes from
 * the domain's value at the time of reading.
 */
#include "dock/presentation/system/zelmar_vek_liquid_glass_settings.h"

#include "foundation/logging/loggers.h"

#include <cmath>
#include <string>

namespace zelmar {
namespace {

constexpr double kDefaultTintAmount = 0.5;

// How the value reads in the log line: text as it is, numbers as numbers, other kinds by name.
std::string describeValue(const PlistValue& value) {
    if (const std::string* text = value.asString()) {
        return *text;
    }
    // Tried before the number so that a flag reads as 1 or 0; std::to_string would write six
    // decimals, as in 0.500000.
    if (const std::optional<bool> flag = value.asBool()) {
        return *flag ? "1" : "0";
    }
    if (const std::optional<double> number = value.asNumber()) {
        return std::to_string(*number);
    }
    return std::string(describeKind(value.kind()));
}

} // namespace

ZelmarVekLiquidGlassSettings::ZelmarVekLiquidGlassSettings(std::shared_ptr<platform::PreferenceDomain> globalDomain,
                                                           Executor& mainExecutor)
    : globalDomain_(std::move(globalDomain)) {
    // The posted turn captures this as a bare pointer, so it first locks alive_, which is gone
    // once the settings are destroyed.
    observation_ = globalDomain_->observe(
        {kTintAmountKey}, {}, mainExecutor,
        [this, &main = mainExecutor, alive = std::weak_ptr<bool>(alive_)](const platform::PreferenceChange&) {
            main.post([this, alive] {
                if (alive.lock()) {
                    refresh();
                }
            });
        });
    refresh();
}

double ZelmarVekLiquidGlassSettings::sanitizedTintAmount(const std::optional<PlistValue>& value) {
    if (!value) {
        return kDefaultTintAmount;
    }
    // Booleans are ruled out explicitly, so a stored true cannot pass for a tint of 1.
    const std::optional<double> number = value->isBoolean() ? std::nullopt : value->asNumber();
    // Finiteness is tested before the range because NaN compares false with both bounds and would
    // be returned unchanged.
    if (!number || !std::isfinite(*number)) {
        Loggers::dock.error("Invalid system Liquid Glass preference %{public}s, using 0.5", describeValue(*value));
        return kDefaultTintAmount;
    }
    if (*number < 0 || *number > 1) {
        Loggers::dock.error("System Liquid Glass preference %{public}f is outside 0...1, clamping", *number);
        // For example, -0.2 becomes 0.0 and 1.3 becomes 1.0; the bounds themselves pass without a
        // log line.
        return *number < 0 ? 0.0 : 1.0;
    }
    return *number;
}

void ZelmarVekLiquidGlassSettings::refresh() {
    tintAmount_.set(sanitizedTintAmount(globalDomain_->copyValue(kTintAmountKey)));
}

} // namespace zelmar
