#pragma once

// PalettePresentationItem: one displayed cell of a palette and what it shows: a pinned item's
// resolution, a divider, spacer, Trash or Shortcut item, a running application (with the pinned
// item that backs it, if any) or an application kept after it quit.
//
// For application cells it tells the bundle location (`applicationURL`), the identity under which
// the palette keeps fixed positions and claims (`applicationGroupingIdentifier`) and the name the
// cell shows (`defaultTitle`).

#include <optional>
#include <string>
#include <variant>

#include "foundation/url.h"
#include "model/items/palette_item.h"
#include "model/items/resolved_item.h"
#include "model/palettes/application_grouping_identifier.h"
#include "model/palettes/running_application_descriptor.h"
#include "model/palettes/saved_application_descriptor.h"

namespace zelmar {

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

    std::optional<Url> applicationURL() const;
    std::optional<ApplicationGroupingIdentifier> applicationGroupingIdentifier() const;
    std::string defaultTitle() const;

    bool operator==(const PalettePresentationItem&) const = default;
};

} // namespace zelmar
