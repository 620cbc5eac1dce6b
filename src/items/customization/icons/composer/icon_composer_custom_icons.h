#pragma once

// IconComposerCustomIcons: the one place that knows, for every Icon Composer custom icon asset,
// whether usable renderings exist. It renders assets one at a time in the order asked (each render
// task waits for the one made before it), keeps a state per asset, hands out the PNG of the variant
// that matches the system's icon appearance, says when something changed (`didChange`), makes sure
// complete renderings exist before templates are exported, and forgets assets before the store
// deletes them.
//
// - A state is `complete` (the current set of this system version), `fallback` (an older or
//   portable set, shown while a current one is rendered or while the exporter is missing),
//   `failed` (a message to show) or `rendering`. States are not stored: at the next launch every
//   asset's set is looked up again.
// - Main thread only; the render tasks are main-thread tasks. `revision`, raised by every stop,
//   makes older tasks change nothing after their next suspension. Tasks hold the object weakly.
// - A discarded asset answers "This custom icon has been cleared." and is never rendered again.

#include "items/customization/icons/composer/icon_composer_support.h"
#include "items/customization/icons/composer/icon_composer_system_appearance.h"
#include "items/customization/icons/custom_icon_asset_store.h"
#include "model/customization/item_customization.h"

#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/observation/signal.h"
#include "foundation/url.h"
#include "foundation/uuid.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace zelmar {

class IconComposerCustomIcons : public std::enable_shared_from_this<IconComposerCustomIcons> {
public:
    using References = std::set<CustomIconAssetReference>;
    // Renders the document into the destination folder with the exporter.
    using Render = std::function<Task<Expected<void, Error>>(Url document, Url destination, Url executable)>;

    static constexpr std::string_view kCleared = "This custom icon has been cleared.";
    static constexpr std::string_view kNotRendered = "The configured .icon file could not be rendered. ";

    struct AssetState {
        enum class Kind { complete, fallback, failed, rendering };
        Kind kind = Kind::rendering;
        // Of `complete` and `fallback`.
        std::optional<Url> folder;
        std::string message;

        bool operator==(const AssetState&) const = default;
    };

    struct State {
        enum class Kind { ready, failed, rendering };
        Kind kind = Kind::rendering;
        // Of `ready`.
        std::optional<Url> file;
        std::string message;

        bool operator==(const State&) const = default;
    };

    struct Environment {
        MainExecutor* main = nullptr;
        // Outlives this object.
        CustomIconAssetStore* store = nullptr;
        std::shared_ptr<IconComposerSupport> support;
        std::shared_ptr<IconComposerSystemAppearance> appearance;
        int majorVersion = 0;
        Render render;
        std::shared_ptr<const platform::FileSystem> fileSystem;
    };

    static std::shared_ptr<IconComposerCustomIcons> create(Environment environment);
    ~IconComposerCustomIcons();

    // Emitted when what the custom icons show changed.
    Signal<>& didChange() { return didChange_; }

    // `cleanup` is the asset clean-up run at launch, which renderings and exports wait for.
    void start(std::optional<TaskHandle<void>> cleanup);
    void stop();
    State currentRendering(const CustomIconAssetReference& reference);
    void requestRendering(const CustomIconAssetReference& reference);
    void retryRendering(const CustomIconAssetReference& reference);
    // Succeeds once every Icon Composer asset among `references` has a complete set on disk;
    // fails with invalidRenderings otherwise, and throws CancellationError when cancelled.
    Task<Expected<void, Error>> prepareForTemplateExport(References references);
    // Discards every known asset that is no longer in use and waits for their tasks to end.
    Task<void> prepareForAssetCleanup(CustomIconAssetReference removed, References inUse);

    IconComposerSupport& support() const { return *environment_.support; }
    const std::map<CustomIconAssetReference, AssetState>& states() const { return states_; }
    bool isStarted() const { return isStarted_; }

private:
    Signal<> didChange_;
    explicit IconComposerCustomIcons(Environment environment) : environment_(std::move(environment)) {}

    static Task<void> renderTask(std::weak_ptr<IconComposerCustomIcons> weak, std::int64_t revision,
                                 std::optional<TaskHandle<void>> previous, CustomIconAssetReference reference);
    static Task<void> renderAsset(std::weak_ptr<IconComposerCustomIcons> weak, std::int64_t revision,
                                  CustomIconAssetReference reference);
    static Task<Expected<void, Error>> prepareExport(std::weak_ptr<IconComposerCustomIcons> weak,
                                                     References references);
    static Task<void> prepareCleanup(std::weak_ptr<IconComposerCustomIcons> weak, CustomIconAssetReference removed,
                                     References inUse);
    // Whether a task of `revision` may still act: the object lives, is started, the revision is
    // unchanged and the task is not cancelled.
    static std::shared_ptr<IconComposerCustomIcons> stillCurrent(const std::weak_ptr<IconComposerCustomIcons>& weak,
                                                                 std::int64_t revision);
    void installationDidChange();
    void changed() const;

    Environment environment_;
    std::map<CustomIconAssetReference, AssetState> states_;
    std::map<CustomIconAssetReference, TaskHandle<void>> tasks_;
    std::set<Uuid> discardedAssetIDs_;
    std::optional<TaskHandle<void>> lastTask_;
    std::optional<TaskHandle<void>> cleanup_;
    bool isStarted_ = false;
    std::int64_t revision_ = 0;
};

} // namespace zelmar
