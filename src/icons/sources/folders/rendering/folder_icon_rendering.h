#pragma once

// FolderIconRendering: draws the artwork of one folder icon request at a pixel size from the
// folder's snapshot, asynchronously. The completion runs once on the main executor with the icon or
// none; cancelling a request never suppresses it (it then brings none unless the artwork was
// finished). `appearanceDidChange` is called with folder paths whose artwork must be drawn again
// for a reason their state does not show. Main thread only.
//
// ZelmarVekObservedFolderIconRenderer: the renderer of palette folders on this system. Plain folders
// are drawn from the bundled folder artwork, tinted with the effective label (the item's custom
// label, else the label an iCloud folder's tags give it, else the Finder label read from the folder)
// on the work queue; artwork without a label is the bundled artwork itself. A special folder
// (Downloads, the home folder …, as the type resolver knows them) without a Finder symbol or emoji
// shows its kind's artwork, tinted like any other; a folder with a symbol shows the plain artwork. A folder looks full
// (a sheet showing above its front) when its style says so, or, in the automatic style, while it
// shows a visible entry; otherwise it looks empty. A change of the tag
// colours reaches `appearanceDidChange` with the folders it recoloured. A folder's Finder symbol is
// drawn onto its artwork, in the label's colour darkened (blue without a label), when the system
// can draw that symbol; a folder's emoji is drawn in the same place, in its own colours, over the
// tinted artwork, when the system can draw it (an emoji wins over a symbol, as the Finder shows). Files, applications,
// volumes and folders with a pasted custom image are handed to the fallback renderer (the request
// it answers is the one returned, and `retainFolders` reaches it too); without a fallback they get
// none, and their owner shows the system's icon for them. Artwork that cannot be drawn is handed
// over too ("Native folder artwork is unavailable for %{public}s, requesting public artwork"); a
// cancelled render is not, and cancelling a handed-over render cancels the fallback's.

#include "icons/sources/folders/folder_icon_providing.h"
#include "icons/sources/folders/folder_icon_type.h"
#include "icons/sources/folders/observation/folder_icon_state_reader.h"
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

class ZelmarVekObservedFolderIconRenderer final : public FolderIconRendering {
public:
    // `folderArtwork` answers the bundled folder artwork, empty or full, on the main thread. The executors
    // outlive the renderer's requests. Without iCloud labels, tags colour nothing.
    // The named system symbol drawn at a point size in one colour, on the main thread; nothing
    // when the system has no such symbol.
    using FolderArtwork = std::function<Image(FolderIconStyle look)>;
    using SymbolImage = std::function<std::optional<Image>(const std::string& name, double pointSize, Color color)>;
    // An emoji drawn to fill a square of a point size; nothing when the system cannot draw it. Safe
    // from any thread.
    using EmojiImage = std::function<std::optional<Image>(const std::string& emoji, double pointSize)>;

    static std::shared_ptr<ZelmarVekObservedFolderIconRenderer>
    create(FolderArtwork folderArtwork, FolderIconTypeResolver folderIconTypeResolver,
           std::shared_ptr<ZelmarVekICloudFolderLabels> iCloudLabels, SymbolImage symbolImage, EmojiImage emojiImage,
           Executor& workQueue, Executor& main, std::shared_ptr<FolderIconRendering> fallback = nullptr);

    std::shared_ptr<FolderIconRenderingRequest> render(const FolderIconRequest& request,
                                                       const FolderIconSnapshot& snapshot, std::int64_t pixelDimension,
                                                       Completion completion) override;
    void retainFolders(const std::set<std::string>& paths) override;

private:
    ZelmarVekObservedFolderIconRenderer(FolderArtwork folderArtwork, FolderIconTypeResolver folderIconTypeResolver,
                                        std::shared_ptr<ZelmarVekICloudFolderLabels> iCloudLabels,
                                        SymbolImage symbolImage, EmojiImage emojiImage, Executor& workQueue,
                                        Executor& main, std::shared_ptr<FolderIconRendering> fallback)
        : folderArtwork_(std::move(folderArtwork)), folderIconTypeResolver_(std::move(folderIconTypeResolver)),
          iCloudLabels_(std::move(iCloudLabels)), emojiImage_(std::move(emojiImage)),
          symbolImage_(std::move(symbolImage)), workQueue_(workQueue), main_(main), fallback_(std::move(fallback)) {}
    std::optional<Color> tint(const FolderIconRequest& request, const FolderIconSnapshot& snapshot);
    std::optional<Image> symbol(const std::optional<std::string>& name, std::int64_t pixels, Color color) const;

    FolderArtwork folderArtwork_;
    FolderIconTypeResolver folderIconTypeResolver_;
    std::shared_ptr<ZelmarVekICloudFolderLabels> iCloudLabels_;
    EmojiImage emojiImage_;
    SymbolImage symbolImage_;
    Executor& workQueue_;
    Executor& main_;
    std::shared_ptr<FolderIconRendering> fallback_;
};

} // namespace zelmar
