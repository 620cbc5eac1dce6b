/*
 * Turns requests and identities into hashes, tests whether an identity covers a request, and
 * builds the text key of a provided icon. Paths are standardized for matching and for the text
 * key, while hashing takes URLs as they are, in step with equality. Two identities spelling one
 * path differently can therefore be unequal yet serve the same requests and share one text key.
 */
#include "icons/sources/applications/application_icon_request.h"

#include "icons/sources/standardized_path.h"

namespace zelmar {

namespace {

// Mixing the running seed back in makes the result depend on the order of the calls.
void combine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// The presence flag goes in first, so a present value whose hash is 0 still mixes differently from
// an absent one.
template <class T> void combineOptional(std::size_t& seed, const std::optional<T>& value) {
    combine(seed, value ? 1 : 0);
    if (value) {
        combine(seed, std::hash<T>{}(*value));
    }
}

bool samePath(const std::optional<Url>& requested, const Url& url) {
    return requested && standardizedPath(*requested) == standardizedPath(url);
}

} // namespace

std::size_t ApplicationIconRequest::hash() const {
    std::size_t seed = 0;
    combineOptional(seed, bundleURL);
    combineOptional(seed, executableURL);
    combineOptional(seed, processIdentifier);
    combineOptional(seed, launchOrdinal);
    return seed;
}

bool ApplicationIconCacheIdentity::matches(const ApplicationIconRequest& request) const {
    if (const auto* application = std::get_if<Application>(&value_)) {
        return samePath(request.bundleURL, application->url);
    }
    if (const auto* executable = std::get_if<Executable>(&value_)) {
        return samePath(request.executableURL, executable->url);
    }
    const Process& process = std::get<Process>(value_);
    // An empty optional never equals a plain value, so a request lacking either field fails here.
    // Process 501 with ordinal 3 does not match 501 with ordinal 2.
    return request.processIdentifier == process.processIdentifier && request.launchOrdinal == process.launchOrdinal;
}

std::string ApplicationIconCacheIdentity::customApplicationKey() const {
    if (const auto* application = std::get_if<Application>(&value_)) {
        return "#customApplication:application:" + standardizedPath(application->url);
    }
    if (const auto* executable = std::get_if<Executable>(&value_)) {
        return "#customApplication:executable:" + standardizedPath(executable->url);
    }
    const Process& process = std::get<Process>(value_);
    return "#customApplication:process:" + std::to_string(process.processIdentifier) + ":" +
           std::to_string(process.launchOrdinal);
}

std::size_t ApplicationIconCacheIdentity::hash() const {
    // Starting from the case index separates an application from an executable with the same URL:
    // 0 against 2.
    std::size_t seed = value_.index();
    if (const auto* application = std::get_if<Application>(&value_)) {
        combine(seed, application->url.hash());
    } else if (const auto* executable = std::get_if<Executable>(&value_)) {
        combine(seed, executable->url.hash());
    } else {
        const Process& process = std::get<Process>(value_);
        combine(seed, std::hash<std::int32_t>{}(process.processIdentifier));
        combine(seed, std::hash<std::uint64_t>{}(process.launchOrdinal));
    }
    return seed;
}

} // namespace zelmar
