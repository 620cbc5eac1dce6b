#pragma once

// PalettePresentationItem: one displayed cell of a palette and what it shows: a pinned item's
// resolution, a divider, spacer, Trash or Shortcut item, a running application (with the pinned
// item that backs it, if any), an application kept after it quit, the Handoff item or a window
// minimized into the palette.
//
// For application cells it tells the bundle location (`applicationURL`), the identity under which
// the palette keeps fixed positions and claims (`applicationGroupingIdentifier`) and the name the
// cell shows (`defaultTitle`).
//
// A cell is identified by its `id`: the pinned item it shows, else the application, window or
// Handoff item it stands for; identifiers are unique within one palette. Cells made for a fixed
// application position carry that position and their claim key.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include "foundation/shared_optional.h"
#include "foundation/shared_value.h"
#include "foundation/url.h"
#include "foundation/uuid.h"
#include "model/applications/application_grouping_identifier.h"
#include "model/applications/running_application_descriptor.h"
#include "model/applications/saved_application_descriptor.h"
#include "model/customization/item_customization.h"
#include "model/items/palette_item.h"
#include "model/items/resolved_item.h"
#include "model/items/symbolic_link_resolution.h"
#include "model/palettes/cells/handoff_activity_descriptor.h"
#include "model/palettes/cells/zelmar_vek_minimized_window_descriptor.h"

namespace zelmar {

// The identity of a displayed cell: a pinned item (also a running application shown in that item's
// cell), one running process, an application shown by its bundle identifier (lower-cased by the
// builders) or by its custom identifier, the Handoff cell, or one minimized window. Equal when the
// kinds and the payloads are equal (identities with all four fields, strings exactly); an
// application-bundle identifier never equals a custom-application one with the same text.
class PalettePresentationItemID {
public:
    enum class Kind { paletteItem, runningApplication, applicationBundle, customApplication, handoff, minimizedWindow };

    PalettePresentationItemID() = default;

    static PalettePresentationItemID paletteItem(const Uuid& id) { return PalettePresentationItemID(id); }
    static PalettePresentationItemID runningApplication(const RunningApplicationIdentity& identity) {
        return PalettePresentationItemID(SharedValue<RunningApplicationIdentity>(identity));
    }
    static PalettePresentationItemID applicationBundle(std::string bundleIdentifier) {
        return PalettePresentationItemID(ApplicationBundle{std::move(bundleIdentifier)});
    }
    static PalettePresentationItemID customApplication(std::string identifier) {
        return PalettePresentationItemID(CustomApplication{std::move(identifier)});
    }
    static PalettePresentationItemID handoff() { return PalettePresentationItemID(Handoff{}); }
    static PalettePresentationItemID minimizedWindow(const ZelmarVekMinimizedWindowID& window) {
        return PalettePresentationItemID(SharedValue<ZelmarVekMinimizedWindowID>(window));
    }

    Kind kind() const { return static_cast<Kind>(payload_.index()); }
    // The pinned item's identifier of a `paletteItem` identifier.
    std::optional<Uuid> paletteItemID() const;
    // The window of a `minimizedWindow` identifier.
    std::optional<ZelmarVekMinimizedWindowID> minimizedWindowID() const;
    // The identity of a `runningApplication` identifier; null otherwise.
    const RunningApplicationIdentity* runningApplicationIdentity() const;
    // The text of an `applicationBundle` or `customApplication` identifier; null otherwise.
    const std::string* applicationText() const;
    // The text form used in log lines.
    std::string description() const;
    std::size_t hash() const;

    bool operator==(const PalettePresentationItemID&) const = default;

private:
    struct ApplicationBundle {
        SharedValue<std::string> bundleIdentifier;
        bool operator==(const ApplicationBundle&) const = default;
    };
    struct CustomApplication {
        SharedValue<std::string> identifier;
        bool operator==(const CustomApplication&) const = default;
    };
    struct Handoff {
        bool operator==(const Handoff&) const = default;
    };
    // Identifiers are in every cell and every map of cells: the large identities and the texts are
    // shared, not held inline.
    using Payload = std::variant<Uuid, SharedValue<RunningApplicationIdentity>, ApplicationBundle, CustomApplication,
                                 Handoff, SharedValue<ZelmarVekMinimizedWindowID>>;

    template <typename T> explicit PalettePresentationItemID(T payload) : payload_(std::move(payload)) {}

    // Without a padded end of its own, so that a cell can use the bytes after the kind.
    [[no_unique_address]] Payload payload_ = Uuid();
};

struct PalettePresentationItem {
    struct File {
        ResolvedItem resolved;
        bool operator==(const File&) const = default;
    };
    struct Divider {
        SharedPaletteItem item;
        bool operator==(const Divider&) const = default;
    };
    struct Spacer {
        SharedPaletteItem item;
        bool operator==(const Spacer&) const = default;
    };
    struct Trash {
        SharedPaletteItem item;
        bool operator==(const Trash&) const = default;
    };
    struct Shortcut {
        SharedPaletteItem item;
        bool operator==(const Shortcut&) const = default;
    };
    // The descriptor is shared, not inline: it is the largest content and would set the size of all.
    struct RunningApplication {
        SharedValue<RunningApplicationDescriptor> application;
        SharedOptional<ResolvedItem> backingItem;
        bool operator==(const RunningApplication&) const = default;
    };
    struct SavedApplication {
        SavedApplicationDescriptor descriptor;
        bool operator==(const SavedApplication&) const = default;
    };
    struct Handoff {
        HandoffActivityDescriptor descriptor;
        bool operator==(const Handoff&) const = default;
    };
    struct MinimizedWindow {
        ZelmarVekMinimizedWindowDescriptor descriptor;
        bool operator==(const MinimizedWindow&) const = default;
    };
    using Content = std::variant<File, Divider, Spacer, Trash, Shortcut, RunningApplication, SavedApplication, Handoff,
                                 MinimizedWindow>;

    // Shared between copies of the cell: cell lists are copied on every recomputation and the
    // content (a resolution, an application) is most of a cell. `content.edit()` to change it.
    SharedValue<Content> content;
    // The flags below sit in the identifier's tail padding: cells are kept by the thousand.
    [[no_unique_address]] PalettePresentationItemID id = {};
    // Set by the palette model when it decorates the cell; the builders leave them false.
    bool hideAllFileNameExtensions = false;
    bool shortcutIsUnavailable = false;
    std::optional<std::int64_t> fixedApplicationPosition = std::nullopt;
    // Shared as the content is: only claimed and saved application cells have one.
    SharedOptional<std::string> applicationClaimKey = std::nullopt;
    // Set by the palette model when it decorates the cell; the builders leave them empty.
    // Shared as the content is: most cells have neither, and each is large.
    SharedOptional<ItemCustomizationTarget> customizationTarget = std::nullopt;
    SharedOptional<ItemCustomization> customization = std::nullopt;

    // The pinned item behind the cell: a file cell's item, the item of a divider, spacer, Trash or
    // Shortcut cell, a running application's backing item; nothing for saved applications, the
    // Handoff cell and minimized windows.
    std::optional<PaletteItem> paletteItem() const;
    bool hasPaletteItem() const { return pinnedItem() != nullptr; }
    // The same without a copy; null when the cell has no pinned item.
    const PaletteItem* pinnedItem() const;
    // A file cell's resolved item, a running application's backing item; null otherwise.
    const ResolvedItem* resolvedItem() const;
    bool isRunningOrSavedApplication() const;
    bool isRunningApplication() const { return std::holds_alternative<RunningApplication>(content.value()); }
    bool isSavedApplication() const { return std::holds_alternative<SavedApplication>(content.value()); }
    bool isHandoff() const { return std::holds_alternative<Handoff>(content.value()); }
    bool isMinimizedWindow() const { return std::holds_alternative<MinimizedWindow>(content.value()); }
    bool isDivider() const { return std::holds_alternative<Divider>(content.value()); }
    // A running application's bundle identifier, a saved application's; nothing for other cells.
    std::optional<std::string> applicationBundleIdentifier() const;
    // The explicit claim key, else the custom claim key of a custom application, else the bundle
    // identifier the cell carries.
    std::optional<std::string> effectiveApplicationClaimKey() const;

    std::optional<Url> applicationURL() const;
    // The custom-identifier state of the cell's application: an application item's or running
    // application's override (the backing item's first), the identifier of a saved application's
    // custom claim key; resolved without identifier for every other cell.
    ApplicationCustomizationOverride customApplicationIdentifier() const;
    // From the explicit claim key when there is one; else the custom identifier, else the
    // lower-cased bundle identifier the cell carries.
    std::optional<ApplicationGroupingIdentifier> applicationGroupingIdentifier() const;
    // A pinned item stands behind the cell, or it has a claim key and a settled identity.
    bool isPinnedOrClaimed() const;
    // The content's own name: a file's name (a volume's stored name), the divider, spacer, Trash or
    // Shortcut title, an application's name, a minimized window's "application — title".
    std::string defaultTitle() const;
    // `name` without the extension of `url`, when the cell hides extensions and the name shows it.
    std::string nameHidingExtension(const std::string& name, const std::optional<Url>& url) const;
    // A saved application; an unmounted volume that hides when not mounted.
    bool isDimmed() const;
    // The application's bundle identifier is the Finder's (letter case aside).
    bool isFinder() const;
    // The cell has a customization target, or will have one once its custom identifier is read.
    bool isCustomizable() const;
    // The default title; a Handoff cell adds the device it comes from (" from iPhone").
    std::string uncustomizedTitle() const;
    // The customization's name when it has one, else the uncustomized title; as shown
    // (displayedName), since every name label, measurement and title of the cell starts here.
    std::string displayTitle() const;
    // What the cell's customizations apply to in the palette `paletteID`: the custom application,
    // the application's identity, or the pinned item; nothing for dividers, spacers and windows.
    std::optional<ItemCustomizationTarget> makeCustomizationTarget(const Uuid& paletteID,
                                                                   const SymbolicLinkReads& reads) const;
    // The same with application paths' links resolved through `links`, which a pass shares.
    std::optional<ItemCustomizationTarget> makeCustomizationTarget(const Uuid& paletteID,
                                                                   SymbolicLinkResolution& links) const;
    // A copy marked unavailable exactly when it is a Shortcut without a reference or whose
    // reference is among `unavailableShortcutIDs`.
    PalettePresentationItem withShortcutAvailability(const std::set<std::string>& unavailableShortcutIDs) const;
    // One line describing the cell for logs.
    std::string diagnosticDescription() const;

    bool operator==(const PalettePresentationItem&) const = default;
};

} // namespace zelmar

template <> struct std::hash<zelmar::PalettePresentationItemID> {
    std::size_t operator()(const zelmar::PalettePresentationItemID& id) const noexcept { return id.hash(); }
};
