/*
 * Answers rendering queries from the states and failures its owner fills in, and logs render
 * requests while the lifecycle is active. Queries read the maps whether started or not; the
 * lifecycle gates the logging alone. A request changes no state and calls no callback, so a state
 * moves on only when the owner writes it.
 */
#pragma once

// A stand-in for the Icon Composer icons: it counts the refreshes the application controller asks
// for.
// Main thread only.

#include "app/core/stand_ins/lifecycle.h"
#include "app/core/stand_ins/presentation.h"

#include "model/customization/item_customization.h"

#include "foundation/image/image.h"
#include "foundation/observation/observed.h"
#include "foundation/url.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelmar::app::stand_in {

// The renderings of Icon Composer documents, by asset; Icon Composer's tool is never found here.
class IconComposerCustomIcons {
public:
    enum class AssetState { complete, fallback, failed, rendering };
    struct Rendering {
        enum class Kind { ready, failed, rendering };
        Kind kind = Kind::ready;
        std::string message;
    };

    std::function<void()> didChange;
    Lifecycle lifecycle;
    std::map<CustomIconAssetReference, AssetState> states;
    std::map<CustomIconAssetReference, std::string> failures;
    std::optional<Url> executable;
    std::vector<CustomIconAssetReference> renderRequests;

    void start() { lifecycle.start(); }
    void stop() { lifecycle.stop(); }
    bool isAvailable() const { return executable.has_value(); }
    // An asset without an entry counts as ready, just like complete and fallback. A failed asset
    // without a stored message still reports failed, with an empty text.
    Rendering currentRendering(const CustomIconAssetReference& reference) const {
        const auto state = states.find(reference);
        if (state == states.end() || state->second == AssetState::complete || state->second == AssetState::fallback) {
            return {};
        }
        if (state->second == AssetState::rendering) {
            return {Rendering::Kind::rendering, {}};
        }
        const auto failure = failures.find(reference);
        return {Rendering::Kind::failed, failure == failures.end() ? std::string() : failure->second};
    }
    // A request made before start or after the matching stop is dropped. Repeats are kept: asking
    // twice for one asset leaves two entries.
    void render(const CustomIconAssetReference& reference) {
        if (lifecycle.isActive()) {
            renderRequests.push_back(reference);
        }
    }
};

} // namespace zelmar::app::stand_in
