/*
 * Finds the icon file that an application bundle carries and judges whether the image now shown
 * for the application is a gray plate with a different outline. `squircleJailbreakCandidate`
 * compares the current image with a cached `Source` of the bundle's own icon, and `originalIcon`
 * later turns such a candidate back into an image. The cache is shared under `mutex_`, but bundles
 * are inspected with the lock released, so `generation_` tells a lookup whether an invalidation
 * came in between. Errors are logged and count as no source on the detection path, and are
 * returned to the caller on the loading path.
 */
#include "icons/sources/applications/application_icon_findings.h"

#include "icons/sources/standardized_path.h"

#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"
#include "model/items/errors/enumerated_error.h"
#include "model/items/icon_image_helpers.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace zelmar {

namespace {

std::string lowercasedExtension(const std::string& name) {
    const std::string extension = std::filesystem::path(name).extension().string();
    // The library's extension includes the dot, which is cut off here: "Foo.ICNS" gives "icns".
    return lowercased(extension.empty() ? extension : extension.substr(1));
}

std::string lowercasedStem(const std::string& name) {
    return lowercased(std::filesystem::path(name).stem().string());
}

bool isApplicationBundleURL(const Url& url) {
    return url.isFileURL() && lowercased(url.pathExtension()) == "app";
}

bool exists(const platform::FileSystem& files, const std::string& path) {
    // Follows links, so a link whose target is gone counts as missing, as does a path that cannot
    // be examined for another reason.
    return files.stat(path, platform::StatLinks::follow).has_value();
}

const std::string* infoString(const platform::Bundle& bundle, std::string_view key) {
    const PlistValue* value = bundle.infoValue(key);
    return value ? value->asString() : nullptr;
}

// The icon names the bundle's document and URL types use, without extension and lowercased.
std::set<std::string> excludedIconNames(const platform::Bundle& bundle) {
    // Collected so that the guesses in `findOriginalIconURL` do not take a document's icon for the
    // application's own.
    std::set<std::string> excluded;
    // Each list names its icon under a different key, so the two are paired; a list that is absent
    // or not an array is passed over.
    for (const auto& [types, key] : {std::pair{"CFBundleDocumentTypes", "CFBundleTypeIconFile"},
                                     std::pair{"CFBundleURLTypes", "CFBundleURLIconFile"}}) {
        const PlistValue* list = bundle.infoValue(types);
        const PlistArray* entries = list ? list->asArray() : nullptr;
        if (entries == nullptr) {
            continue;
        }
        for (const PlistValue& entry : *entries) {
            const PlistValue* icon = entry.find(key);
            if (const std::string* name = icon ? icon->asString() : nullptr) {
                excluded.insert(lowercasedStem(*name));
            }
        }
    }
    return excluded;
}

// The resource of that file name as the bundle's lookup finds it: in the resources folder, then in
// its localized folders in name order.
std::optional<Url> bundleResource(const Url& resources, const std::string& fileName,
                                  const platform::FileSystem& files) {
    const Url direct = resources.appendingPathComponent(fileName, DirectoryHint::notDirectory);
    if (exists(files, direct.path())) {
        return direct;
    }
    // The folder is listed only after the direct path missed. A listing that fails counts as not
    // found here and is not reported as an error.
    Expected<std::vector<std::string>, Error> names = files.listDirectory(resources.path());
    if (!names) {
        return std::nullopt;
    }
    // Sorted so that the choice among several localized copies does not depend on the order of the
    // listing.
    std::sort(names->begin(), names->end());
    for (const std::string& name : *names) {
        if (lowercasedExtension(name) != "lproj") {
            continue;
        }
        const Url localized = resources.appendingPathComponent(name, DirectoryHint::isDirectory)
                                  .appendingPathComponent(fileName, DirectoryHint::notDirectory);
        if (exists(files, localized.path())) {
            return localized;
        }
    }
    return std::nullopt;
}

std::optional<Url> resolveIconResource(const std::string& name, const Url& bundleURL, const Url& resources,
                                       const platform::FileSystem& files) {
    const std::string extension = lowercasedExtension(name);
    std::vector<std::string> fileNames;
    // A bare name tries both formats, "Foo.icns" before "Foo.png". A name with any other extension
    // leaves the list empty and so finds nothing.
    if (extension.empty()) {
        fileNames = {name + ".icns", name + ".png"};
    } else if (extension == "icns" || extension == "png") {
        fileNames = {name};
    }
    for (const std::string& fileName : fileNames) {
        const std::optional<Url> found = bundleResource(resources, fileName, files);
        // The name comes from the bundle's property list and may contain ".." or lead through a
        // link, so a file that resolves outside the bundle is passed over.
        if (found && ApplicationIconInspector::isContained(*found, bundleURL, files)) {
            return found;
        }
    }
    return std::nullopt;
}

// Both the bundle's icon and the current image are drawn at this one size, which lets their
// silhouettes be compared pixel by pixel.
std::optional<ImageRepresentation> analysisRendering(const Image& image) {
    constexpr int n = ApplicationIconInspector::kAnalysisPixels;
    return makeIconBitmapRepresentation(image, n, n, n);
}

// The analysis below reads pixels at fixed coordinates, so a rendering of another size or layout
// has to be refused first.
bool isAnalysisRendering(const ImageRepresentation& rendering) {
    constexpr int n = ApplicationIconInspector::kAnalysisPixels;
    return rendering.isBitmap() && rendering.pixelsWide() == n && rendering.pixelsHigh() == n &&
           rendering.pixels().size() == static_cast<std::size_t>(n) * n * 4;
}

} // namespace

Error toError(SquircleJailbreakError error) {
    return enumeratedError(kSquircleJailbreakErrorDomain, error,
                           error == SquircleJailbreakError::iconNotFound
                               ? "The application's own icon could not be found."
                               : "The application has been given a custom icon of its own.");
}

// Reads back what `toError` wrote; both rely on the same error domain and have to change together.
std::optional<SquircleJailbreakError> squircleJailbreakError(const Error& error) {
    return enumeratedErrorCase(error, kSquircleJailbreakErrorDomain, SquircleJailbreakError::customIconPresent);
}

ApplicationIconInspector::ApplicationIconInspector(Services services) : services_(std::move(services)) {
    // A finder given by the caller is kept. The default one captures the two services and not
    // `this`, so it does not depend on the inspector's lifetime; if either is absent,
    // `inspectSource` finds no source.
    if (!services_.findIcon && services_.files && services_.bundles) {
        services_.findIcon = [files = services_.files, bundles = services_.bundles](const Url& bundleURL) {
            return findOriginalIconURL(bundleURL, *files, *bundles);
        };
    }
}

// Compares paths with links resolved on both sides. The slash check keeps "/A/Foo.app2/x" from
// counting as inside "/A/Foo.app", and the length check excludes the bundle folder itself.
bool ApplicationIconInspector::isContained(const Url& url, const Url& bundleURL, const platform::FileSystem& files) {
    const std::string path = standardizedPath(files.resolvingSymlinks(url.path()));
    const std::string bundle = standardizedPath(files.resolvingSymlinks(bundleURL.path()));
    return path.size() > bundle.size() + 1 && path.starts_with(bundle) && path[bundle.size()] == '/';
}

// Tries the declared names, then likely names, then a sole icns file in the resources folder. An
// empty success means that no icon was determined; an error means that the folder or a file in it
// could not be examined.
Expected<std::optional<Url>, Error> ApplicationIconInspector::findOriginalIconURL(const Url& bundleURL,
                                                                                  const platform::FileSystem& files,
                                                                                  const platform::Bundles& bundles) {
    const std::optional<platform::Bundle> bundle =
        isApplicationBundleURL(bundleURL) ? bundles.open(bundleURL) : std::nullopt;
    if (!bundle) {
        return std::optional<Url>();
    }
    const Url resources = bundleURL.appendingPathComponent("Contents", DirectoryHint::isDirectory)
                              .appendingPathComponent("Resources", DirectoryHint::isDirectory);
    // Names the bundle declares for itself are taken even when a document type uses the same icon;
    // the exclusions apply to the guesses that follow.
    for (const char* key : {"CFBundleIconName", "CFBundleIconFile"}) {
        const std::string* name = infoString(*bundle, key);
        if (name && !name->empty()) {
            if (std::optional<Url> found = resolveIconResource(*name, bundleURL, resources, files)) {
                return found;
            }
        }
    }
    const std::set<std::string> excluded = excludedIconNames(*bundle);
    std::vector<std::string> fallbacks;
    for (const char* key : {"CFBundleExecutable", "CFBundleName"}) {
        if (const std::string* name = infoString(*bundle, key)) {
            fallbacks.push_back(*name);
        }
    }
    // The bundle's own folder name, "Foo" for "Foo.app", is tried after the names from the
    // property list and before the two generic ones.
    fallbacks.push_back(std::filesystem::path(bundleURL.path()).stem().string());
    fallbacks.insert(fallbacks.end(), {"AppIcon", "ApplicationIcon"});
    for (const std::string& name : fallbacks) {
        // If a document type uses "Foo.icns", an executable called "Foo" does not lead to that
        // file.
        if (name.empty() || excluded.contains(lowercasedStem(name))) {
            continue;
        }
        if (std::optional<Url> found = resolveIconResource(name, bundleURL, resources, files)) {
            return found;
        }
    }

    Expected<std::vector<std::string>, Error> names = files.listDirectory(resources.path());
    if (!names) {
        // A bundle without a resources folder is an ordinary case and gives no icon; other
        // failures are passed on so that they are not mistaken for it.
        if (names.error().is(ErrorDomain::posix, ENOENT)) {
            Loggers::items.debug("No application resources at %{public}s: %{public}@", resources.path(), names.error());
            return std::optional<Url>();
        }
        return unexpected(names.error());
    }
    std::optional<Url> only;
    std::size_t kept = 0;
    for (const std::string& name : *names) {
        if (name.empty() || name.front() == '.' || lowercasedExtension(name) != "icns" ||
            excluded.contains(lowercasedStem(name))) {
            continue;
        }
        const Url file = resources.appendingPathComponent(name, DirectoryHint::notDirectory);
        if (!isContained(file, bundleURL, files)) {
            continue;
        }
        Expected<platform::FileStatus, Error> status = files.stat(file.path(), platform::StatLinks::follow);
        if (!status) {
            // One unreadable file ends the scan: leaving it out could make another file look like
            // the only icon.
            return unexpected(status.error());
        }
        // A folder whose name ends in ".icns" does not count.
        if (S_ISREG(status->mode)) {
            only = file;
            ++kept;
        }
    }
    // With two or more files left, nothing tells which one is the application's, so none is
    // chosen.
    return kept == 1 ? only : std::nullopt;
}

std::optional<std::vector<bool>> ApplicationIconInspector::makeSilhouette(const ImageRepresentation& rendering) {
    if (!isAnalysisRendering(rendering)) {
        return std::nullopt;
    }
    std::vector<bool> silhouette(static_cast<std::size_t>(kAnalysisPixels) * kAnalysisPixels);
    for (int y = 0; y < kAnalysisPixels; ++y) {
        for (int x = 0; x < kAnalysisPixels; ++x) {
            // Stored row by row. The high threshold leaves soft edges and faint shadows out of the
            // shape.
            silhouette[static_cast<std::size_t>(y) * kAnalysisPixels + x] = rendering.pixel(x, y).alpha >= 230;
        }
    }
    return silhouette;
}

bool ApplicationIconInspector::detectGrayBackground(const ImageRepresentation& rendering) {
    if (!isAnalysisRendering(rendering)) {
        return false;
    }
    // The plate's edge, sampled 16 pixels in from each side across its middle.
    long sums[4] = {0, 0, 0, 0};
    // Eleven positions, 44 to 84 in steps of 4. These coordinates are literals, so a change of
    // `kAnalysisPixels` must adapt them.
    for (int p = 44; p <= 84; p += 4) {
        // The order top, bottom, left, right is the one in which `sums` is read below.
        const PremultipliedPixel samples[4] = {rendering.pixel(p, 16), rendering.pixel(p, 111), rendering.pixel(16, p),
                                               rendering.pixel(111, p)};
        for (int side = 0; side < 4; ++side) {
            const PremultipliedPixel& pixel = samples[side];
            const int smallest = std::min({pixel.red, pixel.green, pixel.blue});
            const int largest = std::max({pixel.red, pixel.green, pixel.blue});
            // Every sample must be nearly opaque, light and almost neutral; a single miss rejects
            // the image. The channels 200, 203 and 205 spread by 5 and pass, 200, 203 and 207
            // spread by 7 and fail.
            if (pixel.alpha < 250 || smallest < 160 || largest > 230 || largest - smallest > 6) {
                return false;
            }
            sums[side] += (pixel.red + pixel.green + pixel.blue) / 3;
        }
    }
    const long top = sums[0];
    const long bottom = sums[1];
    const long left = sums[2];
    const long right = sums[3];
    // Each sum covers 11 samples, so this is the average drop in brightness from top to bottom.
    // Averages of 215 and 190 give sums of 2,365 and 2,090 and a falloff of 25, within the
    // accepted 12 to 55.
    const long falloff = (top - bottom) / 11;
    if (falloff < 12 || falloff > 55) {
        return false;
    }
    // On a plate shaded from top to bottom, the left side lies between the two. The right side is
    // tied to the left: 44 over 11 samples allows an average difference of 4 levels.
    return bottom < left && left < top && std::labs(left - right) <= 44;
}

bool ApplicationIconInspector::silhouettesDiffer(const std::vector<bool>& own, const std::vector<bool>& current) {
    // Shapes that cannot be compared count as equal, so they do not produce a candidate.
    if (own.size() != current.size() || own.empty()) {
        return false;
    }
    std::size_t differing = 0;
    std::size_t union_ = 0;
    for (std::size_t index = 0; index < own.size(); ++index) {
        differing += own[index] != current[index] ? 1 : 0;
        union_ += own[index] || current[index] ? 1 : 0;
    }
    // Measured against the pixels set in either shape, so the empty margin does not dilute the
    // share. Of 10,000 such pixels, 100 differing ones are exactly 1% and not enough; 101 are.
    return union_ != 0 && static_cast<double>(differing) / static_cast<double>(union_) > 0.01;
}

std::optional<SquircleJailbreakCandidate> ApplicationIconInspector::squircleJailbreakCandidate(const Url& bundleURL,
                                                                                               const Image& current) {
    if (!isApplicationBundleURL(bundleURL)) {
        return std::nullopt;
    }
    const std::optional<Source> source = lookUpSource(bundleURL);
    // An icon that has such a gray background in its own artwork would match the test below
    // without any change, so it is ruled out here.
    if (!source || source->hasGrayBackground) {
        return std::nullopt;
    }
    const std::optional<ImageRepresentation> rendering = analysisRendering(current);
    if (!rendering || !detectGrayBackground(*rendering)) {
        return std::nullopt;
    }
    const std::optional<std::vector<bool>> silhouette = makeSilhouette(*rendering);
    // The gray plate alone is not enough: the outline must also have changed from that of the
    // bundle's icon.
    if (!silhouette || !silhouettesDiffer(source->silhouette, *silhouette)) {
        return std::nullopt;
    }
    return SquircleJailbreakCandidate{bundleURL, source->iconURL};
}

// Returns what is known of the bundle's own icon, in three steps: read the cache under the lock,
// inspect without it, store under it again.
std::optional<ApplicationIconInspector::Source> ApplicationIconInspector::lookUpSource(const Url& bundleURL) {
    const std::string key = standardizedPath(bundleURL);
    std::optional<Source> cached;
    std::uint64_t generation = 0;
    {
        const std::lock_guard lock(mutex_);
        // Read under the same lock as the cache entry, so that any later invalidation shows as a
        // different number.
        generation = generation_;
        if (const auto found = sources_.find(key); found != sources_.end()) {
            found->second.lastAccess = ++accessSequence_;
            // An entry without a source is a remembered negative answer and ends the lookup
            // without touching the bundle.
            if (!found->second.source) {
                return std::nullopt;
            }
            // A known source is not returned yet: `inspectSource` first checks whether a custom
            // icon has appeared since.
            cached = found->second.source;
        }
    }
    std::optional<Source> result;
    // Runs unlocked because it may read and decode files. Two threads may therefore inspect the
    // same bundle at once, and the later one to finish overwrites the entry.
    if (Expected<std::optional<Source>, Error> inspected = inspectSource(bundleURL, cached); inspected) {
        result = std::move(*inspected);
    } else {
        Loggers::items.error("Could not inspect application icon at %{public}s: %{public}@", bundleURL.path(),
                             inspected.error());
    }
    const std::lock_guard lock(mutex_);
    // After an invalidation the result may describe the old bundle, so it is returned but not
    // stored. The counter covers all bundles, so invalidating another one has the same effect.
    if (generation_ == generation) {
        // Failures and custom icons are stored as an empty source too, replacing any earlier one;
        // the bundle is then not inspected again until its entry is invalidated or evicted.
        sources_[key] = CachedSource{result, ++accessSequence_};
        // A call adds at most one entry, so removing the least recently used one restores the
        // limit. The entry just stored has the highest access number.
        if (sources_.size() > kSourceLimit) {
            sources_.erase(std::min_element(sources_.begin(), sources_.end(), [](const auto& a, const auto& b) {
                return a.second.lastAccess < b.second.lastAccess;
            }));
        }
    }
    return result;
}

Expected<std::optional<ApplicationIconInspector::Source>, Error>
ApplicationIconInspector::inspectSource(const Url& bundleURL, const std::optional<Source>& cached) const {
    // Asked before the cached source is used, because a custom icon can be added after the artwork
    // was inspected.
    if (services_.hasCustomIcon) {
        Expected<bool, Error> custom = services_.hasCustomIcon(bundleURL);
        if (!custom) {
            return unexpected(custom.error());
        }
        if (*custom) {
            return std::optional<Source>();
        }
    }
    if (cached) {
        return cached;
    }
    if (!services_.findIcon) {
        return std::optional<Source>();
    }
    Expected<std::optional<Url>, Error> iconURL = services_.findIcon(bundleURL);
    if (!iconURL) {
        return unexpected(iconURL.error());
    }
    if (!*iconURL) {
        return std::optional<Source>();
    }
    const std::string path = (*iconURL)->path();
    const std::optional<Image> image = services_.loadImage ? services_.loadImage(path) : std::nullopt;
    // An icon that cannot be decoded is logged and reported as no source, not as an error.
    if (!image || !image->isValid()) {
        Loggers::items.error("Could not decode original application icon at %{public}s", path);
        return std::optional<Source>();
    }
    const std::optional<ImageRepresentation> rendering = analysisRendering(*image);
    std::optional<std::vector<bool>> silhouette = rendering ? makeSilhouette(*rendering) : std::nullopt;
    if (!silhouette) {
        Loggers::items.error("Could not inspect original application artwork at %{public}s", path);
        return std::optional<Source>();
    }
    // A silhouette exists only if the rendering did, so `rendering` can be dereferenced here.
    return std::optional(Source{**iconURL, std::move(*silhouette), detectGrayBackground(*rendering)});
}

Expected<std::pair<Url, Image>, Error>
ApplicationIconInspector::originalIcon(const SquircleJailbreakCandidate& candidate) const {
    // The candidate may be older than the bundle's present state, so the bundle, the custom icon
    // and the file are all checked again.
    if (!services_.files || !services_.bundles || !exists(*services_.files, candidate.bundleURL.path())) {
        return unexpected(toError(SquircleJailbreakError::iconNotFound));
    }
    if (services_.hasCustomIcon) {
        Expected<bool, Error> custom = services_.hasCustomIcon(candidate.bundleURL);
        if (!custom) {
            return unexpected(custom.error());
        }
        if (*custom) {
            // A real condition, not a cancellation: callers that drop cancellations must still see it.
            return unexpected(toError(SquircleJailbreakError::customIconPresent));
        }
    }
    std::optional<Url> file;
    // The file found earlier is used if it still exists inside the bundle; otherwise the whole
    // search runs again, for instance after an update renamed the icon.
    if (isContained(candidate.iconURL, candidate.bundleURL, *services_.files) &&
        exists(*services_.files, candidate.iconURL.path())) {
        file = candidate.iconURL;
    } else {
        Expected<std::optional<Url>, Error> found =
            findOriginalIconURL(candidate.bundleURL, *services_.files, *services_.bundles);
        if (!found) {
            return unexpected(found.error());
        }
        file = *found;
    }
    if (!file) {
        return unexpected(toError(SquircleJailbreakError::iconNotFound));
    }
    std::optional<Image> image = services_.loadImage ? services_.loadImage(file->path()) : std::nullopt;
    // A file that cannot be decoded is reported the same way as a missing one.
    if (!image || !image->isValid()) {
        return unexpected(toError(SquircleJailbreakError::iconNotFound));
    }
    return std::pair{*file, std::move(*image)};
}

// Decodes the image as well and drops it, so a path is returned only for a file that loaded.
Expected<Url, Error> ApplicationIconInspector::originalIconFile(const SquircleJailbreakCandidate& candidate) const {
    Expected<std::pair<Url, Image>, Error> icon = originalIcon(candidate);
    if (!icon) {
        return unexpected(icon.error());
    }
    return icon->first;
}

Expected<Image, Error> ApplicationIconInspector::loadOriginalIcon(const SquircleJailbreakCandidate& candidate) const {
    Expected<std::pair<Url, Image>, Error> icon = originalIcon(candidate);
    if (!icon) {
        return unexpected(icon.error());
    }
    return std::move(icon->second);
}

void ApplicationIconInspector::invalidateAll() {
    const std::lock_guard lock(mutex_);
    // Clearing alone would let a lookup already under way put its old result back; the new number
    // makes it drop that result.
    ++generation_;
    sources_.clear();
}

// The paths must be standardized bundle paths, as `lookUpSource` uses for its keys; others remove
// nothing. The generation advances even for an empty set.
void ApplicationIconInspector::invalidate(const std::set<std::string>& paths) {
    const std::lock_guard lock(mutex_);
    ++generation_;
    for (const std::string& path : paths) {
        sources_.erase(path);
    }
}

// Two equal readings mean that no invalidation happened between them.
std::uint64_t ApplicationIconInspector::lookupGeneration() const {
    const std::lock_guard lock(mutex_);
    return generation_;
}

// Counts the remembered negative answers as well.
std::size_t ApplicationIconInspector::sourceCount() const {
    const std::lock_guard lock(mutex_);
    return sources_.size();
}

} // namespace zelmar
