#pragma once

// FolderIconRendering: draws the artwork of one folder icon request at a pixel size from the
// folder's snapshot, asynchronously. The completion runs once on the main executor with the icon or
// none; cancelling a request never suppresses it (it then brings none unless the artwork was
// finished). `appearanceDidChange` is called with folder paths whose artwork must be drawn again
// for a reason their state does not show. Main thread only.
//
// ZelmarVekObservedFolderIconRenderer: the renderer of palette folders. A plain folder without a
// pasted custom image is drawn by the system's icon frameworks (the loader): tinted with the item's
// custom label, else with the label its iCloud tags give it, else as the folder's own attributes say;
// empty or full as the item's style says, or in the automatic style as the folder shows an entry;
// with the folder's symbol or emoji when the style is forced. Everything else, an automatic style
// whose contents were never probed, and every failure of the frameworks go to the fallback renderer
// ("Native folder artwork is unavailable for %{public}s, requesting public artwork" for the
// latter). Without a fallback those complete with none. Cancelling before the frameworks answer
// completes with none and starts no fallback; cancelling after the hand-over cancels the fallback's
// request. A change of the tag colours reaches `appearanceDidChange` with the folders it recoloured.

#include "icons/sources/folders/folder_icon_providing.h"
#include "icons/sources/folders/folder_icon_type.h"
#include "icons/sources/folders/observation/folder_icon_state_reader.h"
#include "icons/sources/folders/rendering/zelmar_vek_icon_services_folder_icon_loader.h"
#include "icons/sources/tags/icloud_folder_labels.h"

#include "foundation/async/executors/executor.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace zelmar {

class FolderIconRenderingRequest {
public:
    virtual ~FolderIconRenderingRequest() = default;
    virtual void cancel() = 0;
};

class FolderIconRendering {
public:
    using Completion = std::function<void(std::optional<ProvidedFolderIcon>)>;

    virtual ~FolderIconRendering() = default;

    std::function<void(const std::set<std::string>&)> appearanceDidChange;

    virtual std::shared_ptr<FolderIconRenderingRequest> render(const FolderIconRequest& request,
                                                               const FolderIconSnapshot& snapshot,
                                                               std::int64_t pixelDimension, Completion completion) = 0;
    virtual void retainFolders(const std::set<std::string>& paths) = 0;
};

class ZelmarVekObservedFolderIconRenderer final
    : public FolderIconRendering,
      public std::enable_shared_from_this<ZelmarVekObservedFolderIconRenderer> {
public:
    class Request final : public FolderIconRenderingRequest {
    public:
        void cancel() override;
        std::shared_ptr<ZelmarVekFolderIconLoadingRequest> native;
        std::shared_ptr<FolderIconRenderingRequest> fallback;
        bool canceled = false;
    };

    // The executor outlives the renderer's requests. Without iCloud labels, tags colour nothing;
    // without a loader, every folder goes to the fallback.
    static std::shared_ptr<ZelmarVekObservedFolderIconRenderer>
    create(std::shared_ptr<ZelmarVekIconServicesFolderIconLoader> loader,
           std::shared_ptr<ZelmarVekICloudFolderLabels> iCloudLabels, std::shared_ptr<FolderIconRendering> fallback,
           Executor& main);

    std::shared_ptr<FolderIconRenderingRequest> render(const FolderIconRequest& request,
                                                       const FolderIconSnapshot& snapshot, std::int64_t pixelDimension,
                                                       Completion completion) override;
    void retainFolders(const std::set<std::string>& paths) override;

private:
    ZelmarVekObservedFolderIconRenderer(std::shared_ptr<ZelmarVekIconServicesFolderIconLoader> loader,
                                        std::shared_ptr<ZelmarVekICloudFolderLabels> iCloudLabels,
                                        std::shared_ptr<FolderIconRendering> fallback, Executor& main)
        : loader_(std::move(loader)), iCloudLabels_(std::move(iCloudLabels)), fallback_(std::move(fallback)),
          main_(main) {}
    std::shared_ptr<FolderIconRenderingRequest> renderFallback(const FolderIconRequest& request,
                                                               const FolderIconSnapshot& snapshot,
                                                               std::int64_t pixelDimension, Completion completion);

    std::shared_ptr<ZelmarVekIconServicesFolderIconLoader> loader_;
    std::shared_ptr<ZelmarVekICloudFolderLabels> iCloudLabels_;
    std::shared_ptr<FolderIconRendering> fallback_;
    Executor& main_;
};

} // namespace zelmar
