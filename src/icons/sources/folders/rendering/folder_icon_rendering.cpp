#include "icons/sources/folders/rendering/folder_icon_rendering.h"

#include "icons/sources/drawing/icon_drawing.h"

#include "foundation/async/cancellation_flag.h"

namespace zelmar {

namespace {

class CancellableRender final : public FolderIconRenderingRequest {
public:
    void cancel() override { flag_.cancel(); }
    bool isCancelled() const { return flag_.isCancelled(); }

private:
    CancellationFlag flag_;
};

} // namespace

std::shared_ptr<FolderIconRenderingRequest>
ZelmarVekObservedFolderIconRenderer::render(const FolderIconRequest& request, const FolderIconSnapshot& snapshot,
                                            std::int64_t pixelDimension, Completion completion) {
    auto token = std::make_shared<CancellableRender>();
    const FolderIconMetadata metadata = snapshot.metadata.applyingCustomLabel(request.customLabel);
    const bool drawsArtwork = metadata.isPlainFolder() && !metadata.hasCustomIconImage();
    const std::optional<Color> tint = drawsArtwork ? metadata.effectiveLabelColor() : std::nullopt;
    workQueue_.post([token, artwork = drawsArtwork ? std::optional(folderArtwork_()) : std::nullopt, drawsArtwork, tint,
                     pixelDimension, &main = main_, completion = std::move(completion)]() mutable {
        std::optional<ProvidedFolderIcon> icon;
        if (drawsArtwork && !token->isCancelled()) {
            std::optional<Image> image = tint ? recolorFolderArtwork(*artwork, *tint, pixelDimension) : artwork;
            if (image) {
                icon = ProvidedFolderIcon{std::move(*image), false};
            }
        }
        main.post([token, icon = std::move(icon), completion = std::move(completion)]() mutable {
            completion(token->isCancelled() ? std::nullopt : std::move(icon));
        });
    });
    return token;
}

} // namespace zelmar
