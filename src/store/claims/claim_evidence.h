#pragma once

// ClaimEvidence: what the running applications of this run reveal about custom applications, the
// bundle behind each custom identifier. Not persisted: gathered again from the running
// applications of each run. Main thread only.

#include "foundation/url.h"
#include "model/applications/running_application_descriptor.h"
#include "model/palettes/palette_configuration.h"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar {

// What one running application revealed about a custom application: the bundle behind its custom
// identifier. Ordered by custom identifier, bundle identifier, bundle URL text (an absent URL
// first) and name; equal only when all four are equal.
struct RunningApplicationClaimEvidence {
    std::string customIdentifier;
    std::string bundleIdentifier;
    std::optional<Url> bundleURL;
    std::string localizedName;

    // Custom identifier, bundle identifier, bundle URL text (empty without one) and name: the order
    // in which evidence is offered to palettes, text by text in plain string order.
    std::array<std::string, 4> sortKey() const;

    bool operator<(const RunningApplicationClaimEvidence& other) const;
    bool operator==(const RunningApplicationClaimEvidence& other) const = default;
};

class ClaimEvidence {
public:
    // Takes the evidence of the applications that have a custom identifier and a bundle
    // identifier; true when it differs from the evidence held before.
    bool update(const std::vector<RunningApplicationDescriptor>& applications);
    // Offers the evidence to the palette in evidence order. When several running applications
    // share a custom identifier, the one whose evidence sorts first is recorded; what the palette
    // saved already is never replaced.
    void recordInto(PaletteConfiguration& palette) const;
    // True while no running application has revealed anything, so that recording changes nothing.
    bool isEmpty() const { return evidence_.empty(); }

private:
    std::set<RunningApplicationClaimEvidence> evidence_;
};

} // namespace zelmar
