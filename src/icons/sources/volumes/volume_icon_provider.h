#pragma once

// VolumeIconProvider: the custom icon of a mounted volume, its ".VolumeIcon.icns". Main thread
// only; nothing waits.
//
// - `iconForVolume` answers the image loaded so far and starts a load on the first lookup of a
//   path, or the first after `invalidateVolume`. When a load ends, `iconDidChange` is called with
//   the volume's path: a volume without the file then has no icon (nothing logged); an unreadable
//   or undecodable file is logged ("Could not load custom volume icon for %{public}s: %{public}s")
//   and keeps the earlier image. A cancelled load reports nothing.
// - `isIconSettledForVolume`: false only while the first load of a path runs.
// - `invalidateVolume` cancels the path's load and loads again at the next lookup, keeping the
//   image meanwhile; `retainVolumes` keeps only the given paths; `removeAllVolumes` keeps none.
// - The default loader reads the file on the work queue, refusing anything but a regular file of
//   at most kLargestVolumeIconFile bytes (volumes include removable and network media), and
//   decodes it there too, never on the main thread.

#include "icons/sources/folders/folder_icon_providing.h"

#include "foundation/async/cancellation_flag.h"
#include "foundation/async/executors/executor.h"
#include "platform/files/file_system.h"
#include "platform/system/image_codec.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace zelmar {

// Real volume icons are well below 2 MiB; 4 MiB keeps a hostile one from costing more.
inline constexpr std::size_t kLargestVolumeIconFile = 4 * 1024 * 1024;

// A started load; cancelling it keeps its completion from being called.
using VolumeIconLoad = CancellationFlag;

class VolumeIconProvider {
public:
    using Result = Expected<std::optional<Image>, Error>;
    // Starts loading the icon of a volume URL; the completion runs on the main executor, once, unless
    // the load was cancelled first.
    using LoadImage = std::function<std::shared_ptr<VolumeIconLoad>(const Url&, std::function<void(Result)>)>;

    explicit VolumeIconProvider(LoadImage loadImage) : loadImage_(std::move(loadImage)) {}
    ~VolumeIconProvider();
    VolumeIconProvider(const VolumeIconProvider&) = delete;
    VolumeIconProvider& operator=(const VolumeIconProvider&) = delete;

    // The default loader (above). The executors outlive every load.
    static LoadImage loadCustomVolumeIcon(std::shared_ptr<const platform::FileSystem> files,
                                          std::shared_ptr<const platform::ImageCodec> codec, Executor& workQueue,
                                          Executor& main);

    std::function<void(const std::string& path)> iconDidChange;

    std::optional<Image> iconForVolume(const Url& url, const FolderIconLease& access);
    bool isIconSettledForVolume(const Url& url) const;
    void invalidateVolume(const std::string& path);
    void retainVolumes(const std::set<std::string>& paths);
    void removeAllVolumes();

private:
    struct State {
        std::optional<Image> image;
        bool needsRefresh = true;
        std::shared_ptr<VolumeIconLoad> load;
        FolderIconLease access;
    };

    void didLoad(const std::string& path, const std::shared_ptr<VolumeIconLoad>& load, Result result);

    LoadImage loadImage_;
    std::map<std::string, State> states_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace zelmar
