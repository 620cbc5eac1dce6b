#include "icons/sources/folders/rendering/quick_look_folder_icon_renderer.h"

#include "icons/sources/drawing/icon_drawing.h"
#include "icons/sources/folders/folder_label_colors.h"
#include "icons/sources/folders/quick_look_thumbnails.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

// Main thread only, like the renderer.
class QuickLookRender final : public FolderIconRenderingRequest {
public:
    explicit QuickLookRender(std::shared_ptr<platform::QuickLook> quickLook) : quickLook_(std::move(quickLook)) {}

    void cancel() override {
        canceled_ = true;
        if (request_) {
            quickLook_->cancel(*request_);
        }
    }
    bool isCanceled() const { return canceled_; }
    void issued(platform::QuickLook::RequestID request) { request_ = request; }

private:
    std::shared_ptr<platform::QuickLook> quickLook_;
    std::optional<platform::QuickLook::RequestID> request_;
    bool canceled_ = false;
};

struct Drawing {
    FolderIconRequest request;
    FolderIconSnapshot snapshot;
    std::int64_t pixelDimension = 0;
    FolderIconRendering::Completion completion;
};

bool paintsPaletteLabel(const Drawing& drawing) {
    const FolderIconMetadata& metadata = drawing.snapshot.metadata;
    return metadata.isPlainFolder() && (!metadata.hasCustomIcon || metadata.symbolName) && !metadata.emoji &&
           drawing.request.customLabel;
}

void finish(const Drawing& drawing, std::optional<ImageRepresentation> bitmap, std::optional<Error> error) {
    if (!bitmap) {
        if (!(error && platform::isQuickLookCancellation(*error))) {
            Loggers::items.error("Could not generate folder icon for %{public}s: %{public}s", drawing.request.path,
                                 error ? error->debugDescription() : std::string("nil"));
        }
        drawing.completion(std::nullopt);
        return;
    }
    const double points = static_cast<double>(drawing.pixelDimension);
    Image image(Size{points, points}, {bitmap->withSize(Size{points, points})});
    if (paintsPaletteLabel(drawing)) {
        std::optional<Image> painted =
            recolorFolderArtwork(image, finderLabelColor(*drawing.request.customLabel), drawing.pixelDimension);
        if (!painted) {
            Loggers::items.error("Could not apply palette folder label to %{public}s", drawing.request.path);
            drawing.completion(std::nullopt);
            return;
        }
        image = std::move(*painted);
    }
    drawing.completion(ProvidedFolderIcon{std::move(image), false});
}

// `keepAlive` holds a template folder until QuickLook has answered for it.
void issue(const QuickLookFolderIconRenderer::Services& services, const std::shared_ptr<QuickLookRender>& render,
           const Url& url, std::shared_ptr<Drawing> drawing, std::shared_ptr<FolderIconTemplate> keepAlive) {
    Executor* main = services.main;
    const platform::QuickLook::RequestID id = services.quickLook->generateBestRepresentation(
        folderIconThumbnailRequest(url, drawing->pixelDimension),
        [main, drawing, keepAlive](std::optional<ImageRepresentation> bitmap, std::optional<Error> error) mutable {
            main->post([drawing, keepAlive, bitmap = std::move(bitmap), error = std::move(error)]() mutable {
                finish(*drawing, std::move(bitmap), std::move(error));
                keepAlive.reset();
            });
        });
    render->issued(id);
}

} // namespace

std::shared_ptr<FolderIconRenderingRequest> QuickLookFolderIconRenderer::render(const FolderIconRequest& request,
                                                                                const FolderIconSnapshot& snapshot,
                                                                                std::int64_t pixelDimension,
                                                                                Completion completion) {
    auto render = std::make_shared<QuickLookRender>(services_.quickLook);
    auto drawing = std::make_shared<Drawing>(
        Drawing{request, snapshot, std::max<std::int64_t>(pixelDimension, 1), std::move(completion)});
    const FolderIconMetadata& metadata = snapshot.metadata;
    const std::shared_ptr<Executor> templateQueue = services_.templates.queue.lock();
    const bool makesTemplates = services_.templates.files && services_.templates.attributes && templateQueue;
    const bool fromTemplate = makesTemplates && request.style != FolderIconStyle::automatic &&
                              metadata.isPlainFolder() && !metadata.hasCustomIconImage();
    if (!fromTemplate) {
        issue(services_, render, request.folderURL, std::move(drawing), nullptr);
        return render;
    }
    const bool full = request.style == FolderIconStyle::full;
    templateQueue->post([services = services_, render, drawing, full] {
        std::shared_ptr<FolderIconTemplate> folder =
            FolderIconTemplate::prepare(full, drawing->snapshot.metadata, services.templates);
        services.main->post([services, render, drawing, folder = std::move(folder)]() mutable {
            if (!folder || render->isCanceled()) {
                folder.reset();
                drawing->completion(std::nullopt);
                return;
            }
            const Url url = folder->url();
            issue(services, render, url, drawing, std::move(folder));
        });
    });
    return render;
}

} // namespace zelmar
