#pragma once

// The icon cache's records and cached values. Main-thread objects, released on the main thread.
//
// - IconRevision: an observable counter owned by a source or a presentation, shared by reference:
//   reading `value` registers the reader; `bump` adds one (wrapping) and notifies.
// - PresentationRecord: one presentation's text key (fixed), the dependencies its latest readiness
//   check recorded per appearance, and its revision.
// - CompletedPresentationIcon: an icon as a presentation shows it, with the signature it was
//   rendered for (none for a provisional image, which never counts as finished).
// - CachedSourceIcon: a source image of a path or of built-in artwork, with what its native lookup
//   was prepared for.
// - CachedVolumeIcon: the decoded saved icon of a volume item, valid while its data is the item's.
// - PreparedCustomIcon: a custom icon prepared for a source key; its revision and failed icns sizes
//   are updated in place as it is reused.
// - ApplicationIconRecord: an application's special-provider state and the native requests of the
//   cells drawn with its icon.
// Immutable values are built complete and never changed.

#include "icons/cache/identity/presentation_identity.h"
#include "icons/cache/records/icon_dependency.h"
#include "icons/sources/applications/application_icon_request.h"

#include "foundation/image/image.h"
#include "foundation/observation/observation_tracking.h"
#include "foundation/observation/observed.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>

namespace zelmar {

class IconRevision {
public:
    std::uint64_t value() const { return value_.get(); }
    // Not a read: a bump made while a view is tracked does not make the view depend on it.
    void bump() {
        withoutObservationTracking([this] { value_.setAlwaysNotify(value_.get() + 1); });
    }

private:
    Observed<std::uint64_t> value_{0};
};

struct PresentationRecord {
    std::string key;
    std::map<ItemCustomizationAppearance, std::unordered_set<IconDependency>> dependenciesByAppearance;
    std::shared_ptr<IconRevision> revision = std::make_shared<IconRevision>();

    std::unordered_set<IconDependency> allDependencies() const;
};

struct CompletedPresentationIcon {
    Image image;
    std::optional<PresentationRenderingSignature> signature;
};

struct CachedSourceIcon {
    Image image;
    std::optional<Image> preparedLargestImage;
    std::optional<std::int64_t> pixelDimension;
    std::optional<bool> prefersLargestRepresentation;
    std::optional<std::string> renderingKey;
    bool requiresDirectRendering = false;
};

struct CachedVolumeIcon {
    std::optional<Bytes> data;
    Image image;
};

struct PreparedCustomIcon {
    std::string sourceKey;
    mutable std::uint64_t revision = 0;
    Image image;
    std::optional<std::int64_t> pixelDimension;
    mutable std::set<std::int64_t> failedPixelDimensions;
};

struct ApplicationIconRecord {
    std::unordered_set<NativeIconRequest> sources;
    bool isPrepared = false;
    std::optional<ProvidedApplicationIcon> icon;
};

} // namespace zelmar
