#pragma once

// RunningApplicationDescriptor: one running application as palettes see it: its identity, its
// customization identity and where its bundle and executable are.
//
// `standardizedApplicationBundleURL` gives the application's bundle location as the running-
// application monitor finds it: the given bundle location, else the nearest enclosing ".app"
// folder of the executable, standardized, and only when it is a ".app" (any letter case).

#include <optional>
#include <string>

#include "foundation/url.h"
#include "model/items/application_customization_override.h"

namespace zelmar {

struct RunningApplicationIdentity {
    std::optional<std::string> bundleIdentifier;

    bool operator==(const RunningApplicationIdentity&) const = default;
};

struct RunningApplicationDescriptor {
    RunningApplicationIdentity id;
    // The name the application's cell shows.
    std::string localizedName;
    ApplicationCustomizationOverride applicationCustomizationOverride;
    std::optional<Url> bundleURL;
    std::optional<Url> executableURL;

    bool operator==(const RunningApplicationDescriptor&) const = default;
};

std::optional<Url> standardizedApplicationBundleURL(const std::optional<Url>& bundleURL,
                                                    const std::optional<Url>& executableURL);

} // namespace zelmar
