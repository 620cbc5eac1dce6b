#include "palette/model/provisional_resolved_items.h"

#include <algorithm>

namespace zelmar {

namespace {

// Appends the provisional resolved item of `item` to `result`, made in place: a known resolution
// is copied once, and its item replaced only when it is another version of the item.
void appendProvisionalResolvedItem(std::vector<ResolvedItem>& result, const PaletteItem& item,
                                   const std::unordered_map<Uuid, const ResolvedItem*>& known,
                                   const std::vector<RunningApplicationDescriptor>& availableRunningApplications) {
    if (!item.isFileSystemItem()) {
        return;
    }
    if (const auto found = known.find(item.id); found != known.end()) {
        ResolvedItem& resolved = result.emplace_back(*found->second);
        if (!(resolved.item == item)) {
            resolved.item = item;
        }
        return;
    }
    ResolvedItem& resolved = result.emplace_back(ResolvedItem{item, Url::fileURL(item.path)});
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
}

} // namespace

std::optional<ResolvedItem>
provisionalResolvedItem(const PaletteItem& item, const std::unordered_map<Uuid, const ResolvedItem*>& known,
                        const std::vector<RunningApplicationDescriptor>& availableRunningApplications) {
    std::vector<ResolvedItem> result;
    appendProvisionalResolvedItem(result, item, known, availableRunningApplications);
    return result.empty() ? std::nullopt : std::optional(std::move(result.front()));
}

std::vector<ResolvedItem>
resolvedItemsForPaletteItems(const std::vector<PaletteItem>& items, const std::vector<ResolvedItem>& known,
                             const std::vector<ResolvedItem>& extra,
                             const std::vector<RunningApplicationDescriptor>& availableRunningApplications) {
    std::unordered_map<Uuid, const ResolvedItem*> table;
    table.reserve(known.size() + extra.size());
    for (const auto* list : {&known, &extra}) {
        for (const ResolvedItem& resolved : *list) {
            table.insert_or_assign(resolved.item.id, &resolved);
        }
    }
    std::vector<ResolvedItem> result;
    result.reserve(items.size());
    for (const PaletteItem& item : items) {
        appendProvisionalResolvedItem(result, item, table, availableRunningApplications);
    }
    return result;
}

} // namespace zelmar
