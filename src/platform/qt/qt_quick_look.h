#pragma once

// QtQuickLook: thumbnails on this system. A picture Qt's image readers can read (a regular file
// of at most kMaxQuickLookFileBytes, read through the file system given and so within its read
// deadline, at most kMaxThumbnailSourcePixels a side) is read reduced to
// fit the request's pixel size and centred in it, as an icon-mode thumbnail frames a picture; any
// other item shows the icon `itemIcon` answers for its path, drawn at that size. Work runs on the
// given executor, which is also where completions run; a request cancelled before its turn
// answers the request-cancelled error. Safe from any thread.

#include "platform/files/file_system.h"
#include "platform/system/quick_look.h"

#include "foundation/async/executors/executor.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zelmar::platform::qt {

// Pictures larger than this are shown by their item icon instead of being read.
inline constexpr std::size_t kMaxQuickLookFileBytes = 64 * 1024 * 1024;

class QtQuickLook final : public QuickLook {
public:
    // The icon of an item at a pixel size; nothing when there is none. Called on the work executor.
    using ItemIcon = std::function<std::optional<Image>(const std::string& path, int pixels)>;

    // The executor outlives every request.
    QtQuickLook(Executor& work, std::shared_ptr<const FileSystem> files, ItemIcon itemIcon)
        : work_(work), files_(std::move(files)), itemIcon_(std::move(itemIcon)) {}

    RequestID generateBestRepresentation(const ThumbnailRequest& request, ThumbnailCompletion completion) override;
    void cancel(RequestID request) override;

private:
    struct State {
        std::mutex mutex;
        RequestID nextID = 1;
        std::map<RequestID, bool> cancelled;
    };

    Executor& work_;
    std::shared_ptr<const FileSystem> files_;
    ItemIcon itemIcon_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The thumbnail of `path` at `pixels` a side, or the error QuickLook would answer.
Expected<ImageRepresentation, Error> quickLookThumbnail(const FileSystem& files, const std::string& path, int pixels,
                                                        const QtQuickLook::ItemIcon& itemIcon);

} // namespace zelmar::platform::qt
