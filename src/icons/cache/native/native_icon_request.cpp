/*
 * Gives a native icon request its log text and its hash, each built from the alternative it holds:
 * file, application or generic. The last branch uses `asGeneric()` unchecked, which relies on
 * there being no other alternative.
 */
#include "icons/cache/native/native_icon_request.h"

namespace zelmar {

std::string_view kindName(NativeGenericIconKind kind) {
    return kind == NativeGenericIconKind::application ? "application" : "document";
}

std::string NativeIconRequest::description() const {
    if (const File* file = asFile()) {
        return "file " + file->url.path() + (file->resourceAccessURL ? " via " + file->resourceAccessURL->path() : "");
    }
    if (const Application* application = asApplication()) {
        const ApplicationIconRequest& request = application->request;
        // Absent parts get fixed words, so a request with only process 42 reads "application
        // #unbundled bundle none executable none process 42".
        return "application " + application->bundleIdentifier.value_or("#unbundled") + " bundle " +
               (request.bundleURL ? request.bundleURL->path() : std::string("none")) + " executable " +
               (request.executableURL ? request.executableURL->path() : std::string("none")) + " process " +
               std::to_string(request.processIdentifier.value_or(0));
    }
    return "generic " + std::string(kindName(asGeneric()->kind));
}

std::size_t NativeIconRequest::hash() const {
    // Starting from the index lets the kind of request influence the hash. Whatever is combined
    // below must also count in equality, since equal requests have to hash alike for the unordered
    // containers.
    std::size_t seed = value_.index() * 0x9e3779b97f4a7c15ULL;
    const auto combine = [&seed](std::size_t value) {
        seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    if (const File* file = asFile()) {
        combine(file->url.hash());
        // Adding 1 keeps a URL whose hash is 0 apart from no URL.
        combine(file->resourceAccessURL ? file->resourceAccessURL->hash() + 1 : 0);
    } else if (const Application* application = asApplication()) {
        combine(application->bundleIdentifier ? std::hash<std::string>{}(*application->bundleIdentifier) + 1 : 0);
        combine(application->request.hash());
    } else {
        combine(static_cast<std::size_t>(asGeneric()->kind));
    }
    return seed;
}

} // namespace zelmar
