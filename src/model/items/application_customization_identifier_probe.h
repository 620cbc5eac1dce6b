#pragma once

// ApplicationCustomizationIdentifierProbe: finds the identity of the application bundle at a file
// URL, for code that must recognize an application before (or without) resolving it fully.
//
// `initialEvidence` reads what the bundle says about itself without inspecting its code
// signature: on this system the bundle identifier of its Contents/Info.plist (trimmed and lower
// case, as every bundle-identifier identifier is kept). It answers nothing
// for a location that is not a readable bundle, and evidence without an identifier for a bundle
// that names no bundle identifier. It touches the file system and may run on any thread; the
// live probe keeps no state.

#include <functional>
#include <optional>

#include "foundation/url.h"
#include "model/items/application_customization_identity.h"

namespace zelmar {

struct ApplicationCustomizationIdentityEvidence {
    // The identity under which the bundle's customizations are kept.
    std::optional<ApplicationCustomizationIdentifier> identifier;

    bool operator==(const ApplicationCustomizationIdentityEvidence&) const = default;
};

struct ApplicationCustomizationIdentifierProbe {
    using Probe = std::function<std::optional<ApplicationCustomizationIdentityEvidence>(const Url&)>;

    Probe initialEvidence;

    // Reads the bundles on disk.
    static ApplicationCustomizationIdentifierProbe live();
};

} // namespace zelmar
