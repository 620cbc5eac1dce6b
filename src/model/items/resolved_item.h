#pragma once

// ResolvedItem: what resolving a palette item found on this run: where its target is, whether it
// is available, where its icon comes from and, for applications, their bundle and customization
// identity. Rebuilt on every resolution; never stored. A plain value: copied freely, compared
// field by field; its queries are pure and safe from any thread. Resolutions are copied into every
// cell and cache that shows them, so their rare parts are shared between copies (shared_optional.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "foundation/shared_optional.h"
#include "foundation/url.h"
#include "model/items/application_customization_identity.h"
#include "model/items/application_customization_override.h"
#include "model/items/palette_item.h"
#include "model/items/shared_palette_item.h"

namespace zelmar {

// What resolving found out about an item, apart from the item itself: what a cache keyed by the
// item keeps. The small fields sit together so that the many copies waste no padding.
struct ResolvedState {
    enum class Status : std::uint8_t { resolved, unmounted, authorizationRequired, missing };

    // Where the icon comes from: a file's path, or the generic folder icon.
    struct GenericFolderIcon {
        bool operator==(const GenericFolderIcon&) const = default;
    };
    using IconSource = std::variant<std::string, GenericFolderIcon>;

    // The target of a folder alias: a location it can reach, or none reachable.
    struct UnreachableAliasTarget {
        bool operator==(const UnreachableAliasTarget&) const = default;
    };
    using FolderAliasTarget = std::variant<Url, UnreachableAliasTarget>;

    Url url;
    Status status = Status::resolved;
    // The application declares itself an agent or background-only application.
    bool applicationLaunchesInBackground = false;
    // Set by the owner of the item once mounting its volume failed; never by resolution.
    bool mountAttemptFailed = false;
    // The name the cell shows.
    std::string displayName = {};
    SharedOptional<IconSource> iconSource = std::nullopt;
    // Where the item's volume mounts from again, as recorded for it.
    SharedOptional<Url> volumeRemountURL = std::nullopt;
    SharedOptional<std::string> applicationBundleIdentifier = std::nullopt;
    SharedOptional<ApplicationCustomizationIdentifier> applicationCustomizationIdentifier = std::nullopt;
    // Values built outside resolution (provisional cells, tests) start settled; the resolver sets
    // `pending` on everything it builds.
    ApplicationCustomizationOverride applicationCustomizationOverride = {};
    // Only for alias files whose target is, or was recorded as, a folder.
    SharedOptional<FolderAliasTarget> folderAliasTarget = std::nullopt;
    // Where the item's stored alias-target bookmark led.
    SharedOptional<Url> folderAliasTargetBookmarkURL = std::nullopt;

    bool operator==(const ResolvedState&) const = default;
};

// The case's name, as descriptions and log lines print it.
constexpr std::string_view statusName(ResolvedState::Status status) {
    switch (status) {
    case ResolvedState::Status::resolved:
        return "resolved";
    case ResolvedState::Status::unmounted:
        return "unmounted";
    case ResolvedState::Status::authorizationRequired:
        return "authorizationRequired";
    case ResolvedState::Status::missing:
        break;
    }
    return "missing";
}

struct ResolvedItem : ResolvedState {
    // Shared with the palette's item list where the resolution was made from it.
    SharedPaletteItem item;

    ResolvedItem(SharedPaletteItem item, Url url) : ResolvedState{std::move(url)}, item(std::move(item)) {}
    ResolvedItem(SharedPaletteItem item, ResolvedState state)
        : ResolvedState(std::move(state)), item(std::move(item)) {}

    const ResolvedState& state() const { return *this; }

    // The folder whose contents the item stands for: only for a resolved item; an alias answers
    // its target when reachable and nothing when not (before its own kind is looked at), else
    // folders and volumes answer their own location.
    std::optional<Url> folderContentsURL() const {
        if (status != Status::resolved) {
            return std::nullopt;
        }
        if (folderAliasTarget) {
            if (const Url* target = std::get_if<Url>(&*folderAliasTarget)) {
                return *target;
            }
            return std::nullopt;
        }
        if (item->kind == PaletteItemKind::folder || item->kind == PaletteItemKind::volume) {
            return url;
        }
        return std::nullopt;
    }

    // Folders, volumes and folder aliases behave as folders, reachable or not.
    bool isFolderLike() const {
        return item->kind == PaletteItemKind::folder || item->kind == PaletteItemKind::volume ||
               folderAliasTarget.has_value();
    }

    // Shown dimmed: missing, and no remount address to try or a mount that already failed.
    bool isUnavailable() const { return status == Status::missing && (!volumeRemountURL || mountAttemptFailed); }

    ResolvedItem withItem(SharedPaletteItem newItem) const {
        ResolvedItem copy = *this;
        copy.item = std::move(newItem);
        return copy;
    }

    // The item first: resolutions of different items differ there soonest.
    bool operator==(const ResolvedItem& other) const { return item == other.item && state() == other.state(); }
};

} // namespace zelmar
