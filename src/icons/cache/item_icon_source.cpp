/*
 * Maps a cell's content to what its icon is read from. Cells backed by a palette item are decided
 * by that item's kind, and the other application cells by their bundle location. The choice is
 * made from the arguments alone, without touching the disk, so a bundle location is passed on even
 * when nothing can be read there.
 */
#include "icons/cache/item_icon_source.h"

namespace zelmar {
namespace {

ItemIconSource applicationSource(const std::optional<Url>& bundleURL) {
    if (bundleURL) {
        return ApplicationIconSource{*bundleURL};
    }
    return ItemArtwork::application;
}

// The item pointer is dereferenced unchecked, so it must not be null. Kinds other than app, folder
// and volume end as the file artwork.
ItemIconSource resolvedItemSource(const ResolvedItem& resolved) {
    const PaletteItemKind& kind = resolved.item->kind;
    if (kind == PaletteItemKind::app) {
        return applicationSource(resolved.url);
    }
    if (kind == PaletteItemKind::folder) {
        return ItemArtwork::folder;
    }
    if (kind == PaletteItemKind::volume) {
        return ItemArtwork::volume;
    }
    return ItemArtwork::file;
}

} // namespace

std::string artworkFileName(ItemArtwork artwork) {
    switch (artwork) {
    case ItemArtwork::folder:
        return "folder.png";
    case ItemArtwork::file:
        return "file.png";
    case ItemArtwork::volume:
        return "volume.png";
    case ItemArtwork::trashEmpty:
        return "trash-empty.png";
    case ItemArtwork::trashFull:
        return "trash-full.png";
    case ItemArtwork::shortcut:
        return "shortcut.png";
    // Leaves the switch so that the generic name after it also serves as the return for a value
    // outside the enumeration.
    case ItemArtwork::application:
        break;
    }
    return "application.png";
}

std::optional<ItemIconSource> itemIconSource(const PalettePresentationItem& cell, bool trashIsFull) {
    using Cell = PalettePresentationItem;
    return std::visit(
        [&](const auto& content) -> std::optional<ItemIconSource> {
            using Content = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<Content, Cell::File>) {
                return resolvedItemSource(content.resolved);
            } else if constexpr (std::is_same_v<Content, Cell::Divider> || std::is_same_v<Content, Cell::Spacer>) {
                return std::nullopt;
            } else if constexpr (std::is_same_v<Content, Cell::Trash>) {
                // The only place where the Trash state counts; for other cells the flag changes
                // nothing.
                return trashIsFull ? ItemArtwork::trashFull : ItemArtwork::trashEmpty;
            } else if constexpr (std::is_same_v<Content, Cell::Shortcut>) {
                return ItemArtwork::shortcut;
            } else if constexpr (std::is_same_v<Content, Cell::RunningApplication>) {
                // The backing item wins over the running process: if both have a location, the
                // item's is used, and a backing app item without one gets the generic artwork even
                // when the process has a bundle.
                if (content.backingItem) {
                    return resolvedItemSource(*content.backingItem);
                }
                return applicationSource(content.application->bundleURL);
            } else if constexpr (std::is_same_v<Content, Cell::SavedApplication>) {
                return applicationSource(content.descriptor.bundleURL);
            } else if constexpr (std::is_same_v<Content, Cell::Handoff>) {
                return applicationSource(content.descriptor.applicationBundleURL);
            } else {
                // Takes whatever content has no branch above, so a new alternative must either get
                // its own branch or carry this same descriptor field to compile.
                return applicationSource(content.descriptor.applicationBundleURL);
            }
        },
        cell.content.value());
}

} // namespace zelmar
