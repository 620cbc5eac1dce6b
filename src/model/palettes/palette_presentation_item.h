#pragma once

// PalettePresentationItem: one displayed cell of a palette and what it shows: a pinned item's
// resolution, a divider, spacer, Trash or Shortcut item, a running application (with the pinned
// item that backs it, if any) or an application kept after it quit.
//
// For application cells it tells the bundle location (`applicationURL`), the identity under which
// the palette keeps fixed positions and claims (`applicationGroupingIdentifier`) and the name the
// cell shows (`defaultTitle`).
//
// A cell is identified by its `id`: the pinned item it shows, else the application it stands for.
// Cells made for a fixed application position carry that position and their claim key.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "foundation/url.h"
#include "foundation/uuid.h"
#include "model/applications/application_grouping_identifier.h"
#include "model/applications/running_application_descriptor.h"
#include "model/applications/saved_application_descriptor.h"
#include "model/items/palette_item.h"
#include "model/items/resolved_item.h"

namespace zelmar {

// The identity of a displayed cell: a pinned item, a running application, an application shown
// by its bundle identifier or by its custom identifier, or the Handoff cell.
struct PalettePresentationItemID {
    enum class Kind { paletteItem, runningApplication, applicationBundle, customApplication, handoff };

    Kind kind = Kind::paletteItem;
    Uuid itemID = {};
    // The bundle identifier (running application, application bundle) or the custom identifier.
    std::optional<std::string> identifier = std::nullopt;

    static PalettePresentationItemID paletteItem(const Uuid& id) { return {Kind::paletteItem, id, std::nullopt}; }
    static PalettePresentationItemID runningApplication(const RunningApplicationIdentity& identity) {
        return {Kind::runningApplication, {}, identity.bundleIdentifier};
    }
    static PalettePresentationItemID applicationBundle(std::string bundleIdentifier) {
        return {Kind::applicationBundle, {}, std::move(bundleIdentifier)};
    }
    static PalettePresentationItemID customApplication(std::string identifier) {
        return {Kind::customApplication, {}, std::move(identifier)};
    }
    static PalettePresentationItemID handoff() { return {Kind::handoff, {}, std::nullopt}; }

    auto operator<=>(const PalettePresentationItemID&) const = default;
};

struct PalettePresentationItem {
    struct File {
        ResolvedItem resolved;
        bool operator==(const File&) const = default;
    };
    struct Divider {
        PaletteItem item;
        bool operator==(const Divider&) const = default;
    };
    struct Spacer {
        PaletteItem item;
        bool operator==(const Spacer&) const = default;
    };
    struct Trash {
        PaletteItem item;
        bool operator==(const Trash&) const = default;
    };
    struct Shortcut {
        PaletteItem item;
        bool operator==(const Shortcut&) const = default;
    };
    struct RunningApplication {
        RunningApplicationDescriptor application;
        std::optional<ResolvedItem> backingItem;
        bool operator==(const RunningApplication&) const = default;
    };
    struct SavedApplication {
        SavedApplicationDescriptor descriptor;
        bool operator==(const SavedApplication&) const = default;
    };
    using Content = std::variant<File, Divider, Spacer, Trash, Shortcut, RunningApplication, SavedApplication>;

    Content content;
    PalettePresentationItemID id = {};
    std::optional<std::int64_t> fixedApplicationPosition = std::nullopt;
    std::optional<std::string> applicationClaimKey = std::nullopt;

    // The pinned item behind the cell: a file cell's item, the item of a divider, spacer, Trash or
    // Shortcut cell, a running application's backing item; nothing for a saved application.
    std::optional<PaletteItem> paletteItem() const;
    bool isRunningOrSavedApplication() const;
    // A running application's bundle identifier, a saved application's; nothing for other cells.
    std::optional<std::string> applicationBundleIdentifier() const;
    // The explicit claim key, else the custom claim key of a custom application, else the bundle
    // identifier the cell carries.
    std::optional<std::string> effectiveApplicationClaimKey() const;

    std::optional<Url> applicationURL() const;
    std::optional<ApplicationGroupingIdentifier> applicationGroupingIdentifier() const;
    std::string defaultTitle() const;

    bool operator==(const PalettePresentationItem&) const = default;
};

} // namespace zelmar
