#include "layout/content/running/pinned_application_matching.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "foundation/text/text.h"

namespace zelmar {

namespace {

using Application = RunningApplicationDescriptor;

const std::string* customIdentifier(const ApplicationCustomizationOverride& override) {
    return override.nonEmptyCustomIdentifier();
}

std::optional<Url> pinnedLocation(const ResolvedItem& item) {
    if (item.iconSource) {
        if (const std::string* path = std::get_if<std::string>(&*item.iconSource)) {
            return Url::fileURL(*path);
        }
    }
    return item.url;
}

bool isApplicationBundle(const Url& url) {
    return lowercased(url.pathExtension()) == "app";
}

// The bundle location, else the nearest enclosing ".app" folder of the executable, else the
// executable itself.
std::optional<Url> runningLocation(const Application& application) {
    if (application.bundleURL) {
        return application.bundleURL;
    }
    if (!application.executableURL) {
        return std::nullopt;
    }
    Url folder = application.executableURL->standardized();
    while (!folder.path().empty() && folder.path() != "/") {
        if (isApplicationBundle(folder)) {
            return folder;
        }
        folder = folder.deletingLastPathComponent();
    }
    return application.executableURL;
}

bool sameLocation(const ResolvedItem& item, const Application& application) {
    const auto pinned = pinnedLocation(item);
    const auto running = runningLocation(application);
    return pinned && running && pinned->isFileURL() && running->isFileURL() && isApplicationBundle(*running) &&
           pinned->standardized().path() == running->standardized().path();
}

bool isSameApplication(const ResolvedItem& item, const Application& application) {
    const auto& itemOverride = item.applicationCustomizationOverride;
    const auto& applicationOverride = application.applicationCustomizationOverride;
    if (!itemOverride.isSettled() || !applicationOverride.isSettled()) {
        return true;
    }
    const std::string* itemCustom = customIdentifier(itemOverride);
    const std::string* applicationCustom = customIdentifier(applicationOverride);
    if (!itemCustom && !applicationCustom) {
        return true;
    }
    if (itemCustom && applicationCustom && *itemCustom == *applicationCustom) {
        return true;
    }
    return sameLocation(item, application);
}

bool shows(const ResolvedItem& item, const RunningApplicationLifetime& lifetime, const Application& application) {
    return lifetime.matches(application) && item.applicationBundleIdentifier && application.id.bundleIdentifier &&
           equalsLowercased(*item.applicationBundleIdentifier, *application.id.bundleIdentifier) &&
           isSameApplication(item, application);
}

} // namespace

PinnedApplicationMatch
matchPinnedApplications(const std::vector<const ResolvedItem*>& resolvedItems,
                        const std::vector<RunningApplicationDescriptor>& runningApplications,
                        const std::map<Uuid, RunningApplicationLifetime>& applicationItemHolders,
                        const std::unordered_map<RunningApplicationLifetime, RunningApplicationLifetime>&
                            supersededBackgroundApplications) {
    PinnedApplicationMatch match;
    std::unordered_set<RunningApplicationIdentity> claimed;
    for (const ResolvedItem* item : resolvedItems) {
        if (item->item->kind != PaletteItemKind::app) {
            continue;
        }
        const auto holder = applicationItemHolders.find(item->item->id);
        if (holder == applicationItemHolders.end()) {
            continue;
        }
        const auto owner = std::ranges::find_if(runningApplications, [&](const Application& application) {
            return shows(*item, holder->second, application) && !claimed.contains(application.id);
        });
        if (owner != runningApplications.end()) {
            match.ownerOf.emplace(item->item->id, &*owner);
            claimed.insert(owner->id);
        }
    }
    for (const Application& application : runningApplications) {
        const bool superseded = application.isRunningInBackground &&
                                std::ranges::any_of(supersededBackgroundApplications, [&](const auto& entry) {
                                    return entry.first.matches(application);
                                });
        if (!claimed.contains(application.id) && !superseded) {
            match.unclaimed.push_back(&application);
        }
    }
    return match;
}

} // namespace zelmar
