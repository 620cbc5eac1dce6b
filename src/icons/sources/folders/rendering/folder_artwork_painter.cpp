/*
 * Paints one folder icon from a drawing configuration and a set of injected image services. Gaps
 * in the configuration are first filled from the folder it names; then the base artwork is chosen,
 * tinted, and overlaid with an emoji or symbol. A failed tint gives no image at all, while a
 * failed overlay still gives the tinted folder.
 */
#include "icons/sources/folders/rendering/folder_artwork_painter.h"

#include "icons/sources/drawing/icon_drawing.h"
#include "icons/sources/folders/folder_icon_type.h"
#include "icons/sources/folders/folder_label_colors.h"
#include "icons/sources/folders/rendering/zelmar_vek_icon_services_folder_icon_loader.h"

#include <cmath>

namespace zelmar {

namespace {

// Searches labels 1 to 7 for the one whose IconServices number equals the tint. A missing tint, or
// a number that belongs to none of them, gives no colour.
std::optional<Color> tintColor(std::optional<std::int64_t> tint) {
    for (std::int64_t label = 1; tint && label <= 7; ++label) {
        if (iconServicesTintNumber(label) == tint) {
            return finderLabelColor(*folderLabelForFinderNumber(label));
        }
    }
    return std::nullopt;
}

// A configuration made from a folder: what it was not told comes from the folder itself.
platform::FolderArtworkDrawing withFolderAttributes(platform::FolderArtworkDrawing drawing,
                                                    const FolderArtworkPainterServices& services) {
    if (!drawing.folderURL) {
        return drawing;
    }
    if (services.metadata) {
        if (Expected<FolderIconMetadata, FolderIconMetadataError> read = services.metadata->read(*drawing.folderURL)) {
            // Symbol and emoji are taken as a pair: a configuration that names either one keeps it
            // alone, so the folder's emoji cannot displace a symbol that was asked for.
            if (!drawing.symbolName && !drawing.emoji) {
                drawing.symbolName = read->symbolName;
                drawing.emoji = read->emoji;
            }
            // Only an unset tint is filled in; a number that was given stays, even one that stands
            // for no label.
            if (!drawing.systemTintColor) {
                drawing.systemTintColor = iconServicesTintNumber(read->labelNumber);
            }
        }
    }
    if (!drawing.folderEmpty && services.hasVisibleContents) {
        if (const std::optional<bool> visible = services.hasVisibleContents(*drawing.folderURL)) {
            drawing.folderEmpty = !*visible;
        }
    }
    return drawing;
}

std::optional<Image> paint(const platform::FolderArtworkDrawing& asked, const FolderArtworkPainterServices& services) {
    const double side = asked.width * asked.scale;
    // Written as a negation so that a NaN size is rejected too. A width of 16 at scale 2 passes
    // with 32 pixels.
    if (!(side >= 1) || !services.folderArtwork) {
        return std::nullopt;
    }
    const auto pixels = static_cast<std::int64_t>(std::lround(side));
    const platform::FolderArtworkDrawing drawing = withFolderAttributes(asked, services);
    const FolderIconType type = fromRawValue<FolderIconType>(drawing.typeIdentifier).value_or(FolderIconType::generic);
    const std::optional<Color> tint = tintColor(drawing.systemTintColor);
    const double points = folderSymbolPointSize(pixels);
    std::optional<Image> symbol;
    std::optional<Image> glyph;
    // The kind's glyph is considered only when neither emoji nor symbol is named. If a named one
    // cannot be drawn, no glyph takes its place.
    if (drawing.emoji) {
        symbol = services.emojiImage ? services.emojiImage(*drawing.emoji, points) : std::nullopt;
    } else if (drawing.symbolName) {
        symbol = services.symbolImage ? services.symbolImage(*drawing.symbolName, points, folderSymbolColor(tint))
                                      : std::nullopt;
    } else if (const std::optional<std::string_view> name = folderTypeGlyph(type); name && services.symbolImage) {
        glyph = services.symbolImage(std::string(*name), points, folderSymbolColor(std::nullopt));
    }
    // An unset value differs from false, so unknown contents look empty.
    const FolderIconStyle look = drawing.folderEmpty == false ? FolderIconStyle::full : FolderIconStyle::empty;
    const Image kind = folderArtworkForType(type, services.folderArtwork(look), glyph, pixels);
    std::optional<Image> image = tint ? recolorFolderArtwork(kind, *tint, pixels) : kind;
    if (image && symbol) {
        if (std::optional<Image> composed = composeFolderSymbol(*image, *symbol, pixels)) {
            image = std::move(composed);
        }
    }
    return image;
}

} // namespace

FolderArtworkPainter folderArtworkPainter(FolderArtworkPainterServices services) {
    // The services sit behind a shared pointer, so copies of the returned function share one set.
    return [services = std::make_shared<const FolderArtworkPainterServices>(std::move(services))](
               const platform::FolderArtworkDrawing& drawing) { return paint(drawing, *services); };
}

} // namespace zelmar
