#pragma once

// QuickLookFolderIconRenderer: folder icons drawn by QuickLook, the renderer folders fall back to
// where their own artwork cannot be drawn. It draws the item as the system shows it; a plain folder
// (without a pasted image) asked for in the empty or full style is drawn from a template folder
// (folder_icon_template.h) that has that contents state, the folder's label, symbol and emoji,
// prepared on the templates' queue (without their files, attributes or queue the folder itself is
// drawn). A palette's custom label is then painted over a plain folder's
// artwork, unless the folder shows a pasted image or an emoji.
//
// Every failure completes with none: a template that cannot be prepared (logged by the template),
// a thumbnail QuickLook could not make ("Could not generate folder icon for %{public}s:
// %{public}s"; its request-cancelled error is not logged), a label that cannot be painted ("Could
// not apply palette folder label to %{public}s"). Cancelling cancels the QuickLook request or,
// while the template is prepared, keeps it from being issued; artwork QuickLook had already
// finished is still delivered. `render`, `cancel` and the completions run on the main executor;
// QuickLook's own thread only hands the bitmap over. `appearanceDidChange` is never called.

#include "icons/sources/folders/rendering/folder_icon_rendering.h"
#include "icons/sources/folders/rendering/folder_icon_template.h"

#include "platform/system/quick_look.h"

#include <memory>

namespace zelmar {

class QuickLookFolderIconRenderer final : public FolderIconRendering {
public:
    struct Services {
        std::shared_ptr<platform::QuickLook> quickLook;
        FolderIconTemplate::Services templates;
        Executor* main = nullptr;
    };

    explicit QuickLookFolderIconRenderer(Services services) : services_(std::move(services)) {}

    std::shared_ptr<FolderIconRenderingRequest> render(const FolderIconRequest& request,
                                                       const FolderIconSnapshot& snapshot, std::int64_t pixelDimension,
                                                       Completion completion) override;
    void retainFolders(const std::set<std::string>&) override {}

private:
    Services services_;
};

} // namespace zelmar
