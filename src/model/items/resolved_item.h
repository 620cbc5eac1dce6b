#pragma once

// ResolvedItem: what resolving a palette item found on this run: where its target is, whether it
// is available, where its icon comes from and, for applications, their bundle and customization
// identity. Rebuilt on every resolution; never stored.

#include <optional>
#include <string>
#include <variant>

#include "foundation/url.h"
#include "model/items/application_customization_identity.h"
#include "model/items/application_customization_override.h"
#include "model/items/palette_item.h"

namespace zelmar {

struct ResolvedItem {
    enum class Status { resolved, unmounted, authorizationRequired, missing };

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

    PaletteItem item;
    Url url;
    Status status = Status::resolved;
    // The name the cell shows.
    std::string displayName = {};
    std::optional<IconSource> iconSource = std::nullopt;
    std::optional<std::string> applicationBundleIdentifier = std::nullopt;
    ApplicationCustomizationOverride applicationCustomizationOverride = {};
    std::optional<Url> volumeRemountURL = std::nullopt;
    std::optional<FolderAliasTarget> folderAliasTarget = std::nullopt;
    std::optional<Url> folderAliasTargetBookmarkURL = std::nullopt;
    // An application item whose application runs without a Dock presence.
    bool applicationLaunchesInBackground = false;
    // The identity under which an application item's customizations are kept, as resolution found it.
    std::optional<ApplicationCustomizationIdentifier> applicationCustomizationIdentifier = std::nullopt;
    // Mounting the item's volume was tried and failed; set by the central model.
    bool mountAttemptFailed = false;

    // The folder whose contents the item shows: only for a resolved item; the reachable alias
    // target, else the item's own location for folders and volumes.
    std::optional<Url> folderContentsURL() const {
        if (status != Status::resolved) {
            return std::nullopt;
        }
        if (folderAliasTarget) {
            if (const Url* target = std::get_if<Url>(&*folderAliasTarget)) {
                return *target;
            }
        }
        if (item.kind == PaletteItemKind::folder || item.kind == PaletteItemKind::volume) {
            return url;
        }
        return std::nullopt;
    }

    bool operator==(const ResolvedItem&) const = default;
};

} // namespace zelmar
