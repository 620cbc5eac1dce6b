/*
 * Finds an image file for an application by decoding the possible files, since a name or extension
 * does not show that a file is readable. The search itself is plain blocking code in findIcon;
 * originalIconURL sends it to the given queue through iconSearch and turns an empty result into an
 * error. The two error conversions make that error and recognise it again.
 */
#include "app/core/customization/application_icon_inspector.h"

#include "model/items/errors/enumerated_error.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/perform_on_queue.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zelmar::app {

namespace {

// Icon files larger than this are not read.
constexpr std::size_t kLargestIconFile = 64 * 1024 * 1024;

// A failed read and a failed decode both answer false, so a damaged icon counts as absent. The
// decoded image is dropped.
bool readsAsImage(const platform::FileSystem& files, const platform::ImageCodec& codec, const std::string& path) {
    const Expected<Bytes, Error> bytes = files.readFile(path, kLargestIconFile);
    return bytes && codec.decode(*bytes).has_value();
}

std::optional<Url> findIcon(const SquircleJailbreakCandidate& candidate, const platform::FileSystem& files,
                            const platform::ImageCodec& codec) {
    if (readsAsImage(files, codec, candidate.iconURL.path())) {
        return candidate.iconURL;
    }
    // For a bundle Foo.app this is Foo.app/Contents/Resources.
    const Url resources = candidate.bundleURL.appendingPathComponent("Contents", DirectoryHint::isDirectory)
                              .appendingPathComponent("Resources", DirectoryHint::isDirectory);
    Expected<std::vector<std::string>, Error> names = files.listDirectory(resources.path());
    if (!names) {
        return std::nullopt;
    }
    // Sorting makes the choice independent of the order in which the directory is listed.
    std::sort(names->begin(), names->end());
    // The extension is the outer loop, so with a.png and b.icns both readable the answer is
    // b.icns. The comparison is case-sensitive, so A.ICNS is passed over.
    for (const std::string_view extension : {".icns", ".png"}) {
        for (const std::string& name : *names) {
            const Url file = resources.appendingPathComponent(name, DirectoryHint::notDirectory);
            // The name is tested first, so files with other extensions are not read.
            if (name.ends_with(extension) && readsAsImage(files, codec, file.path())) {
                return file;
            }
        }
    }
    return std::nullopt;
}

// Made outside the coroutine, so that the search's own copies are no frame state of it.
std::function<std::optional<Url>()> iconSearch(SquircleJailbreakCandidate candidate,
                                               std::shared_ptr<const platform::FileSystem> files,
                                               std::shared_ptr<const platform::ImageCodec> codec) {
    return [candidate = std::move(candidate), files = std::move(files), codec = std::move(codec)] {
        return findIcon(candidate, *files, *codec);
    };
}

} // namespace

Error toError(SquircleJailbreakError error) {
    return enumeratedError(kSquircleJailbreakErrorDomain, error, "The application's own icon could not be found.");
}

std::optional<SquircleJailbreakError> squircleJailbreakError(const Error& error) {
    return enumeratedErrorCase(error, kSquircleJailbreakErrorDomain, SquircleJailbreakError::iconNotFound);
}

// Both pointers must be non-null, as the search dereferences them on the queue.
Task<Expected<Url, Error>> originalIconURL(SquircleJailbreakCandidate candidate,
                                           std::shared_ptr<const platform::FileSystem> files,
                                           std::shared_ptr<const platform::ImageCodec> codec, Executor* queue) {
    if (currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    const std::optional<Url> found =
        co_await performOnQueue<std::optional<Url>>(queue, iconSearch(std::move(candidate), files, codec));
    // This comes before the test of the result, so a cancelled search that found nothing reports
    // cancellation and not iconNotFound.
    if (currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    if (!found) {
        co_return unexpected(toError(SquircleJailbreakError::iconNotFound));
    }
    co_return *found;
}

} // namespace zelmar::app
