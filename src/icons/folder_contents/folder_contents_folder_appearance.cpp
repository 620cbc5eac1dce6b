/*
 * Works out how a folder looks (label, symbol or emoji, custom icon) and paints that look onto its
 * row icon. The overload taking a URL is the entry that joins the two halves: it returns at once
 * for an ordinary entry, uses a look already known, or else reads one, and then hands it to the
 * overload taking a path, which does the drawing. Reading goes from what the hints answer for free
 * to the reads only some folders need, leaving as soon as the rest could not change the drawing.
 * Nothing is kept between calls.
 */
#include "icons/folder_contents/folder_contents_folder_appearance.h"

#include "icons/sources/drawing/icon_drawing.h"
#include "icons/sources/folders/folder_label_colors.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

// Unless `force` is set, the result may leave `hasCustomIcon` unread for a folder with neither
// label nor decoration; the drawing returns such a folder's icon unchanged either way. A caller
// that needs the flag itself must force the read.
Expected<FolderContentsFolderAppearance, FolderIconMetadataError>
readFolderContentsFolderAppearance(const Url& url, const FolderContentsAppearanceHints& hints, bool force,
                                   const FolderIconMetadataReader& metadata) {
    if (!force && hints.labelNumber == std::optional<std::int64_t>(0) &&
        hints.mayHaveExtendedAttributes == std::optional(false)) {
        return FolderContentsFolderAppearance{};
    }
    const bool mayHaveAttributes = hints.mayHaveExtendedAttributes.value_or(true);
    // The Finder information carries both the label and the custom-icon flag; it is read once.
    std::optional<std::optional<FinderInfo>> info;
    const auto finderInfo = [&]() -> Expected<std::optional<FinderInfo>, FolderIconMetadataError> {
        if (!info) {
            Expected<std::optional<FinderInfo>, Error> read =
                mayHaveAttributes ? metadata.readFinderInfo(url) : std::optional<FinderInfo>();
            // A failure leaves `info` unset, so it is not remembered; both callers below return on
            // it.
            if (!read) {
                return unexpected(FolderIconMetadataError{read.error(), true});
            }
            info = *read;
        }
        return *info;
    };
    FolderContentsFolderAppearance appearance;
    if (hints.labelNumber) {
        appearance.labelNumber = *hints.labelNumber;
    } else {
        Expected<std::optional<FinderInfo>, FolderIconMetadataError> read = finderInfo();
        if (!read) {
            return unexpected(read.error());
        }
        appearance.labelNumber = *read ? (*read)->labelNumber : 0;
    }
    // Reached when the label is unknown but attributes are ruled out: `finderInfo` then answers
    // none without a read, the label becomes 0, and nothing is left to look for.
    if (!force && appearance.labelNumber == 0 && !mayHaveAttributes) {
        return appearance;
    }
    if (mayHaveAttributes) {
        Expected<std::optional<FinderFolderSymbol>, FolderIconMetadataError> symbol =
            metadata.readFinderFolderSymbol(url);
        if (!symbol) {
            return unexpected(symbol.error());
        }
        if (*symbol) {
            appearance.symbolName = (*symbol)->sym;
            appearance.emoji = (*symbol)->emoji;
        }
    }
    const bool decorated = appearance.symbolName || appearance.emoji;
    if (!force && appearance.labelNumber == 0 && !decorated) {
        return appearance;
    }
    // With a hinted label, say 3, this is the first read of the Finder information; with an
    // unknown label it reuses the one made above.
    Expected<std::optional<FinderInfo>, FolderIconMetadataError> flags = finderInfo();
    if (!flags) {
        return unexpected(flags.error());
    }
    appearance.hasCustomIcon = *flags && (*flags)->hasCustomIcon;
    // The resource fork matters only when a custom icon and a decoration compete. Without a fork
    // both stay set, and the drawing still leaves the icon alone because it tests `hasCustomIcon`
    // first.
    if (appearance.hasCustomIcon && decorated) {
        Expected<bool, FolderIconMetadataError> fork = metadata.hasCustomIconResourceFork(url);
        if (!fork) {
            return unexpected(fork.error());
        }
        if (*fork) {
            appearance.symbolName.reset();
            appearance.emoji.reset();
        }
    }
    return appearance;
}

Image decorateFolderContentsIcon(const Image& icon, const std::string& path, std::int64_t pixels,
                                 const FolderContentsFolderAppearance& appearance,
                                 const FolderContentsDecoration& decoration) {
    if (appearance.hasCustomIcon || appearance.emoji || (!appearance.symbolName && appearance.labelNumber == 0)) {
        return icon;
    }
    const std::optional<FolderLabelColor> label = folderLabelForFinderNumber(appearance.labelNumber);
    const std::optional<Color> tint = label ? std::optional(finderLabelColor(*label)) : std::nullopt;
    const bool withSymbol = appearance.symbolName && !decoration.labelOnly;
    Image result = icon;
    if (withSymbol) {
        if (!decoration.genericArtwork) {
            Loggers::items.error("No prepared generic folder artwork is available for %{public}s", path);
            return icon;
        }
        // The symbol goes on generic artwork, so from here `result` no longer shows the icon
        // passed in. The failures up to the tint therefore return `icon`, not `result`.
        result = *decoration.genericArtwork;
    }
    const bool labelled = appearance.labelNumber != 0;
    if (labelled) {
        if (!tint) {
            Loggers::items.error("Finder label %{public}ld has no color for folder contents icon at %{public}s",
                                 static_cast<long>(appearance.labelNumber), path);
            return icon;
        }
        std::optional<Image> tinted = recolorFolderArtwork(result, *tint, pixels);
        if (!tinted) {
            Loggers::items.error("Could not recolor folder contents icon for %{public}s at %{public}ld pixels", path,
                                 static_cast<long>(pixels));
            return icon;
        }
        result = std::move(*tinted);
    }
    // Also the way out for `labelOnly`: a symbol with label 0 passes the first test, skips both
    // steps and comes back as the icon given.
    if (!withSymbol) {
        return result;
    }
    const std::optional<Color> symbolColor = tint ? tint : decoration.defaultSymbolColor;
    if (!symbolColor) {
        Loggers::items.error("No resolved default color is available for Finder folder symbol %{public}s at %{public}s",
                             *appearance.symbolName, path);
        // A labelled folder keeps its tinted generic artwork, so the label still shows without the
        // symbol. Unlabelled, `result` is only bare generic artwork, and the given icon is the
        // better answer.
        return labelled ? result : icon;
    }
    // `symbolImage` may be unset, and calling an empty `std::function` throws. An unset function,
    // an absent symbol and a failed composition all end in the one failure branch below.
    std::optional<Image> symbol = decoration.symbolImage
                                      ? decoration.symbolImage(*appearance.symbolName, folderSymbolPointSize(pixels),
                                                               folderSymbolColor(*symbolColor))
                                      : std::nullopt;
    std::optional<Image> composed = symbol ? composeFolderSymbol(result, *symbol, pixels) : std::nullopt;
    if (!composed) {
        Loggers::items.error("Could not apply Finder folder symbol %{public}s to folder contents icon for %{public}s "
                             "at %{public}ld pixels",
                             *appearance.symbolName, path, static_cast<long>(pixels));
        return labelled ? result : icon;
    }
    return std::move(*composed);
}

Image decorateFolderContentsIcon(const Image& icon, const Url& url, std::int64_t pixels,
                                 const std::optional<FolderContentsIconMetadata>& metadata,
                                 const FolderContentsDecoration& decoration, const FolderIconMetadataReader& reader) {
    if (metadata && metadata->isOrdinary()) {
        return icon;
    }
    const std::string path = url.path();
    if (const FolderContentsFolderAppearance* known = metadata ? metadata->appearance() : nullptr) {
        return decorateFolderContentsIcon(icon, path, pixels, *known, decoration);
    }
    const FolderContentsAppearanceHints* hints = metadata ? metadata->hints() : nullptr;
    // Without hints, empty ones are passed and the read is forced, so label, symbol and
    // custom-icon flag are all looked up. With hints the early exits apply.
    Expected<FolderContentsFolderAppearance, FolderIconMetadataError> appearance = readFolderContentsFolderAppearance(
        url, hints ? *hints : FolderContentsAppearanceHints{}, hints == nullptr, reader);
    if (!appearance) {
        if (appearance.error().shouldLog) {
            Loggers::items.error("Could not read folder contents icon metadata for %{public}s: %{public}s", path,
                                 appearance.error().description());
        }
        return icon;
    }
    return decorateFolderContentsIcon(icon, path, pixels, *appearance, decoration);
}

} // namespace zelmar
