#include "palette_model/provisional_resolved_items.h"

#include <algorithm>

namespace zelmar {

namespace {

// Appends the provisional resolved item of `item` to `result`, made in place: a known resolution
// (`knownResolution` answers it, or null) is copied once. `share` gives the item as the resolution
// holds it; with `rebinds` a known resolution always takes that share (a share of the palette's
// list, which lets go of the item it had), else only when it holds another version of the item.
template <typename KnownResolution, typename Share>
void appendProvisionalResolvedItem(std::vector<ResolvedItem>& result, const PaletteItem& item, const Share& share,
                                   bool rebinds, const KnownResolution& knownResolution,
                                   const std::vector<RunningApplicationDescriptor>& availableRunningApplications) {
    if (!item.isFileSystemItem()) {
        return;
    }
    if (const ResolvedItem* found = knownResolution(item.id)) {
        ResolvedItem& resolved = result.emplace_back(*found);
        if (rebinds || !(resolved.item == item)) {
            resolved.item = share();
        }
        return;
    }
    ResolvedItem& resolved = result.emplace_back(ResolvedItem{share(), Url::fileURL(item.path)});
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
    const auto knownResolution = [&](const Uuid& id) -> const ResolvedItem* {
        const auto found = known.find(id);
        return found == known.end() ? nullptr : found->second;
    };
    std::vector<ResolvedItem> result;
    appendProvisionalResolvedItem(
        result, item, [&] { return SharedPaletteItem(item); }, false, knownResolution, availableRunningApplications);
    return result.empty() ? std::nullopt : std::optional(std::move(result.front()));
}

namespace {

// Each identifier's last resolution, `extra` after `known`: a sorted list, made once per call and
// only looked up.
class KnownResolutions {
public:
    KnownResolutions(const std::vector<ResolvedItem>& known, const std::vector<ResolvedItem>& extra) {
        table_.reserve(known.size() + extra.size());
        for (const auto* list : {&known, &extra}) {
            for (const ResolvedItem& resolved : *list) {
                table_.push_back({resolved.item->id, table_.size(), &resolved});
            }
        }
        // Latest first within an identifier, so that the first entry of each is the one that counts.
        std::ranges::sort(table_, [](const Entry& a, const Entry& b) {
            const auto order = a.id <=> b.id;
            return order != 0 ? order < 0 : a.order > b.order;
        });
    }

    const ResolvedItem* operator()(const Uuid& id) const {
        const auto found = std::ranges::lower_bound(table_, id, {}, &Entry::id);
        return found != table_.end() && found->id == id ? found->resolved : nullptr;
    }

private:
    struct Entry {
        Uuid id;
        std::size_t order;
        const ResolvedItem* resolved;
    };
    std::vector<Entry> table_;
};

} // namespace

std::vector<ResolvedItem>
resolvedItemsForPaletteItems(const std::vector<PaletteItem>& items, const std::vector<ResolvedItem>& known,
                             const std::vector<ResolvedItem>& extra,
                             const std::vector<RunningApplicationDescriptor>& availableRunningApplications) {
    const KnownResolutions knownResolution(known, extra);
    std::vector<ResolvedItem> result;
    result.reserve(items.size());
    for (const PaletteItem& item : items) {
        appendProvisionalResolvedItem(
            result, item, [&] { return SharedPaletteItem(item); }, false, knownResolution,
            availableRunningApplications);
    }
    return result;
}

std::vector<ResolvedItem>
resolvedItemsForPaletteItems(const SharedVector<PaletteItem>& items, const std::vector<ResolvedItem>& known,
                             const std::vector<ResolvedItem>& extra,
                             const std::vector<RunningApplicationDescriptor>& availableRunningApplications) {
    const KnownResolutions knownResolution(known, extra);
    std::vector<ResolvedItem> result;
    result.reserve(items.size());
    for (std::size_t index = 0; index < items.size(); ++index) {
        appendProvisionalResolvedItem(
            result, items[index], [&] { return SharedPaletteItem::inList(items, index); }, true, knownResolution,
            availableRunningApplications);
    }
    return result;
}

} // namespace zelmar
