#pragma once

// FolderContentsItemLabel: one entry of the folder-contents popup as its row or grid cell draws
// it: its icon and its name, with the filter's matches in black on the find-highlight colour, on
// the accent colour while selected. A label without an entry is the "Open in Finder" row's: a
// fixed symbol in the icon grid, no icon in the list.
//
// - The icon is loaded through the folder-contents icon cache while the label is shown: one task
//   per icon load request (the artwork and the cache's generation), restarted when the request
//   changes and cancelled when the label disappears, which also drops the loaded icon. A result
//   that arrives for a request no longer current, or after cancellation, is dropped.
// - Drawing never waits: it shows the cache's memory image for the request, else the loaded icon
//   (a folder's only while it was loaded under the cache's current `neverShowFullFolder`), else
//   the cache's placeholder for the entry's kind.
// - A match range that does not fit the name is logged ("Could not highlight a folder contents
//   match in %{public}s") and skipped.
// - `onChange` is called when a loaded icon arrives. Main thread only; the label's tasks die with it.

#include "palette/coordination/views/folder_contents/folder_contents_icon_load_request.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/image/image.h"
#include "foundation/text/substring_search.h"

#include <QPainter>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::views {

class FolderContentsItemLabel {
public:
    struct Inputs {
        std::string name;
        std::optional<FolderContentsEntry> entry;
        std::optional<Url> resourceAccessURL;
        FolderContentsStyle style = FolderContentsStyle::list;
        bool isSelected = false;
        bool loadsIcon = true;
        std::vector<TextRange> highlightRanges;
    };
    struct LoadedIcon {
        FolderContentsIconCache::Request request;
        bool neverShowFullFolder = false;
        Image image;
    };

    // The icon grid's cell: 3 points around a 64-point icon, 2 points, two lines of names.
    static constexpr double kNameHeight = 32;
    static constexpr double kCellHeight = 3 + 64 + 2 + kNameHeight + 3;
    static constexpr double kListHeight = 28;

    // Without a cache the label shows no icons.
    FolderContentsItemLabel(Executor& mainExecutor, std::shared_ptr<FolderContentsIconCache> iconCache,
                            std::function<void()> onChange);
    ~FolderContentsItemLabel();
    FolderContentsItemLabel(const FolderContentsItemLabel&) = delete;
    FolderContentsItemLabel& operator=(const FolderContentsItemLabel&) = delete;

    const Inputs& inputs() const { return inputs_; }
    // New inputs and display scale; a changed request loads again while the label is shown.
    void update(Inputs inputs, double displayScale);
    void appear();
    void disappear();
    bool isShown() const { return isShown_; }

    // The current request (none without icons or an entry), read with the cache's generation now.
    std::optional<FolderContentsIconLoadRequest> iconLoadRequest() const;
    const std::optional<LoadedIcon>& loadedIcon() const { return loadedIcon_; }
    // The image drawing shows now; none draws a clear square.
    std::optional<Image> displayedIcon() const;

    // Drawn into `view`, whose level gives the accent colour of the selection.
    void paint(QPainter& painter, const QRectF& frame, const QWidget& view) const;

private:
    void restartLoading();
    static Task<void> load(FolderContentsItemLabel* label, FolderContentsIconLoadRequest request, bool neverShowFull);
    void paintIcon(QPainter& painter, const QRectF& frame) const;
    void paintName(QPainter& painter, const QRectF& frame, bool twoLines) const;

    Executor& mainExecutor_;
    std::shared_ptr<FolderContentsIconCache> iconCache_;
    std::function<void()> onChange_;
    Inputs inputs_;
    double displayScale_ = 1;
    bool isShown_ = false;
    std::optional<LoadedIcon> loadedIcon_;
    std::optional<FolderContentsIconLoadRequest> loadingRequest_;
    std::optional<TaskHandle<void>> loading_;
};

} // namespace zelmar::views
