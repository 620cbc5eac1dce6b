#pragma once

// ZelmarVekWindowShadePreferences: reads which minimize gestures WindowShade Redux claims from its
// preference domain ("com.totallynotmalicious.WindowShadeRedux"), by default and per application,
// and follows the domain while enabled. It never writes the domain.
//
// - Lenient: a missing key takes a fixed default; a mistyped value is logged on "windows" with its
//   dotted path (DefaultSettings.Hotkeys[2].Option) and resolved by a fixed rule, never failing the
//   whole read.
// - `policy` is Policy::none() until the first read and whenever the reader is disabled;
//   `changed` is told only when it takes another value.
// - Each change of the domain schedules one re-read; work scheduled in an earlier enabled period,
//   or after the reader went, does nothing.
// Main thread only; `parsePolicy` is a pure function, any thread.

#include "minimize/interception/zelmar_vek_minimization_compatibility.h"

#include "platform/system/preferences.h"

#include "foundation/observation/signal.h"
#include "foundation/plist/plist_value.h"
#include "foundation/uuid.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class ZelmarVekWindowShadePreferences : public std::enable_shared_from_this<ZelmarVekWindowShadePreferences> {
public:
    static constexpr const char* kDomain = "com.totallynotmalicious.WindowShadeRedux";

    using ReadSnapshot = std::function<std::optional<PlistDictionary>()>;
    using ScheduleChange = std::function<void(std::function<void()>)>;

    // `suite` may be absent (the platform refused it): every read then fails. `observe` delivers
    // the suite's change notices on `executor`.
    static std::shared_ptr<ZelmarVekWindowShadePreferences> create(std::shared_ptr<platform::PreferenceDomain> suite,
                                                                   Executor& executor, ScheduleChange scheduleChange,
                                                                   ReadSnapshot readSnapshot = {});

    void setEnabled(bool enabled);
    void refresh();
    bool isEnabled() const { return isEnabled_; }
    const ZelmarVekMinimizationCompatibility::Policy& policy() const { return policy_; }
    Signal<>& changed() { return changed_; }

    static std::optional<PlistDictionary> readDefaultsSnapshot(const platform::PreferenceDomain* suite);
    static ZelmarVekMinimizationCompatibility::Policy parsePolicy(const PlistDictionary& snapshot);

private:
    ZelmarVekWindowShadePreferences(std::shared_ptr<platform::PreferenceDomain> suite, Executor& executor,
                                    ScheduleChange scheduleChange, ReadSnapshot readSnapshot);

    void setPolicy(ZelmarVekMinimizationCompatibility::Policy policy);

    std::shared_ptr<platform::PreferenceDomain> suite_;
    Executor& executor_;
    ScheduleChange scheduleChange_;
    ReadSnapshot readSnapshot_;
    ZelmarVekMinimizationCompatibility::Policy policy_ = ZelmarVekMinimizationCompatibility::Policy::none();
    Signal<> changed_;
    bool isEnabled_ = false;
    Uuid observationID_ = Uuid::random();
    Connection observer_;
};

} // namespace zelmar
