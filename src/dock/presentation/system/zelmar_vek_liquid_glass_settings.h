#pragma once

// ZelmarVekLiquidGlassSettings publishes the system's glass tint amount ("NSGlassTintAmount" in
// the global domain) as an observed `tintAmount` within 0...1, for the palettes' material. No value
// reads 0.5; a finite number outside the range is clamped with a log line; anything else (text, a
// Boolean, a date, NaN, an infinity) reads 0.5 with a log line, on "dock". Changes of the default
// are read again in a later main-thread turn; an equal amount notifies nobody.
// Main thread only; one per run, made by the composition.

#include "platform/system/preferences.h"

#include "foundation/async/executors/executor.h"
#include "foundation/observation/observed.h"
#include "foundation/observation/signal.h"
#include "foundation/plist/plist_value.h"

#include <memory>
#include <optional>

namespace zelmar {

class ZelmarVekLiquidGlassSettings {
public:
    static constexpr const char* kTintAmountKey = "NSGlassTintAmount";

    // The executor outlives the settings.
    ZelmarVekLiquidGlassSettings(std::shared_ptr<platform::PreferenceDomain> globalDomain, Executor& mainExecutor);
    ZelmarVekLiquidGlassSettings(const ZelmarVekLiquidGlassSettings&) = delete;
    ZelmarVekLiquidGlassSettings& operator=(const ZelmarVekLiquidGlassSettings&) = delete;

    // An observed read.
    double tintAmount() const { return tintAmount_.get(); }

    // The amount a stored value stands for, logging what it repairs.
    static double sanitizedTintAmount(const std::optional<PlistValue>& value);

private:
    void refresh();

    std::shared_ptr<platform::PreferenceDomain> globalDomain_;
    Observed<double> tintAmount_{0.5};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Connection observation_;
};

} // namespace zelmar
