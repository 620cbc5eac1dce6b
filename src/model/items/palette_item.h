#pragma once

// PaletteItem: the stored description of one pinned palette item (an application, document,
// folder, volume, Shortcut, the Trash, a divider or a spacer): what must survive a restart. What
// is found out again on each run (availability, name, icon) lives with item resolution.
//
// Contracts:
// - `id` identifies the item in the whole system and never changes; a copy under another
//   identifier is another item. Equality compares every field in order.
// - `savedPosition` is never 0: the decoder, the makers and `replacingIdentifier` turn 0 into 1,
//   and writing stores 0 as 1. From 1 upwards it counts from the start of the item's section,
//   negative values from its end (-1 is the last).
// - Stored form: a dictionary keyed by field name. "id", "kind", "path" and "savedPosition" are
//   required and fail the item when missing or unreadable; every other field is read leniently
//   (a damaged value is logged on the storage logger and takes its default) and written only when
//   present, except the flags, the folder settings, the icon style and the migration sources,
//   which are always written.
// - The migration sources are read element by element: an element this version cannot read is
//   logged, skipped, and kept as stored in `unreadableMigrationSources`, so writing the item puts
//   it back where it was instead of losing it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/coding/retained_elements.h"
#include "foundation/shared_optional.h"
#include "foundation/url.h"
#include "foundation/uuid.h"
#include "model/items/application_customization_identity.h"
#include "model/items/folder_contents_settings.h"
#include "model/items/palette_item_kind.h"
#include "model/items/palette_spacer_kind.h"
#include "model/items/shortcut_reference.h"
#include "model/items/volume_reference.h"

namespace zelmar {

class SymbolicLinkReads;
class SymbolicLinkResolution;

struct PaletteItem {
    Uuid id;
    PaletteItemKind kind;
    // The target's file-system path; empty for items without a file.
    std::string path = {};
    // Items are copied into every model that shows them, and most of their optional parts are
    // rare or large: those are shared between copies (shared_optional.h). Bookmarks share their
    // bytes with the stored value they were read from.
    SharedOptional<Bytes> bookmark = std::nullopt;
    SharedOptional<ShortcutReference> shortcut = std::nullopt;
    SharedOptional<VolumeReference> volume = std::nullopt;
    FolderContentsSettings folderContentsSettings = {};
    std::optional<FolderContentsStyle> folderContentsStyle = std::nullopt;
    FolderIconStyle folderIconStyle = FolderIconStyle::automatic;
    // The flags sit together, where they fill what the style leaves of a word.
    bool hideWhenNotMounted = false;
    // The item came from a palette template and may still move into the importing user's home.
    bool allowsTemplateImportFallbacks = false;
    SharedOptional<ApplicationCustomizationIdentifier> applicationCustomizationIdentifier = std::nullopt;
    SharedOptional<ApplicationCustomizationFileIdentity> applicationCustomizationFileIdentity = std::nullopt;
    SharedOptional<ApplicationCustomizationSigningIdentity> applicationCustomizationSigningIdentity = std::nullopt;
    std::vector<ApplicationCustomizationMigrationSource> applicationCustomizationMigrationSources = {};
    SharedOptional<Bytes> aliasTargetBookmark = std::nullopt;
    std::int64_t savedPosition = 1;
    SharedOptional<std::string> aliasTargetRemountURLString = std::nullopt;
    // Stored migration sources this version could not read, written back unchanged.
    RetainedElements unreadableMigrationSources = {};

    // The position rule: 0 becomes 1, every other value stays.
    static constexpr std::int64_t normalizedSavedPosition(std::int64_t position) {
        return position == 0 ? 1 : position;
    }

    // False for dividers, spacers, the Trash and Shortcuts; true for every other kind, unknown ones
    // included.
    bool isFileSystemItem() const;

    // Makers. Every field not named takes its default, `savedPosition` 1 included.
    static PaletteItem makeBareItem(const Uuid& id, PaletteItemKind kind);
    static PaletteItem makeDivider(const Uuid& id);
    static PaletteItem makeTrash(const Uuid& id);
    static PaletteItem makeSpacer(PaletteSpacerKind spacerKind, const Uuid& id);
    static PaletteItem makeShortcut(const Uuid& id, ShortcutReference shortcut);
    // A copy of `source` with every field but `id`.
    static PaletteItem replacingIdentifier(const PaletteItem& source, const Uuid& id);

    // The identity under which an application item's customizations are kept: the stored one, else
    // the standardized path with symbolic links resolved through `reads`. Nothing for other kinds.
    std::optional<ApplicationCustomizationIdentifier>
    resolvedApplicationCustomizationIdentifier(const SymbolicLinkReads& reads) const;
    // The same with the links resolved through `links`, which a pass over many items shares.
    std::optional<ApplicationCustomizationIdentifier>
    resolvedApplicationCustomizationIdentifier(SymbolicLinkResolution& links) const;

    // Where the item's path lies when another user's home folder ("/Users/<name>/…", not
    // "/Users/Shared", no "..") is replaced by `homeFolder`. Nothing for paths outside a home
    // folder; nothing with one error line when there is no home folder to move to.
    std::optional<Url> homeRelocatedURL(const std::optional<Url>& homeFolder) const;
    // A template item relocated into `homeFolder` where allowed ("folder" items, and "app" items in
    // a home's Applications folder, with fallbacks allowed), losing its bookmarks and remount
    // address; otherwise the item unchanged.
    PaletteItem applyingTemplateImportFallback(const std::optional<Url>& homeFolder) const;

    static PaletteItem decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const PaletteItem&) const = default;
};

} // namespace zelmar
