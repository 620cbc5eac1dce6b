#pragma once

// folderArtworkPainter: how the icon frameworks of this system draw folder artwork, from the bundled
// artwork (the icon theme's where the bundle has none) and the drawing helpers. Safe from any
// thread, as the frameworks call it on a thread of their own.
//
// - The artwork looks full (a sheet above its front) when the configuration says the folder is not
//   empty; otherwise, and when nobody said, it looks empty, except that a configuration made from a
//   folder takes the folder's own contents.
// - A special folder type shows its kind's glyph, drawn in the symbols' blue before the tint, so the
//   tint colours it with the folder; a folder with a symbol or an emoji shows the plain artwork.
// - The tint number is IconServices' (-1 for none); the artwork is tinted with that label's colour.
//   A configuration made from a folder takes the folder's own label, symbol and emoji for whatever it
//   was not told.
// - A Finder symbol is drawn in the label's colour darkened (blue without a label), an emoji in its
//   own colours; an emoji wins over a symbol. One that cannot be drawn leaves the artwork without it.
// - Nothing for a size below one pixel or artwork that cannot be drawn.

#include "icons/sources/folders/metadata/folder_icon_metadata.h"

#include "foundation/color/color.h"
#include "model/items/folder_contents_settings.h"
#include "platform/system/icon_services.h"

#include <functional>
#include <memory>

namespace zelmar {

struct FolderArtworkPainterServices {
    // The bundled folder artwork, empty or full.
    std::function<Image(FolderIconStyle look)> folderArtwork;
    // The named system symbol at a point size in one colour; nothing when the system has none.
    std::function<std::optional<Image>(const std::string& name, double pointSize, Color color)> symbolImage;
    // An emoji filling a square of a point size; nothing when it cannot be drawn.
    std::function<std::optional<Image>(const std::string& emoji, double pointSize)> emojiImage;
    // What a folder's own attributes say; none leaves configurations made from folders as told.
    std::shared_ptr<const FolderIconMetadataReader> metadata;
    // Whether a folder shows an entry; none when unknown.
    std::function<std::optional<bool>(const Url& folder)> hasVisibleContents;
};

using FolderArtworkPainter = std::function<std::optional<Image>(const platform::FolderArtworkDrawing&)>;

FolderArtworkPainter folderArtworkPainter(FolderArtworkPainterServices services);

} // namespace zelmar
