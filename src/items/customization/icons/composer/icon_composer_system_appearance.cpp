/*
 * Works out an icon variant from three system inputs and reports when the result changes.
 * `systemVariant` reads everything afresh: `configuredTint` hands back a tint, or else may leave a
 * colour to match, and can replace the theme read from the defaults. `create` stores a first
 * result; after that `refresh` alone replaces it. While observing, the change sources lead through
 * `refreshLater` to `refresh`, which compares the new result with the stored one.
 */
#include "items/customization/icons/composer/icon_composer_system_appearance.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

// The getter of that name, when its type encoding is the expected one; logged otherwise.
const platform::IconAppearanceGetter* verifiedGetter(const platform::IconAppearanceConfiguration& configuration,
                                                     std::string_view name, std::string_view expected) {
    const auto getter = configuration.getters.find(name);
    if (getter == configuration.getters.end() || getter->second.encoding != expected) {
        Loggers::items.error("Unsupported icon appearance getter %{public}s on %{public}s, expected %{public}s",
                             std::string(name), configuration.className, std::string(expected));
        return nullptr;
    }
    // Points into `configuration`, so the result must not be kept longer than that object.
    return &getter->second;
}

} // namespace

std::shared_ptr<IconComposerSystemAppearance>
IconComposerSystemAppearance::create(std::shared_ptr<platform::SystemAppearance> appearance,
                                     std::shared_ptr<platform::PreferenceDomain> globalDefaults, MainExecutor& main) {
    std::shared_ptr<IconComposerSystemAppearance> made(
        new IconComposerSystemAppearance(std::move(appearance), std::move(globalDefaults), main));
    // Set without calling a handler, so `currentVariant` is already usable before
    // `startObserving`.
    made->currentVariant_ = made->systemVariant();
    return made;
}

std::optional<IconComposerTint>
IconComposerSystemAppearance::configuredTint(const platform::IconAppearanceConfiguration& configuration,
                                             std::optional<std::int64_t>& theme,
                                             std::optional<Color>& tintColor) const {
    if (const platform::IconAppearanceGetter* getter =
            verifiedGetter(configuration, "iconAppearanceTheme", kNumberEncoding)) {
        // The value's type is tested even after the encoding matched; on a mismatch the theme from
        // the defaults stays.
        if (const auto* number = std::get_if<std::uint32_t>(&getter->value)) {
            theme = *number;
        }
    }
    if (const platform::IconAppearanceGetter* getter =
            verifiedGetter(configuration, "iconTintColorName", kNumberEncoding)) {
        if (const auto* number = std::get_if<std::uint32_t>(&getter->value)) {
            // A number without a matching tint does not end the search: the resolved colour below
            // is tried next.
            if (const std::optional<IconComposerTint> tint = iconComposerTint(*number)) {
                return tint;
            }
        }
    }
    if (const platform::IconAppearanceGetter* getter =
            verifiedGetter(configuration, "resolvedIconTintColor", kObjectEncoding)) {
        if (const auto* color = std::get_if<Color>(&getter->value)) {
            tintColor = *color;
        }
    }
    return std::nullopt;
}

IconComposerVariant IconComposerSystemAppearance::systemVariant() const {
    const bool isDark = appearance_->effectiveAppearance() == Appearance::darkAqua;
    std::optional<std::int64_t> theme;
    if (defaults_) {
        if (const std::optional<PlistValue> value = defaults_->copyValue(kThemeKey)) {
            theme = value->asInt64();
        }
    }
    std::optional<IconComposerTint> tint;
    std::optional<Color> tintColor;
    if (const std::optional<platform::IconAppearanceConfiguration> configuration =
            appearance_->iconAppearanceConfiguration()) {
        // With another class no getter is read: the theme stays as the defaults gave it and the
        // tint comes from the accent colour.
        if (configuration->className == kConfigurationClass) {
            tint = configuredTint(*configuration, theme, tintColor);
        } else {
            Loggers::items.error("Unexpected icon appearance configuration class %{public}s", configuration->className);
        }
    }
    if (!tint) {
        // Reached also when the configuration gave only a colour; converted first because the
        // nearest tint is sought by sRGB components.
        if (const std::optional<Color> srgb =
                appearance_->toSRGB(tintColor.value_or(appearance_->controlAccentColor()))) {
            tint = nearestIconComposerTint(srgb->red, srgb->green, srgb->blue);
        } else {
            Loggers::items.error("Could not convert the current icon tint to sRGB, using Blue");
        }
    }
    return IconComposerVariant::fromSystemTheme(theme, isDark, tint);
}

void IconComposerSystemAppearance::startObserving(std::function<void()> onChange) {
    // Must come before the handler is stored, since stopping clears it; it also keeps a second
    // start from doubling the connections.
    stopObserving();
    onChange_ = std::move(onChange);
    auto later = [weak = weak_from_this()] {
        if (const std::shared_ptr<IconComposerSystemAppearance> self = weak.lock()) {
            self->refreshLater();
        }
    };
    observations_ += appearance_->iconAppearanceConfigurationChanged().connect(later);
    observations_ += appearance_->systemColorsChanged().connect(later);
    observations_ += appearance_->appearanceChanged().connect(later);
    if (defaults_) {
        defaultsObservation_ = defaults_->observe({std::string(kThemeKey)}, {true}, main_,
                                                  [later](const platform::PreferenceChange&) { later(); });
    }
    // Catches a change since the variant was last computed; the handler may therefore run before
    // this call returns.
    refresh();
}

void IconComposerSystemAppearance::stopObserving() {
    // A job already queued still updates the variant but finds no handler to call.
    onChange_ = nullptr;
    defaultsObservation_.disconnect();
    observations_.clear();
}

void IconComposerSystemAppearance::refreshLater() {
    // One system change may post several jobs: if two follow a switch to dark, the first stores
    // the new variant and the second finds it equal and returns.
    main_.post([weak = weak_from_this()] {
        if (const std::shared_ptr<IconComposerSystemAppearance> self = weak.lock()) {
            self->refresh();
        }
    });
}

void IconComposerSystemAppearance::refresh() {
    const IconComposerVariant variant = systemVariant();
    if (variant == currentVariant_) {
        return;
    }
    // Stored before the call, so the handler reads the new value from `currentVariant`.
    currentVariant_ = variant;
    if (onChange_) {
        onChange_();
    }
}

} // namespace zelmar
