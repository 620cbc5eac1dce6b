#pragma once

// RunningApplicationDescriptor: one running application as palettes see it, as the running-
// application monitor publishes it. A plain value identified by `id`; equality takes all seventeen
// fields in order, so a republished list that differs anywhere notifies its observers. Only
// `applicationCustomizationOverride`, `isLaunching` and `attention` change after the descriptor is
// built; the monitor updates them in place in its published list.
//
// `precedesByName` and `precedesInLaunchOrder` are the two orders of running applications that
// palettes use; both are strict weak orders.
//
// `standardizedApplicationBundleURL` gives the application's bundle location as the running-
// application monitor finds it: the given bundle location, else the nearest enclosing ".app"
// folder of the executable, standardized, and only when it is a ".app" (any letter case).

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/url.h"
#include "foundation/uuid.h"
#include "model/applications/running_application_attention_state.h"
#include "model/applications/running_application_identity.h"
#include "model/applications/running_application_type.h"
#include "model/items/application_customization_identity.h"
#include "model/items/application_customization_override.h"

namespace zelmar {

struct RunningApplicationDescriptor {
    RunningApplicationIdentity id;
    // The name the application's cell shows; never absent.
    std::string localizedName;
    std::optional<Url> bundleURL;
    std::optional<ApplicationCustomizationIdentifier> applicationCustomizationIdentifier;
    ApplicationCustomizationOverride applicationCustomizationOverride;
    // 0 for applications already running when monitoring began; later launches count up.
    std::uint64_t launchOrdinal = 0;
    std::optional<std::chrono::system_clock::time_point> launchDate;
    // The identifier of the observed workspace application object behind the descriptor.
    std::optional<Uuid> workspaceRecordIdentifier;
    bool isLaunching = false;
    RunningApplicationAttentionState attention;
    RunningApplicationType applicationType = RunningApplicationType::foreground();
    std::optional<Url> executableURL;
    bool isHidden = false;
    bool isStopped = false;
    bool isRunningInBackground = false;
    std::optional<std::uint64_t> coalitionIdentifier;
    // A workspace application object with a positive process identifier stands behind it.
    bool hasLiveProcess = false;

    // The identity's process identifier while a live process stands behind the descriptor, else -1.
    std::int32_t liveProcessIdentifier() const { return hasLiveProcess ? id.processIdentifier : -1; }

    bool operator==(const RunningApplicationDescriptor&) const = default;
};

// The order of running applications by name: the localized standard order of their names, then
// bundle identifier (plain string order, an absent one read as empty), process identifier, serial
// number (absent first) and workspace application identifier text. Descriptors equal in all five
// do not precede each other.
bool precedesByName(const RunningApplicationDescriptor& a, const RunningApplicationDescriptor& b);
// The same when the order of the two names is known already (from sort keys, say).
bool precedesByName(const RunningApplicationDescriptor& a, const RunningApplicationDescriptor& b,
                    std::weak_ordering nameOrder);
// The earlier launch first (smaller launch ordinal), then `precedesByName`.
bool precedesInLaunchOrder(const RunningApplicationDescriptor& a, const RunningApplicationDescriptor& b);

std::optional<Url> standardizedApplicationBundleURL(const std::optional<Url>& bundleURL,
                                                    const std::optional<Url>& executableURL);

} // namespace zelmar
