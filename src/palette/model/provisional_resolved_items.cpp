#include "palette/model/provisional_resolved_items.h"

#include <algorithm>

namespace zelmar {

std::optional<ResolvedItem>
provisionalResolvedItem(const PaletteItem& item, const std::unordered_map<Uuid, const ResolvedItem*>& known,
                        const std::vector<RunningApplicationDescriptor>& availableRunningApplications) {
    if (!item.isFileSystemItem()) {
        return std::nullopt;
    }
    if (const auto found = known.find(item.id); found != known.end()) {
        ResolvedItem resolved = *found->second;
        resolved.item = item;
        return resolved;
    }
    ResolvedItem resolved{item, Url::fileURL(item.path)};
    resolved.displayName = item.volume ? item.volume->name : resolved.url.lastPathComponent();
    resolved.applicationCustomizationOverride = ApplicationCustomizationOverride::pending();
    if (item.kind == PaletteItemKind::app) {
        const auto& identifier = item.applicationCustomizationIdentifier;
        if (identifier && identifier->kind() == ApplicationCustomizationIdentifier::Kind::bundleIdentifier) {
            resolved.applicationBundleIdentifier = identifier->value();
        } else {
            const auto running = std::ranges::find_if(availableRunningApplications, [&](const auto& application) {
                return application.bundleURL && application.bundleURL->path() == item.path;
            });
            if (running != availableRunningApplications.end()) {
                resolved.applicationBundleIdentifier = running->id.bundleIdentifier;
            }
        }
    }
    return resolved;
}

std::vector<ResolvedItem>
resolvedItemsForPaletteItems(const std::vector<PaletteItem>& items, const std::vector<ResolvedItem>& known,
                             const std::vector<ResolvedItem>& extra,
                             const std::vector<RunningApplicationDescriptor>& availableRunningApplications) {
    std::unordered_map<Uuid, const ResolvedItem*> table;
    for (const auto* list : {&known, &extra}) {
        for (const ResolvedItem& resolved : *list) {
            table.insert_or_assign(resolved.item.id, &resolved);
        }
    }
    std::vector<ResolvedItem> result;
    result.reserve(items.size());
    for (const PaletteItem& item : items) {
        if (auto resolved = provisionalResolvedItem(item, table, availableRunningApplications)) {
            result.push_back(std::move(*resolved));
        }
    }
    return result;
}

} // namespace zelmar
