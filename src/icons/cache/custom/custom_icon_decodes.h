#pragma once

// CustomIconDecodes: the decodes of custom icon asset files, run on the work queue and handed back
// to the main thread. Asset files come from outside, so they are read and decoded where a damaged,
// slow or hostile file cannot stall drawing; the loader bounds what each costs. Main thread only,
// apart from the decode itself.
//
// - `start` begins one decode per file and pixel size (a second request for the same one joins
//   it) and answers at once; `isDecoding` tells whether one for the asset is under way.
// - The finished decode's answer (an image, or nothing when the file cannot be decoded) reaches
//   its `finish` on the main thread, unless the decode was cancelled before: `cancelAll` and
//   destruction drop every decode under way, whose answers then go nowhere.

#include "icons/sources/custom/custom_icon_image_loader.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "model/customization/item_customization.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zelmar {

class CustomIconDecodes : public std::enable_shared_from_this<CustomIconDecodes> {
public:
    enum class Kind {
        // The asset's image, at most `pixels` a side (PNG assets and rendered icon documents).
        wholeImage,
        // The representation an icon family needs for `pixels` (icns assets).
        representation,
    };
    using Finish = std::function<void(std::optional<Image>)>;

    // `work` is where files are read and decoded; both executors outlive the decodes.
    static std::shared_ptr<CustomIconDecodes> create(std::shared_ptr<const CustomIconImageLoader> loader,
                                                     Executor& main, Executor& work);
    ~CustomIconDecodes();
    CustomIconDecodes(const CustomIconDecodes&) = delete;
    CustomIconDecodes& operator=(const CustomIconDecodes&) = delete;

    void start(const CustomIconAssetReference& reference, const Url& file, Kind kind, int pixels, Finish finish);
    bool isDecoding(const CustomIconAssetReference& reference) const;
    void cancelAll();

private:
    struct Pending {
        CustomIconAssetReference reference;
        TaskHandle<void> task;
    };

    CustomIconDecodes(std::shared_ptr<const CustomIconImageLoader> loader, Executor& main, Executor& work)
        : loader_(std::move(loader)), main_(main), work_(work) {}

    static Task<void> run(std::weak_ptr<CustomIconDecodes> weak, std::shared_ptr<const CustomIconImageLoader> loader,
                          Executor* work, Url file, Kind kind, int pixels, std::string key, Finish finish);
    static Task<std::optional<Image>> decodeOnWorker(std::shared_ptr<const CustomIconImageLoader> loader,
                                                     Executor* work, Url file, Kind kind, int pixels);

    std::shared_ptr<const CustomIconImageLoader> loader_;
    Executor& main_;
    Executor& work_;
    std::map<std::string, Pending> pending_;
};

} // namespace zelmar
