#include "icons/sources/folders/rendering/folder_icon_rendering.h"

#include "icons/sources/drawing/icon_drawing.h"
#include "icons/sources/folders/folder_label_colors.h"

#include "foundation/async/cancellation_flag.h"
#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

class CancellableRender final : public FolderIconRenderingRequest {
public:
    void cancel() override {
        flag_.cancel();
        if (handedOver_) {
            handedOver_->cancel();
        }
    }
    bool isCancelled() const { return flag_.isCancelled(); }
    // The fallback's request, once the render was handed to it (main thread).
    void handOver(std::shared_ptr<FolderIconRenderingRequest> request) { handedOver_ = std::move(request); }

private:
    CancellationFlag flag_;
    std::shared_ptr<FolderIconRenderingRequest> handedOver_;
};

} // namespace

std::shared_ptr<ZelmarVekObservedFolderIconRenderer>
ZelmarVekObservedFolderIconRenderer::create(FolderArtwork folderArtwork, FolderIconTypeResolver folderIconTypeResolver,
                                            std::shared_ptr<ZelmarVekICloudFolderLabels> iCloudLabels,
                                            SymbolImage symbolImage, EmojiImage emojiImage, Executor& workQueue,
                                            Executor& main, std::shared_ptr<FolderIconRendering> fallback) {
    std::shared_ptr<ZelmarVekObservedFolderIconRenderer> renderer(new ZelmarVekObservedFolderIconRenderer(
        std::move(folderArtwork), std::move(folderIconTypeResolver), std::move(iCloudLabels), std::move(symbolImage),
        std::move(emojiImage), workQueue, main, std::move(fallback)));
    if (renderer->iCloudLabels_) {
        const std::weak_ptr<ZelmarVekObservedFolderIconRenderer> weak = renderer;
        renderer->iCloudLabels_->didChange = [weak](const std::set<std::string>& paths) {
            const std::shared_ptr<ZelmarVekObservedFolderIconRenderer> alive = weak.lock();
            if (alive && alive->appearanceDidChange) {
                alive->appearanceDidChange(paths);
            }
        };
    }
    return renderer;
}

void ZelmarVekObservedFolderIconRenderer::retainFolders(const std::set<std::string>& paths) {
    if (iCloudLabels_) {
        iCloudLabels_->retainFolders(paths);
    }
    if (fallback_) {
        fallback_->retainFolders(paths);
    }
}

std::optional<Color> ZelmarVekObservedFolderIconRenderer::tint(const FolderIconRequest& request,
                                                               const FolderIconSnapshot& snapshot) {
    if (iCloudLabels_) {
        (void)iCloudLabels_->applyLabel(snapshot.metadata, request.folderURL, snapshot.iCloudTags);
    }
    const std::optional<std::int64_t> tagged =
        iCloudLabels_ ? iCloudLabels_->labelNumberForFolder(request.folderURL) : std::nullopt;
    if (request.customLabel || !tagged) {
        return snapshot.metadata.applyingCustomLabel(request.customLabel).effectiveLabelColor();
    }
    const std::optional<FolderLabelColor> label = folderLabelForFinderNumber(*tagged);
    return label ? std::optional(finderLabelColor(*label)) : std::nullopt;
}

std::optional<Image> ZelmarVekObservedFolderIconRenderer::symbol(const std::optional<std::string>& name,
                                                                 std::int64_t pixels, Color color) const {
    if (!name || !symbolImage_) {
        return std::nullopt;
    }
    return symbolImage_(*name, folderSymbolPointSize(pixels), color);
}

std::shared_ptr<FolderIconRenderingRequest>
ZelmarVekObservedFolderIconRenderer::render(const FolderIconRequest& request, const FolderIconSnapshot& snapshot,
                                            std::int64_t pixelDimension, Completion completion) {
    const FolderIconMetadata metadata = snapshot.metadata.applyingCustomLabel(request.customLabel);
    const bool drawsArtwork = metadata.isPlainFolder() && !metadata.hasCustomIconImage();
    if (!drawsArtwork && fallback_) {
        return fallback_->render(request, snapshot, pixelDimension, std::move(completion));
    }
    auto token = std::make_shared<CancellableRender>();
    const std::optional<Color> tint = drawsArtwork ? this->tint(request, snapshot) : std::nullopt;
    std::optional<Image> symbol;
    std::optional<Image> glyph;
    FolderIconType type = FolderIconType::generic;
    if (drawsArtwork && metadata.emoji) {
        if (emojiImage_) {
            symbol = emojiImage_(*metadata.emoji, folderSymbolPointSize(pixelDimension));
        }
    } else if (drawsArtwork && metadata.symbolName) {
        symbol = this->symbol(metadata.symbolName, pixelDimension, folderSymbolColor(tint));
    } else if (drawsArtwork && !metadata.symbolName && !metadata.emoji && !request.isGeneric) {
        // The kind's glyph goes on before the tint, which then colours it with the folder.
        type = folderIconTypeResolver_.resolve(request);
        const std::optional<std::string_view> name = folderTypeGlyph(type);
        glyph = this->symbol(name ? std::optional<std::string>(*name) : std::nullopt, pixelDimension,
                             folderSymbolColor(std::nullopt));
    }
    const bool full = request.style == FolderIconStyle::full ||
                      (request.style == FolderIconStyle::automatic && snapshot.hasVisibleContents.value_or(false));
    const FolderIconStyle look = full ? FolderIconStyle::full : FolderIconStyle::empty;
    workQueue_.post([token, artwork = drawsArtwork ? std::optional(folderArtwork_(look)) : std::nullopt, drawsArtwork,
                     type, glyph = std::move(glyph), tint, symbol = std::move(symbol), pixelDimension, &main = main_,
                     completion = std::move(completion), fallback = drawsArtwork ? fallback_ : nullptr, request,
                     snapshot]() mutable {
        std::optional<ProvidedFolderIcon> icon;
        if (drawsArtwork && !token->isCancelled()) {
            const Image kind = folderArtworkForType(type, *artwork, glyph, pixelDimension);
            std::optional<Image> image = tint ? recolorFolderArtwork(kind, *tint, pixelDimension) : kind;
            if (image && symbol) {
                // A symbol that cannot be drawn leaves the artwork without it.
                if (std::optional<Image> composed = composeFolderSymbol(*image, *symbol, pixelDimension)) {
                    image = std::move(composed);
                }
            }
            if (image) {
                icon = ProvidedFolderIcon{std::move(*image), false};
            }
        }
        main.post([token, icon = std::move(icon), completion = std::move(completion), fallback = std::move(fallback),
                   request = std::move(request), snapshot = std::move(snapshot), pixelDimension]() mutable {
            if (token->isCancelled()) {
                completion(std::nullopt);
                return;
            }
            if (!icon && fallback) {
                Loggers::items.error("Native folder artwork is unavailable for %{public}s, requesting public artwork",
                                     request.path);
                token->handOver(fallback->render(request, snapshot, pixelDimension, std::move(completion)));
                return;
            }
            completion(std::move(icon));
        });
    });
    return token;
}

} // namespace zelmar
