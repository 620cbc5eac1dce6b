/*
 * Orders running applications and works out where an application's bundle lies. The orders are
 * chains of tie-breakers, in which launch order falls back to name order. The bundle lookup walks
 * up from the executable only when no location is given, and its result has to pass the same
 * extension test either way.
 */
#include "model/applications/running_application_descriptor.h"

#include "foundation/text/text.h"
#include "model/applications/application_grouping_identifier.h"

#include <utility>

namespace zelmar {

namespace {

bool isApplicationBundle(const Url& url) {
    return lowercased(url.pathExtension()) == "app";
}

std::optional<Url> enclosingApplicationBundle(const Url& executable) {
    Url folder = executable.standardized();
    // The step up comes before the test, so the executable itself is not considered:
    // /A.app/Contents/MacOS/x gives /A.app after three steps. The root and an empty path end the
    // walk.
    while (folder.path() != "/" && !folder.path().empty()) {
        folder = folder.deletingLastPathComponent();
        if (isApplicationBundle(folder)) {
            return folder;
        }
    }
    return std::nullopt;
}

std::string workspaceText(const RunningApplicationIdentity& identity) {
    return identity.workspaceApplicationIdentifier ? identity.workspaceApplicationIdentifier->uuidString()
                                                   : std::string();
}

} // namespace

bool precedesByName(const RunningApplicationDescriptor& a, const RunningApplicationDescriptor& b) {
    return precedesByName(a, b, localizedStandardCompare(a.localizedName, b.localizedName));
}

bool precedesByName(const RunningApplicationDescriptor& a, const RunningApplicationDescriptor& b,
                    std::weak_ordering nameOrder) {
    if (nameOrder != 0) {
        return nameOrder < 0;
    }
    if (a.id.bundleIdentifier != b.id.bundleIdentifier) {
        return plainStringLess(a.id.bundleIdentifier.value_or(""), b.id.bundleIdentifier.value_or(""));
    }
    if (a.id.processIdentifier != b.id.processIdentifier) {
        return a.id.processIdentifier < b.id.processIdentifier;
    }
    const auto& serialA = a.id.applicationSerialNumber;
    const auto& serialB = b.id.applicationSerialNumber;
    if (serialA != serialB) {
        // Two absent numbers count as equal and do not get here, so exactly one is absent in this
        // branch.
        if (!serialA || !serialB) {
            return !serialA;
        }
        // The high part decides before the low part: (1, 9) precedes (2, 0).
        return std::pair(serialA->highPart, serialA->lowPart) < std::pair(serialB->highPart, serialB->lowPart);
    }
    return workspaceText(a.id) < workspaceText(b.id);
}

bool precedesInLaunchOrder(const RunningApplicationDescriptor& a, const RunningApplicationDescriptor& b) {
    // Applications that share an ordinal, such as the 0 of those running before monitoring began,
    // are ordered by name.
    if (a.launchOrdinal != b.launchOrdinal) {
        return a.launchOrdinal < b.launchOrdinal;
    }
    return precedesByName(a, b);
}

std::optional<Url> standardizedApplicationBundleURL(const std::optional<Url>& bundleURL,
                                                    const std::optional<Url>& executableURL) {
    // A given location is final: if it is no ".app", the result is absent even when the executable
    // lies inside one.
    std::optional<Url> bundle = bundleURL;
    if (!bundle && executableURL) {
        bundle = enclosingApplicationBundle(*executableURL);
    }
    if (!bundle) {
        return std::nullopt;
    }
    Url standardized = bundle->standardized();
    return isApplicationBundle(standardized) ? std::optional(standardized) : std::nullopt;
}

} // namespace zelmar
