#pragma once

// IconComposerSystemAppearance: which Icon Composer variant matches the way the system draws
// application icons now: the light or dark appearance, the icon appearance theme and the icon
// tint. `currentVariant` holds the last answer; while observing, every change of the system's
// icon configuration, colours, appearance or "AppleIconAppearanceTheme" recomputes it and calls
// `onChange` only when it differs.
//
// The private configuration object may be missing or differ: each missing piece falls back (the
// theme to the user default, the tint to the resolved tint colour, that colour to the accent
// colour) with an error line on the items logger, never a failure.
// Main thread only. Change notices reach the object through a job on the main executor that holds
// it weakly, so a notice after its release does nothing.

#include "model/customization/icon_composer_variant.h"
#include "platform/system/preferences.h"
#include "platform/system/system_appearance.h"

#include "foundation/async/executors/executor.h"
#include "foundation/observation/signal.h"

#include <functional>
#include <memory>

namespace zelmar {

class IconComposerSystemAppearance : public std::enable_shared_from_this<IconComposerSystemAppearance> {
public:
    static constexpr std::string_view kThemeKey = "AppleIconAppearanceTheme";
    static constexpr std::string_view kConfigurationClass = "SLSIconAppearanceConfiguration";
    static constexpr std::string_view kNumberEncoding = "I16@0:8";
    static constexpr std::string_view kObjectEncoding = "@16@0:8";

    // `globalDefaults` holds "AppleIconAppearanceTheme"; both outlive nothing they are given to.
    static std::shared_ptr<IconComposerSystemAppearance>
    create(std::shared_ptr<platform::SystemAppearance> appearance,
           std::shared_ptr<platform::PreferenceDomain> globalDefaults, MainExecutor& main);
    ~IconComposerSystemAppearance() = default;

    const IconComposerVariant& currentVariant() const { return currentVariant_; }
    // Replaces any earlier observation and handler, then brings the variant up to date.
    void startObserving(std::function<void()> onChange);
    void stopObserving();

    IconComposerVariant systemVariant() const;

private:
    IconComposerSystemAppearance(std::shared_ptr<platform::SystemAppearance> appearance,
                                 std::shared_ptr<platform::PreferenceDomain> globalDefaults, MainExecutor& main)
        : appearance_(std::move(appearance)), defaults_(std::move(globalDefaults)), main_(main) {}

    void refresh();
    void refreshLater();
    std::optional<IconComposerTint> configuredTint(const platform::IconAppearanceConfiguration& configuration,
                                                   std::optional<std::int64_t>& theme,
                                                   std::optional<Color>& tintColor) const;

    std::shared_ptr<platform::SystemAppearance> appearance_;
    std::shared_ptr<platform::PreferenceDomain> defaults_;
    MainExecutor& main_;
    IconComposerVariant currentVariant_;
    std::function<void()> onChange_;
    ScopedConnections observations_;
    Connection defaultsObservation_;
};

} // namespace zelmar
