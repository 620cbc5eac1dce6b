#pragma once

// ApplicationIconInspector: whether the system shows an application's icon on its light gray
// rounded-square plate although the application's own artwork has another shape, and where that
// own artwork is, so that the item can offer to show it instead (a squircle jailbreak candidate).
//
// - `squircleJailbreakCandidate` compares the icon the system gave with an analysis of the
//   application's own icon file (its opaque silhouette at 128 pixels and whether it shows the plate
//   itself): a candidate only when the current icon shows the plate, the own artwork does not, and
//   their silhouettes differ by more than 1 % of their union. Never fails; inspection failures are
//   logged and count as none.
// - Analyses, negative ones included, are kept per bundle path, at most 128, the least recently
//   used leaving first. Each invalidation advances a generation, so that an analysis made before
//   it is never stored after it. A bundle with a custom icon of its own never has a candidate.
// - `findOriginalIconURL` looks for the own icon file by the bundle's icon names, then fallback
//   names that no document or URL type uses for its icon, then a resources folder holding exactly
//   one other ".icns" file. Every file found must lie inside the bundle once links are resolved.
// - `loadOriginalIcon` reads the candidate's icon file (searching the bundle again when it went),
//   and fails with its own case when the bundle has since received a custom icon.
// Safe from any thread: the cache has its own lock, held only to look up and store; the file work
// runs without it.

#include "icons/sources/folders/metadata/folder_icon_metadata.h"

#include "foundation/image/image.h"
#include "foundation/url.h"
#include "model/customization/squircle_jailbreak_candidate.h"
#include "platform/files/bundles.h"
#include "platform/files/file_system.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelmar {

enum class SquircleJailbreakError { iconNotFound, customIconPresent };

inline constexpr std::string_view kSquircleJailbreakErrorDomain = "ZelmarVek.SquircleJailbreakError";

Error toError(SquircleJailbreakError error);
std::optional<SquircleJailbreakError> squircleJailbreakError(const Error& error);

class ApplicationIconInspector {
public:
    static constexpr std::size_t kSourceLimit = 128;
    static constexpr int kAnalysisPixels = 128;

    struct Source {
        Url iconURL;
        std::vector<bool> silhouette;
        bool hasGrayBackground = false;
    };

    // Without files and bundles nothing is ever found.
    struct Services {
        std::shared_ptr<const platform::FileSystem> files;
        std::shared_ptr<const platform::Bundles> bundles;
        // The image of an icon file, or nothing when it does not read as one.
        std::function<std::optional<Image>(const std::string& path)> loadImage;
        // Whether the bundle carries a custom icon of its own.
        std::function<Expected<bool, Error>(const Url& bundleURL)> hasCustomIcon;
        // Replaces the own icon file search of the analyses (not of `loadOriginalIcon`).
        std::function<Expected<std::optional<Url>, Error>(const Url& bundleURL)> findIcon;
    };

    explicit ApplicationIconInspector(Services services = {});

    std::optional<SquircleJailbreakCandidate> squircleJailbreakCandidate(const Url& bundleURL,
                                                                         const Image& currentIcon);
    Expected<Image, Error> loadOriginalIcon(const SquircleJailbreakCandidate& candidate) const;
    // The file `loadOriginalIcon` reads, checked to read as an image.
    Expected<Url, Error> originalIconFile(const SquircleJailbreakCandidate& candidate) const;

    void invalidateAll();
    void invalidate(const std::set<std::string>& paths);
    std::uint64_t lookupGeneration() const;
    std::size_t sourceCount() const;

    static Expected<std::optional<Url>, Error>
    findOriginalIconURL(const Url& bundleURL, const platform::FileSystem& files, const platform::Bundles& bundles);
    static bool isContained(const Url& url, const Url& bundleURL, const platform::FileSystem& files);
    // The opaque mask of a 128-pixel rendering; nothing for any other.
    static std::optional<std::vector<bool>> makeSilhouette(const ImageRepresentation& rendering);
    static bool detectGrayBackground(const ImageRepresentation& rendering);
    static bool silhouettesDiffer(const std::vector<bool>& own, const std::vector<bool>& current);

private:
    struct CachedSource {
        std::optional<Source> source;
        std::uint64_t lastAccess = 0;
    };

    std::optional<Source> lookUpSource(const Url& bundleURL);
    Expected<std::optional<Source>, Error> inspectSource(const Url& bundleURL,
                                                         const std::optional<Source>& cached) const;
    Expected<std::pair<Url, Image>, Error> originalIcon(const SquircleJailbreakCandidate& candidate) const;

    Services services_;
    mutable std::mutex mutex_;
    std::map<std::string, CachedSource> sources_;
    std::uint64_t accessSequence_ = 0;
    std::uint64_t generation_ = 0;
};

} // namespace zelmar
