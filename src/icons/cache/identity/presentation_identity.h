#pragma once

// The identities that decide when cells share icon work and when a finished icon may be shown again.
// Plain values, equal field by field.
//
// - PresentationIdentity: which presentation a cell belongs to: its identifier and, for a running
//   application, its process identity and launch ordinal, for the Handoff cell the offered
//   application. Cells of equal presentations share one record, revision, completed icon and
//   pending icon.
// - PresentationArtworkIdentity: what a cell's artwork is drawn from, for one appearance; its
//   `generation` is the cell's icon revision, so every revision makes earlier completed icons stale.
// - PresentationRenderingSignature: exactly how a completed icon was rendered; a completed icon is
//   reused unchanged only under an equal signature.

#include "icons/cache/native/native_icon_request.h"

#include "model/customization/item_customization.h"
#include "model/items/resolved_item.h"
#include "model/palettes/cells/palette_presentation_item.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace zelmar {

struct PresentationIdentity {
    PalettePresentationItemID itemID;
    std::optional<RunningApplicationIdentity> runningApplicationID;
    std::optional<std::uint64_t> launchOrdinal;
    std::optional<std::string> handoffApplication;

    static PresentationIdentity of(const PalettePresentationItem& cell);
    bool operator==(const PresentationIdentity&) const = default;
    std::size_t hash() const;
};

// A file artwork: equal when the icon source, the three kinds and the saved volume icon data are.
struct FileArtworkIdentity {
    ResolvedState::IconSource source;
    bool isApplication = false;
    bool isFolder = false;
    bool isVolume = false;
    // Its `iconData` is the saved volume icon; the reference is shared with the item, not copied.
    SharedOptional<VolumeReference> volume;

    bool operator==(const FileArtworkIdentity& other) const;
};

struct ShortcutArtworkIdentity {
    // Its `id` and `iconData` are the artwork; the reference is shared with the item.
    SharedOptional<ShortcutReference> shortcut;

    bool operator==(const ShortcutArtworkIdentity& other) const;
};

struct ApplicationArtwork {
    bool operator==(const ApplicationArtwork&) const = default;
};
struct DividerArtwork {
    bool operator==(const DividerArtwork&) const = default;
};
struct TrashArtwork {
    bool operator==(const TrashArtwork&) const = default;
};

using PresentationArtworkSource =
    std::variant<FileArtworkIdentity, ShortcutArtworkIdentity, ApplicationArtwork, DividerArtwork, TrashArtwork>;

struct PresentationArtworkIdentity {
    PresentationArtworkSource source;
    std::optional<NativeIconRequest> applicationSource;
    std::optional<CustomIconAssetReference> primaryCustomIcon;
    std::optional<CustomIconAssetReference> fallbackCustomIcon;
    std::optional<FolderLabelColor> customLabel;
    FolderIconStyle folderIconStyle = FolderIconStyle::automatic;
    bool usesSquircleScale = false;
    ItemCustomizationAppearance appearance = ItemCustomizationAppearance::all;
    std::uint64_t generation = 0;
    bool choosesLargestRepresentation = false;

    bool operator==(const PresentationArtworkIdentity&) const = default;
};

struct PresentationRenderingSignature {
    PresentationIdentity presentation;
    PresentationArtworkIdentity artwork;
    double dimension = 1;
    std::optional<double> preparationSize;
    bool usesFastRendering = false;

    bool operator==(const PresentationRenderingSignature&) const = default;
};

// The signature's dimension and preparation size for a size and an optional ceiling: the larger of
// 1 and the size; the largest of 1, the size and the ceiling, absent without a ceiling. Sizes are
// taken as `iconSide` takes them; a non-finite ceiling counts as none.
double signatureDimension(double size);
std::optional<double> signaturePreparationSize(double size, std::optional<double> ceiling);

} // namespace zelmar

template <> struct std::hash<zelmar::PresentationIdentity> {
    std::size_t operator()(const zelmar::PresentationIdentity& identity) const noexcept { return identity.hash(); }
};
